// VexaPro's update check and web pages against a loopback server: the page a newer build
// announces is opened (recorded here, never opened), and nothing runs unless armed or asked.
#include "tests/apps/vexapro/VexaWindowFixture.h"
#include "tests/support/EventWait.h"
#include "tests/support/LoopbackHttpServer.h"
#include "album/render/texts/AlbumTexts.h"
#include "apps/vexapro/AlbumUpdateCheck.h"
#include "platform/net/Addresses.h"

#include <QAction>
#include <QTimer>

namespace {

// Each test gets a fresh settings folder whose web settings point Host at a loopback server. Page
// opens are recorded in a list rather than launched, so a test can read back which addresses the
// window chose.
class VexaUpdate : public VexaWindowFixture {
protected:
    // Declared before w, so it is built first and destroyed last: members are destroyed in reverse
    // order, which ends the window while the server still exists.
    LoopbackHttpServer server;  // makes the application too
    // Every address the window asked to open, in order; filled only through the openWebPage hook
    // that open() installs.
    QList<QUrl> opened;
    std::unique_ptr<vexapro::TfrmVexto> w;

    // The settings are written before any window exists, so the window reads this Host at start
    // and every relative page it builds resolves to the loopback server.
    void SetUp() override
    {
        makeFolders();
        shipLanguage();
        shipProfiles();
        QFile web(platform::net::webSettingsFile());
        ASSERT_TRUE(web.open(QIODevice::WriteOnly | QIODevice::Truncate));
        web.write("[Web]\nHost=" + server.base().toUtf8() + "\n");
    }
    void open()
    {
        // The hook returns true, so the window treats each open as done, while nothing outside the
        // test is started.
        vexapro::VexaEnvironment env = environment(2);
        env.openWebPage = [this](const QUrl& u) {
            opened << u;
            return true;
        };
        w = showWindow(env);
    }
    // Sets the body the server gives on the update path; checks() counts requests to that path, so
    // a test can prove no check was sent.
    void serveReply(const QByteArray& reply) { server.serve(QStringLiteral("/update/newver.php"), reply); }
    int checks() const { return server.requestCount(QStringLiteral("/update/newver.php")); }
};

}  // namespace

// decideAlbumUpdateCheck is fed each reply with its silent and armed flags, and the table lists
// what it must show. A reply of nullopt stands for a request that failed, as its "(failed)" label
// shows.
TEST(AlbumUpdateCheck, WhatEachReplyShows)
{
    // An empty page means no home page may be taken. A number with a letter in it is an error, not
    // a new version. A silent check shows a newer build only when armed, and its errors stay
    // hidden.
    struct Case {
        std::optional<QString> reply;
        bool silent, armed;
        bool newVersion, latest, error;
        const char* page;
    } cases[] = {
        {QStringLiteral("OK20130411&u=https://www.example.org/mtv2.html&x=1"), false, false, true, false, false,
         "https://www.example.org/mtv2.html"},
        {QStringLiteral("OK20130411&u=https://www.example.org/mtv2.html"), true, false, false, false, false,
         "https://www.example.org/mtv2.html"},
        {QStringLiteral("OK20130411&u=https://www.example.org/mtv2.html"), true, true, true, false, false,
         "https://www.example.org/mtv2.html"},
        {QStringLiteral("OK20130411&u=file:///etc/passwd"), false, false, true, false, false, ""},
        // The one address rule: plain http only to loopback, never user info.
        {QStringLiteral("OK20130411&u=http://www.example.org/mtv2.html"), false, false, true, false, false, ""},
        {QStringLiteral("OK20130411&u=http://127.0.0.1:9/mtv2.html"), false, false, true, false, false,
         "http://127.0.0.1:9/mtv2.html"},
        {QStringLiteral("OK20130411&u=https://me:pw@www.example.org/mtv2.html"), false, false, true, false, false, ""},
        {QStringLiteral("OK2013O411&u=https://www.example.org/mtv2.html"), false, false, false, false, true, ""},
        {QStringLiteral("OK20130410"), false, false, false, true, false, ""},
        {QStringLiteral("OK20130410"), true, true, false, false, false, ""},
        {QString(), false, false, false, false, true, ""},
        {std::nullopt, false, false, false, false, true, ""},
        {std::nullopt, true, true, false, false, false, ""},
    };
    for (const auto& c : cases) {
        const auto v = vexapro::decideAlbumUpdateCheck(c.reply, c.silent, c.armed);
        const std::string label = c.reply.value_or(QStringLiteral("(failed)")).toStdString();
        EXPECT_EQ(v.showNewVersion, c.newVersion) << label;
        EXPECT_EQ(v.showLatest, c.latest) << label;
        EXPECT_EQ(v.showError, c.error) << label;
        // The expected page is compared through value_or(QUrl()), so a row with an empty page
        // asserts that no address was kept.
        EXPECT_EQ(v.homePage.value_or(QUrl()), QUrl(QLatin1String(c.page))) << label;
    }
    // However the reply trickles, the check ends.
    EXPECT_EQ(vexapro::AlbumUpdateRequest(QUrl(QStringLiteral("https://h/update/newver.php")), QStringLiteral("Linux"))
                  .deadlineMs,
              vexapro::kAlbumUpdateDeadlineMs);
}

