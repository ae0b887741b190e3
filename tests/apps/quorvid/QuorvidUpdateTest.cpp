// The update check, the update window and the close-time hand-off, the banner and the Help
// pages of the real main window, against a loopback server.
#include "tests/apps/quorvid/QuorvidWindowFixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ModalDoubles.h"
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
        // The update window runs for real; OK is pressed once it shows.
        env.execDialog = [](QDialog& d) {
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &d, [&d] {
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

    serveReply("<html>busy</html>");
    checkNow();
    ASSERT_EQ(modal.messages.size(), 2);
    EXPECT_TRUE(modal.messages[1].startsWith(QStringLiteral("Network")) || modal.messages[1].contains(QStringLiteral("网络")));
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
