// The update check, the update window and the close-time hand-off, the banner and the Help
// pages of the real main window, against a loopback server.
#include "tests/apps/quorvid/QuorvidWindowFixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ModalDoubles.h"
#include "converter/queue/update/AdvertBanner.h"
#include "converter/queue/update/UpdateReply.h"
#include "converter/queue/windows/UpdateFrm.h"
#include "platform/net/Addresses.h"

#include <QAction>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

class QuorvidUpdate : public QuorvidWindowFixture {
protected:
    LoopbackHttpServer server;  // makes the application too
    ModalDoubles modal;
    QList<QUrl> openedPages;
    QStringList handedToDesktop;
    QByteArray installer = QByteArray(200000, 'i') + "end";
    // Called every 20 ms while the update window is open, in place of pressing OK.
    std::function<void(QDialog&)> whileUpdating;

    void SetUp() override
    {
        makeFolders({});
        QFile web(platform::net::webSettingsFile());
        ASSERT_TRUE(web.open(QIODevice::WriteOnly | QIODevice::Truncate));
        web.write("[Web]\nHost=" + server.base().toUtf8() + "\n");
        web.close();
        server.serve(QStringLiteral("/dl/norvel-2.deb"), installer);
        option("AutoCheckNewVer", QStringLiteral("0"));
    }
    void serveReply(const QByteArray& reply) { server.serve(QStringLiteral("/update/index.php"), reply); }
    void webSettings(const QByteArray& lines)
    {
        QFile web(platform::net::webSettingsFile());
        ASSERT_TRUE(web.open(QIODevice::WriteOnly | QIODevice::Truncate));
        web.write("[Web]\n" + lines);
    }
    // A small installer that comes slowly: the download is still going when the test acts.
    void serveSlowInstaller()
    {
        installer = QByteArray(60, 's');
        server.serve(QStringLiteral("/dl/norvel-2.deb"), installer);
        server.trickle(QStringLiteral("/dl/norvel-2.deb"), 10);
        serveReply(newerReply(true));
    }
    QPushButton* button(QDialog& d, const char* name) const { return d.findChild<QPushButton*>(QLatin1String(name)); }
    QByteArray newerReply(bool withSum) const
    {
        QByteArray r = "OK20130507&tc=3&u=" + server.url(QStringLiteral("/dl/norvel-2.deb")).toUtf8() + "&s="
                       + QByteArray::number(installer.size());
        if (withSum)
            r += "&sha256=" + QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex();
        return r;
    }
    void open()
    {
        quorvid::QuorvidEnvironment env = environment(2);
        modal.install(env);
        env.openWebPage = [this](const QUrl& u) {
            openedPages << u;
            return true;
        };
        env.openFile = [this](const QString& f) {
            handedToDesktop << f;
            return true;
        };
        // The update window runs for real; OK is pressed once it shows, unless the test acts.
        env.execDialog = [this](QDialog& d) {
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &d, [this, &d] {
                if (whileUpdating)
                    return whileUpdating(d);
                if (auto* ok = d.findChild<QPushButton*>(QStringLiteral("btnFinish")); ok && ok->isVisible())
                    ok->click();
            });
            poll.start(20);
            d.exec();
        };
        w = std::make_unique<quorvid::TfrmMain>(env);
        w->show();
    }
    QAction* checkCommand() const { return w->findChild<QAction*>(QStringLiteral("menuCheckforupdates")); }
    void checkNow()
    {
        checkCommand()->trigger();
        ASSERT_TRUE(waitUntil([&] { return checkCommand()->isEnabled(); }));
    }
};

}  // namespace

TEST_F(QuorvidUpdate, ANewerBuildIsDownloadedVerifiedAndHandedToTheDesktopAtClose)
{
    serveReply(newerReply(true));
    modal.answerYes = true;
    open();
    checkNow();
    ASSERT_EQ(modal.questions.size(), 1);
    EXPECT_TRUE(modal.questions[0].contains(QStringLiteral("Norvel"))) << modal.questions[0].toStdString();
    const auto requests = server.requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& r) {
        return r.target.startsWith(QStringLiteral("/update/index.php?id=50&aid=1&refer=client&ver=20130506&os="));
    }));
    // The verified file closes the window, whose close hands it over.
    ASSERT_TRUE(waitUntil([&] { return !handedToDesktop.isEmpty(); }));
    EXPECT_EQ(handedToDesktop[0], dataFolder + QStringLiteral("update/norvel-2.deb"));
    QFile file(handedToDesktop[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), installer);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(openedPages.isEmpty());
}

