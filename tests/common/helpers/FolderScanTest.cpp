/*
 * Tests ScanFolderFiles on a small tree the fixture builds afresh for each test. It covers masks,
 * recursion, links, hidden entries, FIFOs, names that are not UTF-8, unreadable folders and
 * cancelling. Further tests cover existingFolder and the file name byte helpers. Results are
 * compared as sorted paths relative to a base, since the scan keeps directory order.
 */
#include "common/FileNameBytes.h"
#include "common/FolderScan.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

using common::ScanFolderFiles;

namespace {

class FolderScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path();
        // The tree holds a hidden file, a name without an extension, nested folders and a folder
        // named like a picture file, "pics.jpg".
        for (const char* name : {"a.txt", "B.JPG", ".hidden", "noext", "sub/c.txt",
                                 "sub/deeper/d.jpg", "pics.jpg/e.jpg"})
            touch(name);
    }

    void touch(const QString& relative)
    {
        // Parent folders are created first; opening for writing then makes an empty file.
        const QString path = root_ + u'/' + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Relative, sorted: the scan keeps the file system's order, which tests cannot know.
    QStringList relative(const QStringList& found, const QString& base) const
    {
        // The base is cut off by length, so callers pass it with its trailing slash to get names
        // without a leading one.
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
    // "*.*" still matches "noext" and skips ".hidden", and "*.jpg" matches "B.JPG", so matching
    // ignores case.
    EXPECT_EQ(relative(ScanFolderFiles(root_, "*.*", false).files, root_ + u'/'),
              QStringList({"B.JPG", "a.txt", "noext"}));
    EXPECT_EQ(relative(ScanFolderFiles(root_, "*.jpg", false).files, root_ + u'/'),
              QStringList({"B.JPG"}));
}

TEST_F(FolderScanTest, DescendsIntoSubfoldersThatMatchTheMask)
{
    // With recursion, every folder that is not hidden is entered.
    EXPECT_EQ(relative(ScanFolderFiles(root_, "*.*", true).files, root_ + u'/'),
              QStringList({"B.JPG", "a.txt", "noext", "pics.jpg/e.jpg", "sub/c.txt", "sub/deeper/d.jpg"}));
    // Like the search it replaces, a mask also chooses the subfolders entered.
    EXPECT_EQ(relative(ScanFolderFiles(root_, "*.jpg", true).files, root_ + u'/'),
              QStringList({"B.JPG", "pics.jpg/e.jpg"}));
}

TEST_F(FolderScanTest, MissingOrEmptyFolderGivesNothing)
{
    // A missing folder, an empty path and a path naming a file all give no files.
    EXPECT_TRUE(ScanFolderFiles(root_ + "/none", "*.*", true).files.isEmpty());
    EXPECT_TRUE(ScanFolderFiles("", "*.*", true).files.isEmpty());
    EXPECT_TRUE(ScanFolderFiles(root_ + "/a.txt", "*.*", true).files.isEmpty());
}

// What the disk holds, as a file manager and `find` show it: each case is one entry beside the
// fixture's files and what the scan of the whole tree lists for it.
TEST_F(FolderScanTest, TakesWhatAFileManagerShows)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // A folder outside the tree with one file is the target for the "link to a folder elsewhere"
    // case.
    QFile(outside.filePath("x.txt")).open(QIODevice::WriteOnly);
    struct Case {
        const char* what;
        std::function<bool()> make;
        QStringList listed;   // beside the fixture's own files
    };
    // Of all these entries, only a link to a file is listed. Links to folders are not entered, so
    // the links to / and back up the tree cannot make the scan loop; dangling links, hidden
    // entries and FIFOs are skipped.
    const Case cases[] = {
        {"a link to /", [&] { return QFile::link("/", root_ + "/root"); }, {}},
        {"a link back to the top", [&] { return QFile::link(root_, root_ + "/sub/deeper/up"); }, {}},
        {"a link to its own folder", [&] { return QFile::link(root_ + "/sub", root_ + "/sub/self"); }, {}},
        {"a link to a folder elsewhere", [&] { return QFile::link(outside.path(), root_ + "/elsewhere"); }, {}},
        {"a link to a file", [&] { return QFile::link(root_ + "/a.txt", root_ + "/a-link.txt"); }, {"a-link.txt"}},
        {"a dangling link", [&] { return QFile::link(root_ + "/gone", root_ + "/dangling"); }, {}},
        {"a hidden folder", [&] { touch(".thumbnails/t.mp4"); return true; }, {}},
        {"a hidden file below", [&] { touch("sub/.x.mp4"); return true; }, {}},
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(root_ + "/pipe").constData(), 0600) == 0; }, {}},
    };
    // Each entry joins the tree in turn; the scan lists the fixture and what the entries add.
    QStringList expected = relative(ScanFolderFiles(root_, "*", true).files, root_ + u'/');
    // Entries build up in turn, so each scan sees all earlier cases too, and the expected list
    // grows only by what each case lists.
    for (const Case& c : cases) {
        ASSERT_TRUE(c.make()) << c.what;
        expected += c.listed;
        expected.sort();
        EXPECT_EQ(relative(ScanFolderFiles(root_, "*", true).files, root_ + u'/'), expected) << c.what;
    }
    const common::FolderScanResult all = ScanFolderFiles(root_, "*", true);
    EXPECT_TRUE(all.files.contains(root_ + "/a-link.txt"));
    // Skipped links and the FIFO are not reported as unreadable.
    EXPECT_TRUE(all.unreadable.isEmpty());
    // A folder given by its own name is read, link or not.
    EXPECT_EQ(relative(ScanFolderFiles(root_ + "/elsewhere", "*", false).files, root_ + "/elsewhere/"),
              QStringList{"x.txt"});
}

