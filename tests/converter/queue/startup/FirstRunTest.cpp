/*
 * Tests three first-run helpers. takeFirstRun decides from a settings flag and a marker file
 * whether this is a first run. installPageUrl builds the install page address from a web settings
 * file. openWebPage passes an address to an opener only when its scheme and host are allowed.
 */
#include "converter/queue/FirstRunPage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace converter;

namespace {

TEST(FirstRun, CountsOnceAndNotAfterTheSettingsFileIsDeleted)
{
    QTemporaryDir dir;
    // The marker sits in a subfolder that does not exist yet, so takeFirstRun must create that
    // folder to leave the marker.
    const QString marker = dir.filePath(QStringLiteral("Norvelsoft/50"));
    EXPECT_FALSE(takeFirstRun(true, marker));  // settings exist: never a first run
    EXPECT_FALSE(QFile::exists(marker));
    // No settings and no marker make a first run, which leaves the marker behind.
    EXPECT_TRUE(takeFirstRun(false, marker));
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(takeFirstRun(false, marker));  // settings deleted, marker still there
}

TEST(FirstRun, TheInstallPageLiesBelowTheWebSettingsHost)
{
    QTemporaryDir dir;
    const QString web = dir.filePath(QStringLiteral("Web.ini"));
    // With no Web.ini yet, the built-in host is used.
    EXPECT_EQ(installPageUrl(web), QUrl(QStringLiteral("https://www.norvelsoft.com/install/index.php?id=50&aid=1")));
    QFile f(web);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Web]\nHost=http://127.0.0.1:9/site/\n");
    f.close();
    // The page path and query go below the Host value, keeping the host's own path part.
    EXPECT_EQ(installPageUrl(web), QUrl(QStringLiteral("http://127.0.0.1:9/site/install/index.php?id=50&aid=1")));
}

TEST(FirstRun, OnlyPermittedAddressesAreOpened)
{
    QList<QUrl> opened;
    // Records each address it is handed, so the count below shows which calls reached it.
    const auto opener = [&](const QUrl& u) {
        opened << u;
        return true;
    };
    // Accepted: https to any host, and http in any letter case but only to the loopback address.
    EXPECT_TRUE(openWebPage(QUrl(QStringLiteral("https://example.org/a?b=1")), opener));
    EXPECT_TRUE(openWebPage(QUrl(QStringLiteral("HTTP://127.0.0.1:9/")), opener));
    EXPECT_FALSE(openWebPage(QUrl(QStringLiteral("HTTP://example.org/")), opener));  // plain http elsewhere
    EXPECT_FALSE(openWebPage(QUrl(QStringLiteral("file:///etc/passwd")), opener));
    EXPECT_FALSE(openWebPage(QUrl(QStringLiteral("javascript:alert(1)")), opener));
    EXPECT_FALSE(openWebPage(QUrl(QStringLiteral("/usr/bin/xterm")), opener));
    EXPECT_EQ(opened.size(), 2);
    // Without an opener nothing is opened, even for a permitted address.
    EXPECT_FALSE(openWebPage(QUrl(QStringLiteral("https://example.org/")), {}));
}

}  // namespace
