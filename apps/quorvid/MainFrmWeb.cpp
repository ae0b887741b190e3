// The main window's network services: the update check and download, the advertisement
// banner, and the Help pages.
#include "apps/quorvid/MainFrm.h"

#include "common/TextFormat.h"
#include "converter/queue/FirstRunPage.h"
#include "converter/queue/update/AdvertBanner.h"
#include "converter/queue/update/UpdateReply.h"
#include "converter/queue/windows/UpdateFrm.h"
#include "platform/media/pictures/PictureReader.h"
#include "platform/net/Addresses.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetWorker.h"
#include "platform/os/OsInfo.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

namespace quorvid {

using converter::uiText;

namespace {

// The title that begins the update captions and fills the new-version question.
const QString kProductTitle = QStringLiteral("Norvel全能视频转换器(Opalis)");

}  // namespace

// The address is read under the given key from the web settings file, and defaultPath is used when
// the key gives none.
QUrl TfrmMain::webEndpoint(const char* key, const char* defaultPath) const
{
    return platform::net::endpoint(platform::net::webSettingsFile(), QLatin1String(key), QLatin1String(defaultPath));
}

// On failure the message shows the address, so the user can open it by hand.
void TfrmMain::openPage(const QUrl& page)
{
    if (!converter::openWebPage(page, env_.openWebPage))
        showMessage(uiText(QStringLiteral("Messages"), QStringLiteral("OpenPageFailed")) + QLatin1Char('\n')
                        + page.toString(),
                    uiText(QStringLiteral("Dialog"), QStringLiteral("CaptionError")), true);
}

// Only permitted addresses are opened; for any other address the window commands are just
// re-enabled.
void TfrmMain::openPermittedPage(const QUrl& page)
{
    if (platform::net::isPermittedAddress(page))
        openPage(page);
    else
        WindowCommandsEnable();
}

// A missing openFolder hook counts as a failure and shows the same message as a failed open.
void TfrmMain::openFolder(const QString& folder)
{
    if (!env_.openFolder || !env_.openFolder(folder))
        showMessage(uiText(QStringLiteral("Messages"), QStringLiteral("OpenFolderFailed")) + QLatin1Char('\n')
                        + QDir::toNativeSeparators(folder),
                    uiText(QStringLiteral("Dialog"), QStringLiteral("CaptionError")), true);
}

// Like the profile file, this relies on dataFolder ending with a separator.
QString TfrmMain::updateFolder() const
{
    return env_.dataFolder + QStringLiteral("update/");
}

// Menu actions are found by object name, and any action that is missing is skipped without an
// error.
void TfrmMain::bindWeb()
{
    if (auto* a = findChild<QAction*>(QStringLiteral("menuCheckforupdates")))
        connect(a, &QAction::triggered, this, &TfrmMain::menuCheckforupdatesClick);
    if (auto* a = findChild<QAction*>(QStringLiteral("menuHelpcontent")))
        connect(a, &QAction::triggered, this, &TfrmMain::menuHelpcontentClick);
    if (auto* a = findChild<QAction*>(QStringLiteral("menuSupport"))) {
        connect(a, &QAction::triggered, this, &TfrmMain::menuSupportClick);
        a->setVisible(false);  // nothing shows it
    }
}

// One-shot: the automatic check, about a second after start.
void TfrmMain::TimerUpdateTimer()
{
    // Stopping the timer on its first timeout makes the automatic check run only once.
    TimerUpdate->stop();
    // The silent flag lets decideUpdateCheck hold back messages for the automatic check; finish
    // clears it afterwards.
    silentCheck_ = true;
    menuCheckforupdatesClick();
}

void TfrmMain::menuCheckforupdatesClick()
{
    // A second request is ignored while a check is still waiting for its reply.
    if (updateCheck_ && !updateCheck_->finished())
        return;
    // A manual check stops the timer, so no automatic check follows it.
    TimerUpdate->stop();
    // The reply arrives later through UpdateCheckDone, and updateCheck_ keeps the handle that the
    // running test above uses.
    updateCheck_ = platform::net::fetchTextInBackground(
        this, converter::UpdateCheckRequest(webEndpoint("Update", "update/index.php"), OSVersionText),
        [this](const platform::net::FetchedText& reply) { UpdateCheckDone(reply); });
    WindowCommandsEnable();
}

void TfrmMain::UpdateCheckDone(const platform::net::FetchedText& reply)
{
    const QString caption = kProductTitle + QStringLiteral(" - ") + uiText("Dialog", "Update");
    const auto verdict = converter::decideUpdateCheck(reply, silentCheck_);
    // Every branch below runs finish exactly once: either at the end, or just before the close is
    // queued.
    const auto finish = [this] {
        silentCheck_ = false;
        WindowCommandsEnable();
    };
    switch (verdict.kind) {
    case converter::UpdateCheckVerdict::Kind::Latest: {
        if (verdict.showLatest)
            showMessage(uiText("Dialog", "LasterVer"), caption);
        // What an earlier update left is no longer needed; part files keep the folder.
        const QString folder = updateFolder();
        // Every file except one ending in ".tmp" is removed. rmdir succeeds only on an empty
        // folder, so a folder holding part files stays.
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            if (!name.endsWith(QLatin1String(".tmp")))
                QFile::remove(folder + name);
        QDir().rmdir(folder);
        break;
    }
    case converter::UpdateCheckVerdict::Kind::Error:
        if (verdict.showError)
            showMessage(converter::UpdateFailureText(verdict.failure, verdict.detail), caption, true);
        break;
    case converter::UpdateCheckVerdict::Kind::NewVersion: {
        const QString question = common::safeFormat(
            uiText("Dialog", "NewVer"), converter::UiTextTable::englishDefault(QStringLiteral("Dialog"), QStringLiteral("NewVer")),
            {kProductTitle});
        // A missing askYesNo hook counts as a "no".
        if (!env_.askYesNo || !env_.askYesNo(question, caption))
            break;
        converter::TfrmUpdate::Hooks hooks;
        hooks.askYesNo = env_.askYesNo;
        hooks.openWebPage = env_.openWebPage;
        hooks.downloadPage = webEndpoint("DownloadPage", "download.html");  // offered only when permitted
        hooks.proxy = platform::os::ReadProxySettings();
        hooks.applicationTitle = QGuiApplication::applicationDisplayName();
        converter::TfrmUpdate window(updateFolder(), verdict.announcement, hooks, this);
        execDialog(window);
        if (window.Downloaded()) {
            // The update file is remembered, and the close is queued with a zero delay so it runs
            // after this handler has returned.
            updateToInstall_ = window.UpdateFile();
            finish();
            // The close sequence hands the file over.
            QTimer::singleShot(0, this, &QWidget::close);
            return;
        }
        break;
    }
    }
    finish();
}

// The advertisement banner: asked for once per start; the picture is kept in a folder of its
// own, where a name the reply chooses meets nothing else of the program.
void TfrmMain::StartAdvertisementDownload()
{
    // The query address is built from the endpoint and the OS version text, which is the same text
    // the update check sends.
    const QUrl query = converter::AdvertQueryAddress(webEndpoint("Advert", "myad/product.php"), OSVersionText);
    const QByteArray referer = webEndpoint("Referer", "").toEncoded();
    const QString folder = env_.dataFolder + QLatin1String(converter::kBannerFolderName);
    // The result is shared between the worker and the done callback. The worker fills it, and
    // AdImageDone reads it afterwards, so it must outlive both.
    auto result = std::make_shared<converter::BannerResult>();
    // Assigning advert_ destroys any earlier worker. The worker's cancel flag is passed on to
    // FetchBanner.
    advert_ = std::make_unique<platform::net::NetWorker>(
        this,
        [query, referer, folder, result](const std::atomic<bool>& cancel) {
            *result = converter::FetchBanner(query, referer, folder, cancel);
        },
        [this, result] { AdImageDone(*result); });
}

void TfrmMain::AdImageDone(const converter::BannerResult& result)
{
    // Without a reply, the earlier banner_ is kept unchanged.
    if (!result.replied)
        return;
    banner_ = result;
    if (!result.pictureFile.isEmpty()) {
        QPixmap picture = QPixmap::fromImage(media::readPicture(result.pictureFile));
        // It takes the place of the built-in picture: never larger than that.
        const QSize room = ImageBanner->pixmap().size();
        // The picture is only ever scaled down, keeping its aspect. For example, a 936x60 picture
        // in a 468x60 room becomes 468x30, while a smaller picture stays as it is. An empty room
        // means there is no built-in picture, so nothing is scaled.
        if (!picture.isNull() && !room.isEmpty() && (picture.width() > room.width() || picture.height() > room.height()))
            picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!picture.isNull())
            ImageBanner->setPixmap(picture);
        else
            banner_.pictureFile.clear();
    }
}

QUrl TfrmMain::helpPageAddress() const
{
    return webEndpoint("Help", "help/?id=50");
}

QUrl TfrmMain::supportPageAddress() const
{
    return webEndpoint("Support", "support.html");
}

void TfrmMain::menuHelpcontentClick()
{
    openPermittedPage(helpPageAddress());
}

void TfrmMain::menuSupportClick()
{
    openPermittedPage(supportPageAddress());
}

}  // namespace quorvid
