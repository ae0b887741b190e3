// The preview's script: when one is written, how it differs from the conversion's (memory, no
// crop, no trim, subtitles from the dialog's box, the side crop's own arithmetic), numbering,
// and that the task itself is never written.

#include "converter/editing/PreviewScript.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace converter;
using namespace converter::editing;

namespace {

// Fixture with a 1920x1080, 25 fps stereo task and settings whose temp folder lies in a fresh
// temporary directory, so every script written lands there and goes away with the test.
class PreviewScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a valid temporary directory the temp folder would point nowhere, so the test
        // stops here.
        ASSERT_TRUE(dir.isValid());
        settings.programFolder = QStringLiteral("/opt/quorvid/");
        settings.tempFolder = dir.path() + QStringLiteral("/Temp/");
        settings.avsMemoryMax = 32;
        // The style hook logs each subtitle file it is handed and returns a temp-folder name,
        // 1.srt for mode 0 and 1.ssa otherwise, so a test can see which file the preview took its
        // subtitles from.
        settings.setStyleFile = [this](const TOutFileSet& t, int mode) {
            styled << t.SubtitleFile;
            return settings.tempFolder + (mode == 0 ? QStringLiteral("1.srt") : QStringLiteral("1.ssa"));
        };
        task.FileName = QStringLiteral("/media/film/movie.mp4");
        task.IFP_VideoWidth = 1920;
        task.IFP_VideoHeight = 1080;
        task.IFP_VideoFrameRate = 25;
        task.IFP_InputChannels = 2;
        task.IFP_AudioTrackIndex = 1;
        task.IFP_DisplayAspectRatio = QStringLiteral("1.778");
        task.ProfileStr = QStringLiteral("C||k||T||mp4||0&MP4@640*480&mpeg4&&1000&44100&mp3&2&128+&&&&&&&");
    }

    // Builds the preview script's lines and fails the current test with the error text when
    // building fails; the marks are copied out only when the caller passes somewhere to put them.
    QStringList build(const PreviewBoxes& b, PreviewScriptMarks* marks = nullptr)
    {
        QStringList lines;
        QString error;
        PreviewScriptMarks m;
        EXPECT_TRUE(BuildPreviewScript(task, b, settings, lines, m, error)) << error.toStdString();
        if (marks)
            *marks = m;
        return lines;
    }

    QTemporaryDir dir;
    TaskScriptSettings settings;
    TOutFileSet task;
    QStringList styled;
};

