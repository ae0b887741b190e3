/*
 * Tests how the converter's temp folder is chosen, created and emptied. choose picks either a Temp
 * subfolder of the data folder or an own folder under the system temp. prepare makes the folder
 * with its parents and no group or other access. The two cleanup calls remove only files of their
 * kind that lie directly in the given folder.
 */
#include "converter/queue/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using converter::TempFolder;

namespace {

TEST(TempFolderChoice, PrivateFolderFirstThenAnOwnFolderInTheSystemTemp)
{
    // Each row gives the data folder, the system temp folder and the folder expected. The first
    // two rows show that a trailing slash on either input does not change the result, and every
    // expected folder ends in a slash.
    struct Case {
        QString data, systemTemp, expected;
    } const cases[] = {
        {"/home/ann/.local/share/Norvelsoft/Quorvid/", "/tmp", "/home/ann/.local/share/Norvelsoft/Quorvid/Temp/"},
        {"/home/ann/.local/share/Norvelsoft/Quorvid", "/tmp/", "/home/ann/.local/share/Norvelsoft/Quorvid/Temp/"},
        {"/home/安妮/.local/share/Quorvid/", "/tmp", "/tmp/Quorvid-1000/"},
        {"/home/安妮/.local/share/Quorvid/", "/tmp/临时", "/home/安妮/.local/share/Quorvid/Temp/"},
        {"/home/安妮/.local/share/Quorvid/", "", "/home/安妮/.local/share/Quorvid/Temp/"},
    };
    // The last three rows share one data path. Only with "/tmp" as system temp does the expected
    // folder move there, named with the last argument (1000). A system temp of "/tmp/临时" or an
    // empty one keeps the Temp subfolder of the data folder.
    for (const auto& c : cases)
        EXPECT_EQ(TempFolder::choose(c.data, c.systemTemp, QStringLiteral("1000")), c.expected)
            << qPrintable(c.data) << " " << qPrintable(c.systemTemp);
}

TEST(TempFolderChoice, PreparedFolderIsCreatedWithParentsForThisUserOnly)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b/Temp/"));
    ASSERT_TRUE(TempFolder::prepare(folder));
    const QFileInfo fi(folder);
    EXPECT_TRUE(fi.isDir());
    // Group and other read and write bits must all be clear; the owner's bits are not checked.
    EXPECT_EQ(fi.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_TRUE(TempFolder::prepare(folder));  // an existing folder is fine
}

void touch(const QString& path)
{
    // Missing parent folders are made first, since names such as sub/h.avs need a subfolder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Opening for writing creates an empty file; a failed ASSERT in this void helper returns only
    // from the helper, not from the test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(TempFolderCleanup, RemovesOnlyScriptsAndSubtitleCopiesOfThatFolder)
{
    QTemporaryDir dir;
    const QString temp = dir.filePath(QStringLiteral("Temp/"));
    const QString other = dir.filePath(QStringLiteral("other/"));
    for (const char* name : {"a.avs", "b.srt", "b.srt.style", "c.ssa", "c.ssa.style", "D.SRT", "D.SRT.style",
                             "e.ffindex", "f.txt", "g.ass", "sub/h.avs", "~kt.tmp"})
        touch(temp + QLatin1String(name));
    touch(other + QStringLiteral("mine.srt"));
    // A directory named like a script shows that only files are removed.
    QDir().mkpath(temp + QStringLiteral("folder.avs"));

    TempFolder::deleteTempFiles(temp);

    QStringList left = QDir(temp).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    left.sort();
    // The upper-case D.SRT is removed along with b.srt, so the extension match ignores case; .ass,
    // .txt, .ffindex and .tmp files, subfolders and the directory folder.avs all survive.
    EXPECT_EQ(left, (QStringList{"e.ffindex", "f.txt", "folder.avs", "g.ass", "sub", "~kt.tmp"}));
    EXPECT_TRUE(QFile::exists(temp + QStringLiteral("sub/h.avs")));
    // Files in a sibling folder are untouched, and so is the script inside the subfolder.
    EXPECT_TRUE(QFile::exists(other + QStringLiteral("mine.srt")));
}

TEST(TempFolderCleanup, FirstActivationRemovesSubtitleCopiesButKeepsScripts)
{
    QTemporaryDir dir;
    const QString temp = dir.filePath(QStringLiteral("Temp/"));
    for (const char* name : {"a.avs", "b.srt", "b.srt.style", "c.ssa", "c.ssa.style"})
        touch(temp + QLatin1String(name));
    TempFolder::deleteSubtitleCopies(temp);
    // Only the .srt and .ssa copies and their .style companions go; the .avs script stays.
    EXPECT_EQ(QDir(temp).entryList(QDir::Files), QStringList{"a.avs"});
}

}  // namespace