// Names are bytes, blanks included: "Holiday " is not "Holiday", and a name that is not UTF-8
// comes back as the same bytes.
TEST_F(FolderScanTest, NamesAreTheBytesOnDisk)
{
    touch("Holiday/home.mp4");
    touch("Holiday /beach.mp4");
    // A trailing blank is part of the folder name, so "Holiday " and "Holiday" are two different
    // folders.
    EXPECT_EQ(relative(ScanFolderFiles(root_ + "/Holiday ", "*", true).files, root_ + "/Holiday /"),
              QStringList{"beach.mp4"});
    EXPECT_EQ(relative(ScanFolderFiles(root_ + "/Holiday", "*", true).files, root_ + "/Holiday/"),
              QStringList{"home.mp4"});

    // The folder and file are made with raw POSIX calls, because their names are not valid UTF-8.
    const QByteArray folder = QFile::encodeName(root_) + "/r\xe9pertoire";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray file = folder + "/caf\xe9.mp4";
    ASSERT_GE(::creat(file.constData(), 0600), 0);
    const QStringList found = ScanFolderFiles(root_, "*", true).files.filter("caf");
    ASSERT_EQ(found.size(), 1);
    // The found path converts back to the exact bytes; readableFileName shows the non-UTF-8 bytes
    // as Latin-1, and openablePath gives a path Qt can open.
    EXPECT_EQ(common::fileNameBytes(found[0]), file);
    EXPECT_EQ(common::readableFileName(found[0]), root_ + QString::fromUtf8("/répertoire/café.mp4"));
    EXPECT_TRUE(QFileInfo(common::openablePath(found[0])).isFile());
    // Qt cannot remove what it cannot name.
    ::unlink(file.constData());
    ::rmdir(folder.constData());
}

// Tests run as root, whom permissions do not stop: the scanning thread gives up the
// capabilities that let it read any folder.
TEST_F(FolderScanTest, AnUnreadableFolderIsNamed)
{
    touch("locked/inner.txt");
    // With no permissions at all, the folder cannot be listed by anyone lacking the override
    // capabilities.
    ASSERT_TRUE(QFile::setPermissions(root_ + "/locked", QFileDevice::Permissions{}));
    common::FolderScanResult scanned;
    bool dropped = true;
    // On Linux, capabilities belong to each thread, so dropping them in a throwaway thread leaves
    // the test process's own unchanged.
    std::thread([&] {
        if (::geteuid() == 0) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2]{};
            dropped = ::syscall(SYS_capget, &header, data) == 0;
            // Both capabilities have numbers below 32, so clearing them in the first effective
            // word is enough.
            data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            dropped = dropped && ::syscall(SYS_capset, &header, data) == 0;
        }
        scanned = ScanFolderFiles(root_, "*", true);
    }).join();
    // Permissions are restored before any skip or assertion, so the temporary folder can still be
    // removed.
    QFile::setPermissions(root_ + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!dropped)
        GTEST_SKIP() << "cannot give up the capabilities that read any folder";
    // The locked folder is named once and the rest of the tree is still scanned in full.
    EXPECT_EQ(scanned.unreadable, QStringList{root_ + "/locked"});
    EXPECT_EQ(relative(scanned.files, root_ + u'/'),
              QStringList({"B.JPG", "a.txt", "noext", "pics.jpg/e.jpg", "sub/c.txt", "sub/deeper/d.jpg"}));
}

