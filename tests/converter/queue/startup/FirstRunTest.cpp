#include "converter/queue/FirstRunPage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace converter;

namespace {

TEST(FirstRun, CountsOnceAndNotAfterTheSettingsFileIsDeleted)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("Norvelsoft/50"));
    EXPECT_FALSE(takeFirstRun(true, marker));  // settings exist: never a first run
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(takeFirstRun(false, marker));
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(takeFirstRun(false, marker));  // settings deleted, marker still there
}

TEST(FirstRun, InstallPageAddress)
{
    const QUrl url = installPageUrl();
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_TRUE(url.path().endsWith(QStringLiteral("/install/index.php")));
    EXPECT_EQ(url.query(), QStringLiteral("id=50&aid=1"));
}

TEST(FirstRun, OnlyWebAddressesAreOpened)
{
    QList<QUrl> opened;
    const auto opener = [&](const QUrl& u) {
        opened << u;
        return true;
    };
    EXPECT_TRUE(openWebPage(QUrl(QStringLiteral("https://example.org/a?b=1")), opener));
    EXPECT_TRUE(openWebPage(QUrl(QStringLiteral("HTTP://example.org/")), opener));
    EXPECT_FALSE(openWebPage(QUrl(QStringLiteral("file:///etc/passwd")), opener));
    EXPECT_FALSE(openWebPage(QUrl(QStringLiteral("javascript:alert(1)")), opener));
    EXPECT_FALSE(openWebPage(QUrl(QStringLiteral("/usr/bin/xterm")), opener));
    EXPECT_EQ(opened.size(), 2);
    EXPECT_FALSE(openWebPage(QUrl(QStringLiteral("https://example.org/")), {}));
}

}  // namespace
