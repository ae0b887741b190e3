#include "platform/os/DiskSpace.h"
#include "platform/os/OsInfo.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/SpecialFolders.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::os;

static_assert(!IsWindows7());

TEST(OsInfo, DescribesLinuxAndNeverLooksLikeWindows7)
{
    const QString version = GetOsVersion();
    EXPECT_NE(version, QStringLiteral("6.1"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Linux \\d+\\.\\d+$")).match(version).hasMatch())
        << version.toStdString();
    const QString text = GetOsVersionText();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n (Kernel "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u')'));
    EXPECT_GE(GetCPUCount(), 1);
}

TEST(SpecialFolders, FollowTheUsersFolders)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data/").toLocal8Bit());
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("Quorvid"));

    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::Documents), home.path() + "/Documents");
    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::Home), home.path());
    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::AppData), home.path() + "/data/Quorvid");
    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::AppTemp), home.path() + "/data/Quorvid/Temp");
    const QString temp = GetSpecialFolderPath(SpecialFolder::SystemTemp);
    EXPECT_FALSE(temp.isEmpty());
    EXPECT_FALSE(temp.endsWith(u'/'));
    EXPECT_FALSE(QDir(home.path() + "/data/Quorvid").exists());  // looked up, not created
}

TEST(SpecialFolders, ProgramFolderIsTheExecutablesFolder)
{
    EXPECT_TRUE(ProgramFolder().isEmpty());  // no application object yet
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(ProgramFolder().endsWith(u'/'));
}

TEST(DiskSpace, FreeSpaceOfFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int64_t free = GetDiskFreeSize(dir.path());
    EXPECT_GT(free, 0);
    // A folder not made yet is measured where it will be made.
    EXPECT_NEAR(double(GetDiskFreeSize(dir.path() + "/out/put/")), double(free), 16.0);
    EXPECT_EQ(GetDiskFreeSize(QStringLiteral("@") + dir.path()), 0);
    EXPECT_EQ(GetDiskFreeSize(QString()), 0);
}

// Web addresses go through the address rule (platform/net/Browser.h, tested with it).
TEST(ShellOpen, HandsOverOnlyFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile(dir.filePath("file.txt")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(OpenFolder(dir.filePath("missing")));
    EXPECT_FALSE(OpenFolder(dir.filePath("file.txt")));
    EXPECT_FALSE(OpenFolder(QString()));
}
