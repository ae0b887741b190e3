#include "common/FolderScan.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using common::ScanFolderFiles;

namespace {

class FolderScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path();
        for (const char* name : {"a.txt", "B.JPG", ".hidden", "noext", "sub/c.txt",
                                 "sub/deeper/d.jpg", "pics.jpg/e.jpg"})
            touch(name);
    }

    void touch(const QString& relative)
    {
        const QString path = root_ + u'/' + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Relative, sorted: the scan keeps the file system's order, which tests cannot know.
    QStringList relative(const QStringList& found, const QString& base) const
    {
        QStringList names;
        for (const QString& path : found) {
            EXPECT_TRUE(path.startsWith(base)) << path.toStdString();
            names << path.mid(base.size());
        }
        names.sort();
        return names;
    }

    QTemporaryDir dir_;
    QString root_;
};

}  // namespace

TEST_F(FolderScanTest, ListsFilesOfOneFolder)
{
    EXPECT_EQ(relative(ScanFolderFiles(root_, "*.*", false), root_ + u'/'),
              QStringList({".hidden", "B.JPG", "a.txt", "noext"}));
    EXPECT_EQ(relative(ScanFolderFiles(root_, "*.jpg", false), root_ + u'/'),
              QStringList({"B.JPG"}));
}

TEST_F(FolderScanTest, DescendsIntoSubfoldersThatMatchTheMask)
{
    EXPECT_EQ(relative(ScanFolderFiles(root_, "*.*", true), root_ + u'/'),
              QStringList({".hidden", "B.JPG", "a.txt", "noext", "pics.jpg/e.jpg", "sub/c.txt",
                           "sub/deeper/d.jpg"}));
    // Like the search it replaces, a mask also chooses the subfolders entered.
    EXPECT_EQ(relative(ScanFolderFiles(root_, "*.jpg", true), root_ + u'/'),
              QStringList({"B.JPG", "pics.jpg/e.jpg"}));
}

TEST_F(FolderScanTest, FolderTextIsTrimmedAndGetsOneSlash)
{
    const QStringList plain = ScanFolderFiles(root_ + "/sub/", "*.*", true);
    EXPECT_EQ(ScanFolderFiles("  " + root_ + "/sub  ", "*.*", true), plain);
    EXPECT_EQ(relative(plain, root_ + "/sub/"), QStringList({"c.txt", "deeper/d.jpg"}));
}

TEST_F(FolderScanTest, MissingOrEmptyFolderGivesNothing)
{
    EXPECT_TRUE(ScanFolderFiles(root_ + "/none", "*.*", true).isEmpty());
    EXPECT_TRUE(ScanFolderFiles("   ", "*.*", true).isEmpty());
    EXPECT_TRUE(ScanFolderFiles(root_ + "/a.txt", "*.*", true).isEmpty());
}

TEST_F(FolderScanTest, SymlinkLoopsEndAndOtherLinksAreFollowed)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    QFile(outside.filePath("x.txt")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(root_, root_ + "/sub/deeper/up"));        // back to the top
    ASSERT_TRUE(QFile::link(root_ + "/sub", root_ + "/sub/self"));     // to its own folder
    ASSERT_TRUE(QFile::link(outside.path(), root_ + "/elsewhere"));    // no loop
    ASSERT_TRUE(QFile::link(root_ + "/a.txt", root_ + "/a-link.txt"));

    EXPECT_EQ(relative(ScanFolderFiles(root_, "*", true), root_ + u'/'),
              QStringList({".hidden", "B.JPG", "a-link.txt", "a.txt", "elsewhere/x.txt", "noext",
                           "pics.jpg/e.jpg", "sub/c.txt", "sub/deeper/d.jpg"}));
}

TEST(ExistingFolder, AMissingFolderOpensItsNearestExistingParent)
{
    QTemporaryDir dir;
    const QString root = QDir::cleanPath(dir.path());
    QDir(root).mkpath("Music");
    EXPECT_EQ(common::existingFolder(root + "/Music"), root + "/Music");
    EXPECT_EQ(common::existingFolder(root + "/Music/"), root + "/Music");
    EXPECT_EQ(common::existingFolder(root + "/Gone/Deeper"), root);
    EXPECT_EQ(common::existingFolder(""), QDir::homePath());
    EXPECT_EQ(common::existingFolder("relative/missing"), QDir::homePath());

    // The add-music dialog before any music was added: where pictures were last added from.
    QDir(root).mkpath("Pictures");
    EXPECT_EQ(common::existingFolder(QStringList{root + "/Music/", root + "/Pictures/"}), root + "/Music");
    EXPECT_EQ(common::existingFolder(QStringList{root + "/Gone/", root + "/Pictures/"}), root + "/Pictures");
    EXPECT_EQ(common::existingFolder(QStringList{root + "/Gone/Deeper", root + "/Lost"}), root);
    EXPECT_EQ(common::existingFolder(QStringList{}), QDir::homePath());
}