// AutoUpdate=1 arms the check at startup. The announced page is loopback http, so it passes the
// address rule, and the extra &t=1 field does not stop it being read.
TEST_F(VexaUpdate, AnArmedCheckTellsOfANewerBuildAndOpensItsPage)
{
    writeOption("AutoUpdate", "1");
    serveReply("OK20130411&u=" + server.url(QStringLiteral("/mtv2.html")).toUtf8() + "&t=1");
    open();
    // waitUntil keeps the event loop running until the hook has recorded an open, so the reply
    // really arrives over the network.
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened[0], QUrl(server.url(QStringLiteral("/mtv2.html"))));
    ASSERT_EQ(modal.messages.size(), 1);
    EXPECT_EQ(modal.messages[0], album::albumText(QStringLiteral("Dialog"), QStringLiteral("FindNewVer")));
    // The query names the program, the running version and the OS, and ends with refer=client; the
    // version sent is the one the served reply must exceed.
    EXPECT_TRUE(server.requests().back().target.startsWith(
        QStringLiteral("/update/newver.php?id=201&aid=0&ver=20130410&os=")));
    EXPECT_TRUE(server.requests().back().target.endsWith(QStringLiteral("&refer=client")));
    // The home-page command now goes to the announced page.
    w->findChild<QAction*>(QStringLiteral("menuHomepage"))->trigger();
    // After a newer build is found, the home-page command uses the announced address instead of
    // the one built from the web settings.
    EXPECT_EQ(opened.last(), QUrl(server.url(QStringLiteral("/mtv2.html"))));
}

TEST_F(VexaUpdate, UnarmedNothingIsAskedAndTheCommandsOpenTheirPages)
{
    // AutoUpdate is never written, so the served reply must not be fetched even after 1.5 s of
    // running events.
    serveReply("OK20130411&u=https://www.example.org/x.html");
    open();
    runEventsFor(1500);
    EXPECT_EQ(checks(), 0);
    w->findChild<QAction*>(QStringLiteral("menuHomepage"))->trigger();
    w->findChild<QAction*>(QStringLiteral("menuHelpContent"))->trigger();
    ASSERT_EQ(opened.size(), 2);
    // The default pages are /mtv.html and /help/?id=201, resolved against the Host from SetUp.
    EXPECT_EQ(opened[0], QUrl(server.url(QStringLiteral("/mtv.html"))));
    EXPECT_EQ(opened[1], QUrl(server.url(QStringLiteral("/help/?id=201"))));

    // The command still works when asked (its menu entry is hidden).
    serveReply("garbage");
    // Triggering the hidden action still runs the check; a reply that is not a valid answer shows
    // the connection error.
    w->findChild<QAction*>(QStringLiteral("menuCheckforupdates"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return !modal.messages.isEmpty(); }));
    EXPECT_EQ(modal.messages[0], album::albumText(QStringLiteral("Dialog"), QStringLiteral("ConnectErr")));
}

// The help and home pages come from the web settings with their case kept; one the program may
// not open (neither https nor loopback http) leaves its entry disabled and opens nothing.
TEST_F(VexaUpdate, WebPagesKeepTheirCaseAndOnlyWebAddressesOpen)
{
    // Overwrites the settings from SetUp before the window opens. Help is relative with mixed
    // case, and Home uses an ftp address.
    QFile web(platform::net::webSettingsFile());
    ASSERT_TRUE(web.open(QIODevice::WriteOnly | QIODevice::Truncate));
    web.write("[Web]\nHost=" + server.base().toUtf8() + "\nHelp=HelpPages/Index.HTML?Id=201\n"
              "Home=ftp://files.example.org/MTV.html\n");
    web.close();
    open();
    QAction* help = w->findChild<QAction*>(QStringLiteral("menuHelpContent"));
    QAction* home = w->findChild<QAction*>(QStringLiteral("menuHomepage"));
    EXPECT_TRUE(help->isEnabled());
    // An ftp address fails the address rule, so the home entry is disabled from the start.
    EXPECT_FALSE(home->isEnabled());
    help->trigger();
    home->trigger();
    // QAction::trigger does nothing on a disabled action, so only the help page is recorded.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(server.url(QStringLiteral("/HelpPages/Index.HTML?Id=201"))));
    // Checking the path on its own shows the query was split off and the case of the path was
    // kept.
    EXPECT_EQ(opened[0].path(), QStringLiteral("/HelpPages/Index.HTML"));
}