TEST_F(PreviewScript, WhenTheSourceGoesThroughAScript)
{
    // Each row sets one condition on a copy of the task, or in the dialog's boxes, and gives the
    // expected answer. A script is needed for an external decoder from the box or the task, for
    // auto pad, and for an asf source without the Matroska flag. Subtitles in any form, a plain
    // file and a Matroska source need none.
    struct Row {
        const char* what;
        bool mkv, asf, taskExternal;
        int ownSubs;
        bool hide;
        const char* ext;
        PreviewBoxes boxes;
        bool script;
    };
    const PreviewBoxes none;
    PreviewBoxes external = none;
    external.externalDecoder = true;
    PreviewBoxes pad = none;
    pad.autoPadOrCrop = 1;
    PreviewBoxes sub = none;
    sub.subtitleGroup = true;
    sub.subtitleFile = QStringLiteral("/s.srt");
    PreviewBoxes pictureSub = sub;
    pictureSub.subtitleFile = QStringLiteral("/s.idx");
    PreviewBoxes groupNoFile = none;
    groupNoFile.subtitleGroup = true;
    const Row rows[] = {
        {"plain file", false, false, false, 0, false, "", none, false},
        {"external decoder box", false, false, false, 0, false, "", external, true},
        {"task's external decoder", false, false, true, 0, false, "", none, true},
        {"auto pad", false, false, false, 0, false, "", pad, true},
        {"text subtitle: drawn on the picture", false, false, false, 0, false, "", sub, false},
        {"picture subtitle: drawn on the picture", false, false, false, 0, false, "", pictureSub, false},
        {"group without a file", false, false, false, 0, false, "", groupNoFile, false},
        {"asf", false, true, false, 0, false, "", none, true},
        {"mkv own subtitles: drawn on the picture", true, false, false, 1, false, "", none, false},
        {"mkv own subtitles hidden", true, false, false, 1, true, "", none, false},
        {"mkv own subtitles with extra options", true, false, false, 1, false, " -map 0", none, false},
        {"mkv asf flag plays no part", true, true, false, 0, false, "", none, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh copy per row keeps one row's flags out of the next and leaves the fixture's task
        // untouched.
        const std::unique_ptr<TOutFileSet> copy = task.clone();
        TOutFileSet& t = *copy;
        t.IFP_IsMKVVideo = r.mkv;
        t.IFP_IsAsfWVP2Video = r.asf;
        t.chbUseExternaDecoderChecked = r.taskExternal;
        t.AVSFile.SubTitleCount = r.ownSubs;
        t.MyExtOptions = QString::fromUtf8(r.ext);
        t.chkCutClipChecked = true;   // trimming plays no part
        EXPECT_EQ(NeedsPreviewScript(t, r.boxes, r.hide), r.script);
    }
}

TEST_F(PreviewScript, DiffersFromTheConversionsScript)
{
    // Crop, trim and a stored subtitle are set on the task, and different boxes in the dialog, so
    // each difference between the two scripts shows in the text.
    task.chkCropChecked = true;
    task.edtCropTopText = QStringLiteral("10");
    task.chkCutClipChecked = true;
    task.trcPreviewSelStart = 1000000;
    task.trcPreviewSelEnd = 2000000;
    task.SubtitleEnabled = true;
    task.SubtitleFile = QStringLiteral("/stored/old.ass");
    PreviewBoxes b;
    b.subtitleGroup = true;
    b.subtitleFile = QStringLiteral("/typed/new.srt");
    b.crop = true;
    b.autoPadOrCrop = 2;
    const QStringList lines = build(b);
    const QString text = lines.join(QLatin1Char('\n'));
    // The memory line reads 128 although the settings hold 32.
    EXPECT_EQ(lines.front(), "try{SetMemoryMax(128)");
    EXPECT_FALSE(text.contains("clip=clip.crop(", Qt::CaseInsensitive)) << text.toStdString();   // the hook shows it
    EXPECT_FALSE(text.contains("Trim("));
    // A text subtitle is drawn on the shown picture, from the box's file, not the stored one.
    EXPECT_FALSE(text.contains("TextSub("));
    // A text subtitle from the box goes through the style hook, which returns the temp folder's
    // 1.srt for mode 0; the hook's log holds only the typed path.
    EXPECT_EQ(PreviewSubtitleDocument(task, b, false, settings), settings.tempFolder + "1.srt");
    EXPECT_EQ(styled, QStringList{"/typed/new.srt"});
    EXPECT_FALSE(text.contains("DisplayRatio"));
    EXPECT_EQ(task.SubtitleFile, "/stored/old.ass");
    // So is a picture subtitle.
    b.subtitleFile = QStringLiteral("/typed/new.idx");
    // A .idx file comes back under its own path, and no VobSub line is written.
    EXPECT_FALSE(build(b).join(QLatin1Char('\n')).contains("VobSub("));
    EXPECT_EQ(PreviewSubtitleDocument(task, b, false, settings), "/typed/new.idx");
    // A Matroska source's own subtitles, unless hidden.
    PreviewBoxes plain;
    task.IFP_IsMKVVideo = true;
    task.AVSFile.SubTitleCount = 1;
    // With no subtitle file in the boxes, a Matroska source with one subtitle of its own answers
    // with the source file itself; a true third argument hides them and gives an empty name.
    EXPECT_EQ(PreviewSubtitleDocument(task, plain, false, settings), task.FileName);
    EXPECT_EQ(PreviewSubtitleDocument(task, plain, true, settings), "");

    // Without the subtitle group nothing of the subtitle is written, stored file or not.
    b.subtitleGroup = false;
    // With the group unticked no VSFilter text appears, though the task still holds its stored
    // subtitle.
    EXPECT_FALSE(build(b).join('\n').contains("VSFilter"));
}

TEST_F(PreviewScript, SideCropAndBlackBarsOnlyWithoutCropping)
{
    // Each row sets the auto pad/crop mode and the crop box: only mode 2 without cropping writes
    // the side crop and the 1.333 display ratio, and ticking crop removes both.
    struct Row {
        int mode;
        bool crop;
        const char* line;        // expected line, "" none
        bool ratioAtEnd;
        bool pad, side;
    };
    // 1920x1080 to 640x480: side crop q = ((1920 - 1440) div 2) div 2 = 120 -> x 240, width 1440.
    const Row rows[] = {
        {2, false, "clip=clip.Crop(240,0,1440,1080)", true, false, true},
        {2, true, "", false, false, false},
        {0, false, "", false, false, false},
    };
    for (const Row& r : rows) {
        // The trace is the mode times ten plus the crop flag, so 20, 21 and 0 name the three rows.
        SCOPED_TRACE(r.mode * 10 + r.crop);
        PreviewBoxes b;
        b.autoPadOrCrop = r.mode;
        b.crop = r.crop;
        PreviewScriptMarks m;
        const QStringList lines = build(b, &m);
        if (*r.line)
            EXPECT_TRUE(lines.contains(QString::fromUtf8(r.line))) << lines.join('\n').toStdString();
        else
            EXPECT_FALSE(lines.join(QLatin1Char(10)).contains("clip=clip.Crop(")) << lines.join(QLatin1Char(10)).toStdString();
        EXPECT_EQ(lines.contains("clip=clip.DisplayRatio(1.333)"), r.ratioAtEnd);
        // The side-crop flag goes with the crop line, and this profile's 1920x1080 source never
        // gets black bars here.
        EXPECT_EQ(m.hasAutoCropLeftRight, r.side);
        EXPECT_EQ(m.hasAutoPadBlackBar, r.pad);
    }
    // An odd width stays odd: 1921 gives q 120 and width 1921 - 480.
    task.IFP_VideoWidth = 1921;
    PreviewBoxes b;
    b.autoPadOrCrop = 2;
    // ((1921 - 1440) div 2) div 2 is still 120, since 481 div 2 drops the odd pixel, so the left
    // cut stays 240 and the extra pixel stays in the width.
    EXPECT_TRUE(build(b).contains("clip=clip.Crop(240,0,1441,1080)"));

    // Black bars: a 720x400 source under a 4:3 profile gets 70 rows above and below, added by
    // the player after the colour, not by the script.
    task.IFP_VideoWidth = 720;
    task.IFP_VideoHeight = 400;
    task.ProfileStr = QStringLiteral("C||k||T||mp4||0&MP4@640*480&mpeg4&&1000&44100&mp3&2&128+&&&&&&&");
    b.autoPadOrCrop = 1;
    PreviewScriptMarks m;
    const QStringList lines = build(b, &m);
    EXPECT_FALSE(lines.join('\n').contains("AddBorders")) << lines.join('\n').toStdString();
    // A 4:3 picture 720 wide is 540 high: 540 - 400 = 140 rows, half above and half below.
    EXPECT_EQ(m.barRows, 70);
    EXPECT_TRUE(m.hasAutoPadBlackBar);
    EXPECT_EQ(m.changeToDisplayAspectRatio, "1.333");
    EXPECT_FALSE(task.hasAutoPadBlackBar);   // the task is left alone
    // Ticking crop drops the bars, so the same marks come back with barRows 0.
    b.crop = true;
    build(b, &m);
    EXPECT_EQ(m.barRows, 0);
}

TEST_F(PreviewScript, EachPreviewGetsTheNextFreeScriptName)
{
    // Script names are numbered in the temp folder, each call taking the next free number.
    ScriptFiles files(settings.tempFolder);
    PreviewBoxes b;
    // No box asks for a script, so the source file's own name comes back.
    EXPECT_EQ(GetPreviewFileName(task, b, false, files, settings).fileName, task.FileName);
    b.externalDecoder = true;
    const PreviewFile first = GetPreviewFileName(task, b, false, files, settings);
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_TRUE(first.script);
    // A written script is opened with the avs input option.
    EXPECT_EQ(first.inputOptions, "-f avs");
    EXPECT_TRUE(first.fileName.endsWith("/~temp0.avs"));
    const PreviewFile second = GetPreviewFileName(task, b, false, files, settings);
    EXPECT_TRUE(second.fileName.endsWith("/~temp1.avs"));
    // The first script is still on disk after the second is written, so numbering moves on rather
    // than reusing a name.
    EXPECT_TRUE(QFile::exists(first.fileName));
    // Writing a preview script leaves the task's own script flag off.
    EXPECT_FALSE(task.toAVSFile);

    // A path a script cannot hold is refused with a message, nothing written.
    task.FileName = QStringLiteral("/media/a\"b.mp4");
    // A double quote in the source path is refused, and the error names the file.
    const PreviewFile refused = GetPreviewFileName(task, b, false, files, settings);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error.contains("a\"b.mp4"));
}

}  // namespace
