/*
 * Checks ScriptFiles and DeleteTempFile together. ScriptFiles saves a list of lines as ~tempN.avs
 * in a folder, counting N up from 0 and skipping any name already on disk. DeleteTempFile clears
 * script and subtitle copies from that folder. The saved text is each line followed by "\r\n", in
 * UTF-8. Two counters on one folder, used from eight threads, must still produce 200 distinct
 * files, each holding the line its own writer saved.
 */
#include "converter/queue/scripts/ScriptFiles.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace converter;

namespace {

class ScriptNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
    }
    void touch(const QString& name, const QByteArray& content = "old")
    {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QTemporaryDir dir;
    QString folder;
};

TEST_F(ScriptNames, FirstScriptOfARunIsZeroAndTakenNamesAreSkipped)
{
    ScriptFiles files(folder);
    EXPECT_EQ(files.save({QStringLiteral("a")}), folder + QStringLiteral("~temp0.avs"));

    // A leftover "~temp7.avs" while the counter stands at 6: the next one is 8, and the
    // leftover keeps its content.
    touch(QStringLiteral("~temp7.avs"));
    // ~temp0.avs already exists from the first save, so after the reset the six saves take 1 to 6.
    // Number 7 is the leftover and is skipped, so the next save gets 8.
    files.resetCounter();
    for (int i = 0; i < 6; ++i)
        files.save({QStringLiteral("x")});
    EXPECT_EQ(files.lastNumber(), 6);
    EXPECT_EQ(files.save({QStringLiteral("b")}), folder + QStringLiteral("~temp8.avs"));
    QFile old(folder + QStringLiteral("~temp7.avs"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

TEST_F(ScriptNames, ConcurrentWritersNeverShareAName)
{
    // Two counters over one folder stand for two writers (a slot and the editing window).
    ScriptFiles a(folder), b(folder);
    std::mutex m;
    QStringList paths;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Odd threads use `a` and even threads use `b`; 8 threads × 25 saves gives 200 scripts.
        threads.emplace_back([&, t] {
            ScriptFiles& files = t % 2 ? a : b;
            for (int i = 0; i < 25; ++i) {
                const QString line = QStringLiteral("writer %1 script %2").arg(t).arg(i);
                const QString p = files.save({line});
                std::lock_guard lock(m);
                paths << p + QLatin1Char('|') + line;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    QSet<QString> names;
    for (const QString& entry : paths) {
        const QString p = entry.section(QLatin1Char('|'), 0, 0);
        ASSERT_FALSE(p.isEmpty());
        names.insert(p);
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Comparing content ties each path to the line its writer saved, so two writers sharing
        // one file would fail here.
        EXPECT_EQ(QString::fromUtf8(f.readAll()), entry.section(QLatin1Char('|'), 1) + QStringLiteral("\r\n"));
    }
    EXPECT_EQ(names.size(), 200);
}

TEST_F(ScriptNames, CleanUpKeepsIndexCaches)
{
    for (const char* name : {"~temp0.avs", "3.srt", "3.srt.style", "4.ssa", "4.ssa.style", "movie.mkv.ffindex"})
        touch(QString::fromLatin1(name));
    // A folder with a script-like name must survive the cleanup.
    ASSERT_TRUE(QDir().mkdir(folder + QStringLiteral("sub.avs")));
    EXPECT_TRUE(DeleteTempFile(folder));
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.sort();
    // Only the index cache and the folder remain; the .avs, .srt, .ssa and .style files are
    // deleted.
    EXPECT_EQ(left, (QStringList{QStringLiteral("movie.mkv.ffindex"), QStringLiteral("sub.avs")}));
}

TEST_F(ScriptNames, AMissingTempFolderIsMade)
{
    // The nested folders a/b do not exist yet and are created by the first save.
    ScriptFiles files(folder + QStringLiteral("a/b"));
    const QString p = files.save({QStringLiteral("x")});
    EXPECT_EQ(p, folder + QStringLiteral("a/b/~temp0.avs"));
    EXPECT_TRUE(QFile::exists(p));
}

}  // namespace
