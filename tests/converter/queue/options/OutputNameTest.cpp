/*
 * Checks how ChooseOutputFileName picks the output path for a TOutFileSet. It puts the name in the
 * context's output folder and tries the plain name first. It then adds _1, _2 and so on past files
 * on disk, and writes the choice back into OutputFileName. A confirmed overwrite keeps the
 * existing name but only marks it for replacement, and the task's own inputs are never taken. Each
 * test works in a fresh temporary folder that the fixture fills with small files.
 */
#include "converter/queue/options/OptionStrings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace converter;

namespace {

class OutputName : public ::testing::Test {
protected:
    // A temporary folder that could not be made stops the test before any file is written.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    void touch(const QString& name, const QByteArray& content = "x")
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read(const QString& name)
    {
        QFile f(path(name));
        // A missing file reads as an empty array, so a deleted output fails the comparison with
        // its old content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    OutputOptionContext context(bool overwrite) const
    {
        OutputOptionContext c;
        c.outputFolder = dir.path();  // no trailing slash: the chooser adds it
        c.overwriteConfirmed = overwrite;
        return c;
    }
    QTemporaryDir dir;
};

TEST_F(OutputName, AnExistingFileGetsTheNextFreeNumberStoredBack)
{
    touch("movie.mp4");
    touch("movie_1.mp4");
    TOutFileSet s;
    s.FileName = QStringLiteral("/elsewhere/movie.avi");
    s.OutputFileName = QStringLiteral("/old/folder/movie.mp4");
    // movie.mp4 and movie_1.mp4 both exist, so the first free number is 2; the old folder in
    // OutputFileName is dropped for the context's folder.
    EXPECT_EQ(ChooseOutputFileName(s, QStringLiteral(".mp4"), context(false)), path("movie_2.mp4"));
    EXPECT_EQ(s.OutputFileName, path("movie_2.mp4"));
    EXPECT_EQ(read("movie.mp4"), "x");  // nothing deleted

    // Adding the same file again later (the probe) still never deletes anything.
    TOutFileSet again;
    // Only a bare OutputFileName is set here, with no input name, and the result is still the next
    // free number.
    again.OutputFileName = QStringLiteral("movie.mp4");
    EXPECT_EQ(ChooseOutputFileName(again, QStringLiteral(".mp4"), context(false)), path("movie_2.mp4"));
    EXPECT_TRUE(QFile::exists(path("movie.mp4")));
}

// The old output stays whole until the new one is finished, which then replaces it.
TEST_F(OutputName, AConfirmedRunReplacesTheOldOutputOnlyOnceFinished)
{
    touch("movie.mp4");
    TOutFileSet s;
    s.FileName = QStringLiteral("/elsewhere/movie.avi");
    s.OutputFileName = QStringLiteral("movie.mp4");
    EXPECT_EQ(ChooseOutputFileName(s, QStringLiteral(".mp4"), context(true)), path("movie.mp4"));
    EXPECT_TRUE(s.ReplacesOldOutput);
    EXPECT_EQ(read("movie.mp4"), "x");
    // Without confirmation the same task moves on to movie_1.mp4 and the replace flag is cleared
    // again.
    EXPECT_EQ(ChooseOutputFileName(s, QStringLiteral(".mp4"), context(false)), path("movie_1.mp4"));
    EXPECT_FALSE(s.ReplacesOldOutput);
}

TEST_F(OutputName, TheInputIsNeverDeletedNorChosen)
{
    touch("movie.mp4", "source");
    TOutFileSet s;
    s.FileName = path("movie.mp4");
    s.OutputFileName = path("movie.mp4");
    // Even a confirmed overwrite skips a name equal to the task's own input.
    EXPECT_EQ(ChooseOutputFileName(s, QStringLiteral(".mp4"), context(true)), path("movie_1.mp4"));
    EXPECT_EQ(read("movie.mp4"), "source");

    // Also an input the task reads through a script or joins.
    touch("part2.mp4", "second");
    TOutFileSet m;
    m.FileName = QStringLiteral("/tmp/~temp3.avs");
    m.OutputFileName = QStringLiteral("part2.mp4");
    OutputOptionContext c = context(true);
    // moreInputs lists further files the task reads; a name among them is passed over just as the
    // main input is.
    c.moreInputs << path("part2.mp4");
    EXPECT_EQ(ChooseOutputFileName(m, QStringLiteral(".mp4"), c), path("part2_1.mp4"));
    EXPECT_EQ(read("part2.mp4"), "second");
}

TEST_F(OutputName, NoNameYetGivesTheTempName)
{
    TOutFileSet s;
    // With no output name at all the chooser falls back to ~temp plus the extension.
    EXPECT_EQ(ChooseOutputFileName(s, QStringLiteral(".mkv"), context(false)), path("~temp.mkv"));
    EXPECT_EQ(s.OutputFileName, path("~temp.mkv"));
}

TEST_F(OutputName, ANewExtensionIsTriedBeforeNumbers)
{
    // The old output has another extension: base + the profile's extension comes first.
    touch("clip.avi");
    TOutFileSet s;
    s.FileName = QStringLiteral("/in/clip.mov");
    s.OutputFileName = QStringLiteral("clip.avi");
    // clip.avi exists but clip.mp4 is free, so no number is added.
    EXPECT_EQ(ChooseOutputFileName(s, QStringLiteral(".mp4"), context(false)), path("clip.mp4"));
}

}  // namespace