TEST_F(QuorvidUpdate, AnUnverifiableDownloadIsNeverOfferedAndOKOpensTheDownloadPage)
{
    serveReply(newerReply(false));
    modal.answerYes = true;
    open();
    checkNow();
    EXPECT_TRUE(handedToDesktop.isEmpty());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(openedPages.size(), 1);
    EXPECT_EQ(openedPages[0], QUrl(server.url(QStringLiteral("/download.html"))));
    EXPECT_EQ(server.requestCount(QStringLiteral("/dl/norvel-2.deb")), 0);
}

TEST_F(QuorvidUpdate, ManualChecksTellTheOutcomeSilentOnesStayQuiet)
{
    open();
    QDir().mkpath(dataFolder + QStringLiteral("update"));
    QFile(dataFolder + QStringLiteral("update/old.deb")).open(QIODevice::WriteOnly);
    serveReply("OK20130506");
    checkNow();
    ASSERT_EQ(modal.messages.size(), 1);
    EXPECT_EQ(modal.messages[0], converter::uiText(QStringLiteral("Dialog"), QStringLiteral("LasterVer")));
    EXPECT_FALSE(QFileInfo::exists(dataFolder + QStringLiteral("update")));

    // A web page served with 200 and no build number: the network worked, the reply is no
    // update answer, and the message says so.
    serveReply("<!DOCTYPE html><html><body>busy</body></html>");
    checkNow();
    ASSERT_EQ(modal.messages.size(), 2);
    EXPECT_EQ(modal.messages[1], converter::uiText(QStringLiteral("UpdateCheck"), QStringLiteral("BadReply")));
    EXPECT_FALSE(modal.messages[1].contains(QStringLiteral("网络")));
    EXPECT_TRUE(modal.questions.isEmpty());
}

TEST_F(QuorvidUpdate, TheAutomaticCheckRunsOnceWhenOnAndShowsNothingWhenItFails)
{
    option("AutoCheckNewVer", QStringLiteral("1"));
    open();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(QStringLiteral("/update/index.php")) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return checkCommand()->isEnabled(); }));
    runEventsFor(1500);
    EXPECT_EQ(server.requestCount(QStringLiteral("/update/index.php")), 1);
    EXPECT_TRUE(modal.messages.isEmpty());
    EXPECT_TRUE(modal.questions.isEmpty());
}

TEST_F(QuorvidUpdate, TurnedOffTheAutomaticCheckNeverAsks)
{
    open();
    runEventsFor(1500);
    EXPECT_EQ(server.requestCount(QStringLiteral("/update/index.php")), 0);
}

TEST_F(QuorvidUpdate, HelpOpensItsPageInTheBrowser)
{
    open();
    w->findChild<QAction*>(QStringLiteral("menuHelpcontent"))->trigger();
    ASSERT_EQ(openedPages.size(), 1);
    EXPECT_EQ(openedPages[0], QUrl(server.url(QStringLiteral("/help/?id=50"))));
}