TEST_F(FolderScanTest, ACancelledScanStopsAtOnce)
{
    // The cancel flag is set before the scan starts, so no entry is listed.
    const std::atomic<bool> cancel{true};
    const common::FolderScanResult scanned = ScanFolderFiles(root_, "*", true, &cancel);
    EXPECT_TRUE(scanned.cancelled);
    EXPECT_TRUE(scanned.files.isEmpty());
}

TEST(ExistingFolder, AMissingFolderOpensItsNearestExistingParent)
{
    QTemporaryDir dir;
    // cleanPath gives the form without a trailing slash, which is how existingFolder returns
    // folders.
    const QString root = QDir::cleanPath(dir.path());
    QDir(root).mkpath("Music");
    EXPECT_EQ(common::existingFolder(root + "/Music"), root + "/Music");
    EXPECT_EQ(common::existingFolder(root + "/Music/"), root + "/Music");
    // A missing folder gives its nearest existing parent; an empty or relative path gives the home
    // folder.
    EXPECT_EQ(common::existingFolder(root + "/Gone/Deeper"), root);
    EXPECT_EQ(common::existingFolder(""), QDir::homePath());
    EXPECT_EQ(common::existingFolder("relative/missing"), QDir::homePath());

    // The add-music dialog before any music was added: where pictures were last added from.
    QDir(root).mkpath("Pictures");
    // In a list, an entry that exists itself wins before any parent fallback: "Gone/" is skipped
    // for "Pictures/" rather than giving root.
    EXPECT_EQ(common::existingFolder(QStringList{root + "/Music/", root + "/Pictures/"}), root + "/Music");
    EXPECT_EQ(common::existingFolder(QStringList{root + "/Gone/", root + "/Pictures/"}), root + "/Pictures");
    // When no entry exists, the nearest existing parent of the first entry is used, and an empty
    // list gives home.
    EXPECT_EQ(common::existingFolder(QStringList{root + "/Gone/Deeper", root + "/Lost"}), root);
    EXPECT_EQ(common::existingFolder(QStringList{}), QDir::homePath());
}

// Names are bytes: every byte string comes back from its text, and a dropped URL keeps its bytes.
TEST(FileNameBytes, EveryNameRoundTripsAndReadsAsLatin1WhereNotUtf8)
{
    // The inputs mix valid and invalid UTF-8 sequences and trailing blanks; every one must
    // round-trip to the same bytes.
    for (const QByteArray bytes : {QByteArray("caf\xe9.mp4"), QByteArray("caf\xc3\xa9.mp4"), QByteArray("\xed\xa0\x80"),
                                   QByteArray("\xc0\xaf"), QByteArray("a\xf0\x9f\x98\x80" "b\xff"),
                                   QByteArray("trip /x\xe9 "), QByteArray("\xef\xbf\xbd")}) {
        const QString name = common::fileNameFromBytes(bytes);
        EXPECT_EQ(common::fileNameBytes(name), bytes) << bytes.toHex().toStdString();
        auto utf8 = QStringDecoder(QStringDecoder::Utf8);
        const QString decoded = utf8(bytes);
        // hasForeignBytes agrees exactly with whether strict UTF-8 decoding of the bytes reported
        // an error.
        EXPECT_EQ(common::hasForeignBytes(name), utf8.hasError()) << bytes.toHex().toStdString();
    }
    // readableFileName reads each run as UTF-8 where it is valid and as Latin-1 elsewhere, even
    // within one path.
    EXPECT_EQ(common::readableFileName(common::fileNameFromBytes("/r\xe9pertoire/caf\xc3\xa9/na\xefve \xc9t\xe9.avi")),
              QString::fromUtf8("/répertoire/café/naïve Été.avi"));

    // Percent escapes in a file URL become raw bytes: %E9 stays a single byte, %25 becomes '%',
    // and a URL that is not a file gives an empty name.
    auto dropped = [](const char* url) { return common::fileNameBytes(common::localFileFromUrl(QUrl::fromEncoded(url))); };
    EXPECT_EQ(dropped("file:///tmp/caf%E9%20.mp4"), QByteArray("/tmp/caf\xe9 .mp4"));
    EXPECT_EQ(dropped("file:///tmp/caf%C3%A9.mp4"), QByteArray("/tmp/caf\xc3\xa9.mp4"));
    EXPECT_EQ(dropped("file:///tmp/50%25.mp4"), QByteArray("/tmp/50%.mp4"));
    EXPECT_TRUE(common::localFileFromUrl(QUrl("https://example.org/a.mp4")).isEmpty());
}
