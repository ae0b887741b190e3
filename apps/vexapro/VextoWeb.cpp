// The main window's web pages and update check.
#include "apps/vexapro/VextoFrm.h"

#include "album/render/texts/AlbumTexts.h"
#include "apps/vexapro/AlbumUpdateCheck.h"
#include "platform/net/Addresses.h"
#include "platform/net/NetWorker.h"
#include "platform/os/OsInfo.h"

#include <QAction>
#include <QGuiApplication>
#include <QTimer>

namespace vexapro {

using album::albumText;

QUrl TfrmVexto::webEndpoint(const char* key, const char* defaultPath) const
{
    return platform::net::endpoint(platform::net::webSettingsFile(), QLatin1String(key), QLatin1String(defaultPath));
}

QUrl TfrmVexto::helpPage() const
{
    return webEndpoint("Help", "help/?id=201");
}

QUrl TfrmVexto::homePage() const
{
    return homePage_.isValid() ? homePage_ : webEndpoint("Home", "mtv.html");
}

void TfrmVexto::updateWebCommands()
{
    // A page the program may not open leaves its entry disabled, never a click that does nothing.
    setAction("menuHelpContent", platform::net::isPermittedAddress(helpPage()));
    setAction("menuHomepage", platform::net::isPermittedAddress(homePage()));
}

void TfrmVexto::bindWeb()
{
    updateWebCommands();
    setAction("menuCheckforupdates", true);
    if (auto* a = findChild<QAction*>(QStringLiteral("menuHelpContent")))
        connect(a, &QAction::triggered, this, &TfrmVexto::menuHelpContentClick);
    if (auto* a = findChild<QAction*>(QStringLiteral("menuHomepage")))
        connect(a, &QAction::triggered, this, &TfrmVexto::menuHomepageClick);
    connect(menuCheckforupdates, &QAction::triggered, this, &TfrmVexto::menuCheckforupdatesClick);
    TimerUpdate = new QTimer(this);
    TimerUpdate->setObjectName(QStringLiteral("TimerUpdate"));
    TimerUpdate->setInterval(1000);
    connect(TimerUpdate, &QTimer::timeout, this, &TfrmVexto::TimerUpdateTimer);
    // The automatic check runs only when the user asked for it.
    if (Options.AutoUpdateChecked)
        TimerUpdate->start();
}

void TfrmVexto::menuHelpContentClick()
{
    const QUrl page = helpPage();
    if (platform::net::isPermittedAddress(page) && env_.openWebPage)
        env_.openWebPage(page);
}

void TfrmVexto::menuHomepageClick()
{
    const QUrl page = homePage();
    if (platform::net::isPermittedAddress(page) && env_.openWebPage)
        env_.openWebPage(page);
}

void TfrmVexto::TimerUpdateTimer()
{
    TimerUpdate->stop();
    silentCheck_ = true;
    menuCheckforupdatesClick();
}

void TfrmVexto::menuCheckforupdatesClick()
{
    if (updateCheck_ && !updateCheck_->finished())
        return;
    setAction("menuCheckforupdates", false);
    TimerUpdate->stop();
    updateCheck_ = platform::net::fetchTextInBackground(
        this, AlbumUpdateRequest(webEndpoint("Update", "update/newver.php"), platform::os::GetOsVersion()),
        [this](const platform::net::FetchedText& reply) { UpdateCheckDone(reply.text); });
}

void TfrmVexto::UpdateCheckDone(const std::optional<QString>& reply)
{
    setAction("menuCheckforupdates", true);
    const AlbumUpdateVerdict v = decideAlbumUpdateCheck(reply, silentCheck_, Options.AutoUpdateChecked);
    silentCheck_ = false;
    // The announced page replaces the home page only when the address rule permits it.
    if (v.homePage) {
        homePage_ = *v.homePage;
        updateWebCommands();
    }
    const QString caption = QGuiApplication::applicationDisplayName();
    if (!env_.showMessage)
        return;
    if (v.showNewVersion) {
        env_.showMessage(albumText("Dialog", "FindNewVer"), caption, false);
        menuHomepageClick();
    } else if (v.showLatest) {
        env_.showMessage(albumText("Dialog", "LastVer"), caption, false);
    } else if (v.showError) {
        env_.showMessage(albumText("Dialog", "ConnectErr"), caption, true);
    }
}

}  // namespace vexapro