// Help > Help Content, Product Page and their kin follow the one address rule: an entry whose
// address is refused is disabled and hands nothing to the desktop.
TEST_F(QuorvidUpdate, AnEntryWhoseAddressIsRefusedIsDisabled)
{
    struct Case {
        QByteArray web;
        bool help, productPage;
    } cases[] = {
        {"Host=" + server.base().toUtf8() + "\nHelp=http://192.0.2.5/help\n", false, true},
        {"Host=http://192.0.2.1/\n", false, false},
        {"Host=" + server.base().toUtf8() + "\nHelp=javascript:alert(1)\nProductPage=file:///etc/passwd\n", false, false},
        {"Host=" + server.base().toUtf8() + "\nHelp=https://help.example.org/h\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.web.toStdString());
        webSettings(c.web);
        openedPages.clear();
        open();
        QAction* help = w->findChild<QAction*>(QStringLiteral("menuHelpcontent"));
        QAction* product = w->findChild<QAction*>(QStringLiteral("menuProductPage"));
        EXPECT_EQ(help->isEnabled(), c.help);
        EXPECT_EQ(product->isEnabled(), c.productPage);
        help->trigger();
        product->trigger();
        EXPECT_EQ(openedPages.size(), int(c.help) + int(c.productPage));
        EXPECT_TRUE(modal.messages.isEmpty());
        w->close();
        w.reset();
    }
}

TEST_F(QuorvidUpdate, ManualChecksSayWhatFailed)
{
    struct Case {
        QByteArray reply;  // empty: nothing at the address (404)
        converter::UpdateFailure failure;
        QString detail;
    } cases[] = {
        {"", converter::UpdateFailure::HttpStatus, QStringLiteral("404")},
        {"OK20130507&u=https://dl.example.org/x.deb&s=-5", converter::UpdateFailure::BadSize, QStringLiteral("-5")},
        {"OK20130507&u=https://dl.example.org/x.deb&s=99999999999999", converter::UpdateFailure::BadSize,
         QStringLiteral("99999999999999")},
        {"OK20130507&u=http://dl.example.org/x.deb&s=5", converter::UpdateFailure::AddressRefused,
         QStringLiteral("http://dl.example.org/x.deb")},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        webSettings("Host=" + server.base().toUtf8() + (c.reply.isEmpty() ? "\nUpdate=nothing/here.php\n" : "\n"));
        serveReply(c.reply);
        modal.messages.clear();
        checkNow();
        ASSERT_EQ(modal.messages.size(), 1);
        EXPECT_EQ(modal.messages[0], converter::UpdateFailureText(c.failure, c.detail));
    }
    EXPECT_TRUE(modal.questions.isEmpty());
}

// While "cancel?" is open the last part ends and the file is verified; Yes still cancels:
// nothing is handed over and the program stays.
TEST_F(QuorvidUpdate, ACancelConfirmedAfterTheLastPartHandsNothingOver)
{
    serveSlowInstaller();
    QString confirmation;  // read once the window has loaded the text table
    QPointer<QDialog> window;
    modal.whileAsking = [&] {
        if (modal.questions.last() == confirmation)
            ASSERT_TRUE(waitUntil([&] { return window && button(*window, "btnFinish")->isVisible(); }));
    };
    whileUpdating = [&](QDialog& d) {
        if (!window && button(d, "btnCancel")->isVisible()) {
            window = &d;
            button(d, "btnCancel")->click();
        }
    };
    open();
    confirmation = converter::uiText(QStringLiteral("Update"), QStringLiteral("Confirmation"));
    checkNow();
    ASSERT_TRUE(modal.questions.contains(confirmation));
    EXPECT_TRUE(handedToDesktop.isEmpty());
    runEventsFor(100);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(openedPages.size(), 1);  // "open our website?" was answered Yes
    EXPECT_EQ(openedPages[0], QUrl(server.url(QStringLiteral("/download.html"))));
}

// A Cancel click handled after the download had ended is the OK it then showed.
TEST_F(QuorvidUpdate, ACancelClickAfterTheDownloadEndedIsOK)
{
    serveReply(newerReply(true));
    whileUpdating = [&](QDialog& d) {
        if (button(d, "btnFinish")->isVisible())
            static_cast<converter::TfrmUpdate&>(d).btnCancelClick();
    };
    open();
    checkNow();
    ASSERT_TRUE(waitUntil([&] { return !handedToDesktop.isEmpty(); }));
    EXPECT_EQ(modal.questions.size(), 1);  // only "download now?"
}

TEST_F(QuorvidUpdate, ARefusedDownloadPageIsNeverOffered)
{
    webSettings("Host=" + server.base().toUtf8() + "\nDownloadPage=http://192.0.2.5/download.html\n");
    serveSlowInstaller();
    whileUpdating = [&](QDialog& d) {
        if (button(d, "btnCancel")->isVisible())
            button(d, "btnCancel")->click();
    };
    open();
    checkNow();
    // "cancel?" only: "open our website?" is not asked for a page that would not open.
    EXPECT_EQ(modal.questions.size(), 2);
    EXPECT_TRUE(openedPages.isEmpty());
    EXPECT_TRUE(handedToDesktop.isEmpty());
}

// The picture goes into a folder of its own: a reply naming it as the encoder log touches
// nothing of the program.
TEST_F(QuorvidUpdate, TheBannerPictureHasAFolderOfItsOwn)
{
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
    server.serve(QStringLiteral("/pics/~kt.tmp"), gif);
    server.serve(QStringLiteral("/myad/product.php"), "|OK|ad|" + server.url(QStringLiteral("/pics/~kt.tmp")).toUtf8() + "|");
    open();
    const QString picture = dataFolder + QLatin1String(converter::kBannerFolderName) + QStringLiteral("~kt.tmp");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(picture); }));
    QFile log(dataFolder + QStringLiteral("Temp/~kt.tmp"));
    if (log.open(QIODevice::ReadOnly))
        EXPECT_FALSE(log.readAll().startsWith("GIF"));
}
