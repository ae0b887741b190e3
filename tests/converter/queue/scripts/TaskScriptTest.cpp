/*
 * Tests the AviSynth script text built for a conversion task, and the task fields that the build
 * changes. A shared fixture fills TaskScriptSettings and a 720x576, 25 fps, stereo TOutFileSet.
 * Each test edits that task, calls BuildTaskScript through build(), and compares the lines with
 * golden text or looks for single lines in them. FinishedFrameSubtitles is checked for which
 * subtitle source is left to draw on the finished frame, AddSubTitle_AVSfile for the file it
 * writes, and IsAVSFile for which tasks go through a script at all. The style-file hook records
 * every mode it receives, so tests can count those calls.
 */
#include "converter/queue/scripts/ScriptText.h"
#include "ProgramFolder.h"
#include "converter/queue/scripts/TaskScript.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace converter;

namespace {

// The script's closing line, which ends the try block: on any error the script returns a black
// clip with this fixed subtitle, flipped vertically. golden() inserts it for {CATCH}, and the
// written file must end with it.
const QString kCatch = QStringLiteral(
    "}Catch(err_msg){Blackness.Subtitle(\"该视频文件存在信息错误！请务必与我们联系解决。\",text_color=$FF0000,size=23, x=5, y=280).FlipVertical()}");

// Every test starts from the same settings and 720x576 stereo task and changes only what it
// checks; gtest makes a new fixture for each test, so no edit carries over.
class TaskScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the temporary folder could not be made, dir.path() is meaningless, so the test stops
        // here.
        ASSERT_TRUE(dir.isValid());
        // The trailing slash matters: the hook and the golden text join file names straight onto
        // temp, as in temp + "1.srt" and "{T}movie.mkv.ffindex".
        temp = dir.path() + QStringLiteral("/Temp/");  // made by the writer
        settings.programFolder = kProgram;
        settings.tempFolder = temp;
        settings.avsMemoryMax = 32;
        // Records each requested mode and always names the same file, temp + "1.srt", so
        // SubtitleLinesByExtension can check both the path handed back and how often a styled copy
        // was asked for.
        settings.setStyleFile = [this](const TOutFileSet&, int mode) {
            styleModes.push_back(mode);
            return temp + QStringLiteral("1.srt");
        };
        // The golden text quotes this path as files and derives ffindexfile from its file name,
        // movie.mkv.ffindex, inside the temp folder.
        task.FileName = QStringLiteral("/media/film/movie.mkv");
        task.IFP_VideoWidth = 720;
        task.IFP_VideoHeight = 576;
        task.IFP_VideoFrameRate = 25;
        task.IFP_InputChannels = 2;
        task.IFP_DisplayAspectRatio = QStringLiteral("1.778");
        task.ProfileStr = QStringLiteral("C||k||T||mp4||0&MP4@640*480&mpeg4&&1000&44100&mp3&2&128+&&&&&&&");
    }

    // A failed build is reported together with its error text, but the test goes on with whatever
    // lines came back.
    QStringList build()
    {
        QStringList lines;
        QString error;
        EXPECT_TRUE(BuildTaskScript(task, settings, lines, error)) << error.toStdString();
        return lines;
    }

    // Golden text with {P} for the program folder and {T} for the temp folder.
    QStringList golden(const char* text)
    {
        QString g = QString::fromUtf8(text);
        g.replace(QStringLiteral("{P}"), kProgram).replace(QStringLiteral("{T}"), temp);
        g.replace(QStringLiteral("{CATCH}"), kCatch);
        // One entry per script line; a raw literal that began or ended with a newline would add an
        // empty entry and break the comparison.
        return g.split(QLatin1Char('\n'));
    }

    // QTemporaryDir removes its folder when the fixture is destroyed, so each script file written
    // under temp goes with it.
    QTemporaryDir dir;
    QString temp;
    TaskScriptSettings settings;
    TOutFileSet task;
    // Modes passed to settings.setStyleFile, in call order.
    std::vector<int> styleModes;
};

// Six channels take the DirectShow path with the MiltChannels down-mix, and fall back to ffms2
// when the clip has no picture (Height or Width 0). The enabled subtitle file adds no line to the
// script.
TEST_F(TaskScript, SurroundMatroskaWithSubtitlesDirectShowFirst)
{
    // With 6 input channels the script defines MiltChannels and applies it only when
    // AudioChannels(clip) is 6; other counts keep the DirectShow sound.
    task.IFP_InputChannels = 6;
    task.SubtitleEnabled = true;
    task.SubtitleFile = QStringLiteral("/media/film/movie.ass");
    EXPECT_EQ(build(), golden(R"(try{SetMemoryMax(32)
SetWorkingDir("{P}Plugins/")
import("DPF.pat")
function MiltChannels(clip A)
{FL=GetChannel(A, 1)
FR=GetChannel(A, 2)
C=GetChannel(A, 3)
LFE = GetChannel(A, 4)
SL = GetChannel(A, 5)
SR = GetChannel(A, 6)
l_sl = MixAudio(FL, SL, 0.2929, 0.2929)
c_lfe = MixAudio(LFE, C, 0.2071, 0.2071)
r_sr = MixAudio(FR, SR, 0.2929, 0.2929)
l = MixAudio(l_sl, c_lfe, 1.0, 1.0)
r = MixAudio(r_sr, c_lfe, 1.0, 1.0)
return mergechannels(L,R)}
files = "/media/film/movie.mkv"
ffindexfile = "{T}movie.mkv.ffindex"
clip=DirectShowSource(files,fps=25.000,convertfps=true,timeout = 30000)
clip=(AudioChannels(clip)<>6)? clip:Eval("""
A=DirectShowSource(files,fps=25.000,convertfps=true,Video=false,timeout = 30000)
A=MiltChannels(A)
return AudioDub(clip, A)
""")
clip=(Height(clip)>0&&Width(clip)>0)? clip:Eval("""
LoadPlugin("{P}Plugins/ffms2.dll")
FFIndex(files,cachefile =ffindexfile)
A = FFAudioSource(files,cachefile =ffindexfile,track=-1)
A=MiltChannels(A)
V = FFVideoSource(files,cachefile =ffindexfile)
clip=AudioDub(V, A)
return (IsYV12(clip)&&(((Width(clip)%4)!=0)||((Height(clip)%4)!=0)))?clip.crop(0,0,Width(clip)-(Width(clip)%4),Height(clip)):clip
""")
clip =(IsYV12(clip)&&(((Width(clip)%4)!=0)||((Height(clip)%4)!=0)))?clip.crop(0,0,Width(clip)-(Width(clip)%4),Height(clip)):clip
return clip
{CATCH})"));
    // This build leaves DARChanged unset on the task.
    EXPECT_FALSE(task.DARChanged);
}

// A track index of -2 loads only the video through ffms2, yet the down-mix function is still
// defined because the source has 6 channels.
TEST_F(TaskScript, AudioDisabledIsFfms2OnlyButKeepsTheDownMixFunction)
{
    task.IFP_InputChannels = 6;
    task.IFP_AudioTrackIndex = -2;
    const QStringList lines = build();
    // Index 16 is the first line after try, SetWorkingDir, import and the 13 lines of MiltChannels
    // (indexes 3 to 15), so only the source part is compared.
    EXPECT_EQ(lines.mid(16), golden(R"(files = "/media/film/movie.mkv"
ffindexfile = "{T}movie.mkv.ffindex"
LoadPlugin("{P}Plugins/ffms2.dll")
FFIndex(files,cachefile =ffindexfile)
V = FFVideoSource(files,cachefile =ffindexfile)
clip=V
clip = (IsYV12(clip)&&(((Width(clip)%4)!=0)||((Height(clip)%4)!=0)))?clip.crop(0,0,Width(clip)-(Width(clip)%4),Height(clip)):clip
clip =(IsYV12(clip)&&(((Width(clip)%4)!=0)||((Height(clip)%4)!=0)))?clip.crop(0,0,Width(clip)-(Width(clip)%4),Height(clip)):clip
return clip
{CATCH})"));
    EXPECT_EQ(lines.at(3), QStringLiteral("function MiltChannels(clip A)"));
}

// An explicit stereo track goes straight to ffms2 with track=2, and the down-mix is never defined.
TEST_F(TaskScript, ChosenStereoStream)
{
    task.IFP_AudioTrackIndex = 2;
    const QStringList lines = build();
    EXPECT_EQ(lines.mid(0, 10), golden(R"(try{SetMemoryMax(32)
SetWorkingDir("{P}Plugins/")
import("DPF.pat")
files = "/media/film/movie.mkv"
ffindexfile = "{T}movie.mkv.ffindex"
LoadPlugin("{P}Plugins/ffms2.dll")
FFIndex(files,cachefile =ffindexfile)
A = FFAudioSource(files,cachefile =ffindexfile,track=2)
V = FFVideoSource(files,cachefile =ffindexfile)
clip=AudioDub(V, A))"));
    EXPECT_FALSE(lines.join(u'\n').contains(QLatin1String("MiltChannels")));
}

// The script crops; the bars that keep the shape come after the colour, in the conversion.
TEST_F(TaskScript, CropRoundedToEvenWithoutBars)
{
    task.IFP_AudioTrackIndex = 1;
    task.chkCropChecked = true;
    task.chkCropAddBarChecked = true;
    task.edtCropTopText = QStringLiteral("3");
    task.edtCropLeftText = QStringLiteral("5");
    task.edtCropRightText = QStringLiteral("4");
    task.edtCropBottomText = QStringLiteral("2");
    // Here the odd edges become even: left 5 turns into 6 and top 3 into 4, while right 4 and
    // bottom 2 stay. The kept size is 720-6-4 = 710 by 576-4-2 = 570.
    const QStringList lines = build();
    const qsizetype at = lines.indexOf(QStringLiteral("clip=clip.crop(6,4,710,570)"));
    ASSERT_GE(at, 0) << lines.join(u'\n').toStdString();
    // chkCropAddBarChecked is set, yet the script writes no AddBorders.
    EXPECT_FALSE(lines.join(u'\n').contains(QLatin1String("AddBorders")));
}

// The automatic bars are the conversion's too: the script leaves the picture and its ratio.
TEST_F(TaskScript, AutomaticBarsAreNotTheScripts)
{
    task.IFP_AudioTrackIndex = 1;
    task.IFP_VideoWidth = 1280;
    task.IFP_VideoHeight = 720;
    // Mode 1 on a 1280x720 source asks for bars. The script writes neither AddBorders nor
    // DisplayRatio and leaves hasAutoPadBlackBar false, even with a subtitle file enabled.
    task.AutoPadBlackBarOrCropLeftRight = 1;
    task.SubtitleEnabled = true;
    task.SubtitleFile = QStringLiteral("/media/film/movie.SRT");  // any letter case
    const QStringList lines = build();
    const QString text = lines.join(u'\n');
    EXPECT_FALSE(text.contains(QLatin1String("AddBorders"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("DisplayRatio"))) << text.toStdString();
    EXPECT_FALSE(task.hasAutoPadBlackBar);
}

TEST_F(TaskScript, CropLeftAndRight)
{
    task.IFP_AudioTrackIndex = 1;
    task.IFP_VideoWidth = 1920;
    task.IFP_VideoHeight = 800;
    // Mode 2 crops the sides instead. 1920x800 loses 426 columns on each side, leaving 1920-852 =
    // 1068 columns, about 1.335 times the 800 rows. The clip is then marked with the source's
    // 1.778 ratio.
    task.AutoPadBlackBarOrCropLeftRight = 2;
    const QStringList lines = build();
    const qsizetype at = lines.indexOf(QStringLiteral("clip=clip.Crop(426,0,1068,800)"));
    ASSERT_GE(at, 0) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.at(at + 1), QStringLiteral("clip=clip.DisplayRatio(1.778)"));
    // The task records the side crop and the ratio the conversion uses afterwards, 1.333.
    EXPECT_TRUE(task.hasAutoCropLeftRight);
    EXPECT_EQ(task.ChangeToDisplayAspectRatio, QStringLiteral("1.333"));
}

// No subtitle is burnt in by the script: all are drawn on the finished frame, text from their
// styled copy (.srt, .ssa) or as they are (.ass, .vtt), pictures (.sub/.idx) as they are.
TEST_F(TaskScript, SubtitleLinesByExtension)
{
    task.IFP_AudioTrackIndex = 1;
    task.SubtitleEnabled = true;
    // Each case names a subtitle file, the line expected in the script and the source
    // FinishedFrameSubtitles must return. An empty line means no Sub( call may appear; an empty
    // document means nothing is drawn.
    struct Case {
        QString file;
        QString line;       // the script's line, "" none
        QString document;   // drawn on the frame, "" none
    };
    // .sub, .idx, .ass and .vtt come back unchanged whatever their letter case, .ssa is replaced
    // by the styled copy from setStyleFile, and .txt yields nothing.
    const Case cases[] = {
        {QStringLiteral("/subs.sub/film.SUB"), {}, QStringLiteral("/subs.sub/film.SUB")},
        {QStringLiteral("/subs/film.idx"), {}, QStringLiteral("/subs/film.idx")},
        {QStringLiteral("/subs/film.Ass"), {}, QStringLiteral("/subs/film.Ass")},
        {QStringLiteral("/subs/film.ssa"), {}, temp + QStringLiteral("1.srt")},
        {QStringLiteral("/subs/film.vtt"), {}, QStringLiteral("/subs/film.vtt")},
        {QStringLiteral("/subs/film.txt"), {}, {}},
    };
    // The task keeps SubtitleEnabled across the loop; only the file changes from case to case.
    for (const Case& c : cases) {
        task.SubtitleFile = c.file;
        const QStringList lines = build();
        const QString text = lines.join(u'\n');
        if (c.line.isEmpty())
            EXPECT_FALSE(text.contains(QLatin1String("Sub("))) << c.file.toStdString();
        else
            EXPECT_TRUE(lines.contains(c.line)) << c.file.toStdString() << "\n" << text.toStdString();
        // Checked against the same task the build just used, so any change the build made to the
        // task is part of what is compared.
        EXPECT_EQ(FinishedFrameSubtitles(task, settings), c.document) << c.file.toStdString();
    }
    // Over all six cases, with a build and a FinishedFrameSubtitles call each, the style hook ran
    // only once, with mode 1. That matches the single case (.ssa) whose expected document is temp
    // + "1.srt".
    EXPECT_EQ(styleModes, std::vector<int>{1});
}

// A Matroska source's own subtitles are drawn unless hidden or a subtitle file takes their
// place.
TEST_F(TaskScript, MatroskaOwnSubtitlesDrawnUnlessHidden)
{
    // With one own subtitle stream, the source file itself is returned. Hiding, an enabled
    // subtitle file and a " -map 0" option each change that; the steps below check them one at a
    // time, restoring the previous one first.
    task.IFP_IsMKVVideo = true;
    task.AVSFile.SubTitleCount = 1;
    EXPECT_EQ(FinishedFrameSubtitles(task, settings), task.FileName);
    settings.hideOwnSubtitles = true;
    EXPECT_EQ(FinishedFrameSubtitles(task, settings), "");
    settings.hideOwnSubtitles = false;
    task.SubtitleEnabled = true;
    task.SubtitleFile = QStringLiteral("/subs/film.ass");
    EXPECT_EQ(FinishedFrameSubtitles(task, settings), "/subs/film.ass");
    task.SubtitleEnabled = false;
    task.MyExtOptions = QStringLiteral(" -map 0");   // streams of the user's choice
    EXPECT_EQ(FinishedFrameSubtitles(task, settings), "");
}

// A DVD title's chosen subtitle stream is drawn on the finished picture, named by the title's
// input text (its reader hands the pictures over); a subtitle file takes its place.
TEST_F(TaskScript, DvdTitlesOwnSubtitleDrawnWhenChosen)
{
    // The title's input text carries SubtitleID=32. While it is nonzero and no subtitle file is
    // enabled, that whole text is the source that gets drawn.
    task.FileName = QStringLiteral("opendvd:/discs/film|Title=1,FromChapter=1,ToChapter=2,AudioID=128,SubtitleID=32,"
                                   "AudioChannels=2,Deinterlace=1,DisableVideo=0");
    EXPECT_EQ(FinishedFrameSubtitles(task, settings), task.FileName);
    task.SubtitleEnabled = true;
    task.SubtitleFile = QStringLiteral("/subs/film.ass");
    EXPECT_EQ(FinishedFrameSubtitles(task, settings), "/subs/film.ass");
    task.SubtitleEnabled = false;
    // SubtitleID=0 chooses no stream, so nothing is returned.
    task.FileName.replace(QStringLiteral("SubtitleID=32"), QStringLiteral("SubtitleID=0"));
    EXPECT_EQ(FinishedFrameSubtitles(task, settings), "");
}

TEST_F(TaskScript, TrimHandsTheCutToTheScript)
{
    task.IFP_AudioTrackIndex = 1;
    task.chkCutClipChecked = true;
    task.trcPreviewSelStart = 1500000;  // frame 37.5 rounds to the even 38
    // 10000000 is 10 s, frame 250 at 25 fps, so the trim keeps 250-38 = 212 frames, written as a
    // negative frame count.
    task.trcPreviewSelEnd = 10000000;
    const QStringList lines = build();
    EXPECT_TRUE(lines.contains(QStringLiteral("clip=Trim(clip,38,-212)"))) << lines.join(u'\n').toStdString();
    // Once the script holds the cut, the build clears the task's own cut flag and sets
    // AVSFile.Cliped.
    EXPECT_FALSE(task.chkCutClipChecked);
    EXPECT_TRUE(task.AVSFile.Cliped);
}

TEST_F(TaskScript, TextsThatWouldChangeTheScriptAreRefused)
{
    // A quote, a line break, a carriage return and a triple quote could each end the quoted name
    // or start a new script line, so every one of these names must make the build fail.
    const QString bad[] = {
        QStringLiteral("/media/a\"b.mkv"),
        QStringLiteral("/media/a\nclip=Blackness().mkv"),
        QStringLiteral("/media/a\r.mkv"),
        QStringLiteral("/media/x\"\"\")\nfoo.mkv"),
    };
    for (const QString& name : bad) {
        // Each name gets a fresh task with a cut set up. A build that went through would clear
        // chkCutClipChecked, as TrimHandsTheCutToTheScript shows.
        TOutFileSet t;
        t.FileName = name;
        t.chkCutClipChecked = true;
        t.trcPreviewSelEnd = 1000000;
        t.IFP_VideoFrameRate = 25;
        QStringList lines;
        QString error;
        EXPECT_FALSE(BuildTaskScript(t, settings, lines, error)) << name.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(t.chkCutClipChecked);  // nothing of the task changed
    }

    // The program folder is written into SetWorkingDir and LoadPlugin, so a quote there is refused
    // too.
    settings.programFolder = QStringLiteral("/opt/q\"uorvid/");
    QStringList lines;
    QString error;
    EXPECT_FALSE(BuildTaskScript(task, settings, lines, error));

    // The folder is restored so that only the subtitle name differs in the last build.
    settings.programFolder = kProgram;
    // No subtitle is named in the script: any name is safe there.
    task.SubtitleEnabled = true;
    task.SubtitleFile = QStringLiteral("/subs/a\")\nclip=Blackness(\".sub");
    EXPECT_TRUE(BuildTaskScript(task, settings, lines, error));
    // None of the subtitle name reaches the script text, not even with a quote and a line break in
    // it.
    EXPECT_FALSE(lines.join(u'\n').contains(QLatin1String("/subs/a")));
}

// A ratio text that does not parse as a number is left out of the script, while the crop is still
// written.
TEST_F(TaskScript, ARatioTextThatIsNotANumberIsLeftOut)
{
    task.IFP_AudioTrackIndex = 1;
    task.IFP_VideoWidth = 1920;
    task.IFP_VideoHeight = 800;
    task.AutoPadBlackBarOrCropLeftRight = 2;
    task.IFP_DisplayAspectRatio = QStringLiteral("1.778)\nclip=Blackness(");
    const QString text = build().join(u'\n');
    EXPECT_FALSE(text.contains(QLatin1String("Blackness(\n")));
    EXPECT_FALSE(text.contains(QLatin1String("1.778)")));
    EXPECT_TRUE(text.contains(QLatin1String("clip=clip.Crop(426,0,1068,800)")));
}

TEST_F(TaskScript, RightCropTextMustBeANumber)
{
    task.chkCropChecked = true;
    task.edtCropRightText = QStringLiteral("abc");
    task.edtCropLeftText = QStringLiteral("abc");  // left and top count as 0
    QStringList lines;
    QString error;
    // The right edge must parse, so "abc" there makes the build fail. With right set to 4 and left
    // and top counted as 0, the crop is 720-0-4 = 716 columns wide at the full 576 rows.
    EXPECT_FALSE(BuildTaskScript(task, settings, lines, error));
    task.edtCropRightText = QStringLiteral("4");
    EXPECT_TRUE(BuildTaskScript(task, settings, lines, error));
    EXPECT_TRUE(lines.contains(QStringLiteral("clip=clip.crop(0,0,716,576)")));
}

TEST_F(TaskScript, WrittenScriptFileAndTaskState)
{
    // The first file this ScriptFiles hands out in the temp folder is ~temp0.avs.
    ScriptFiles files(temp);
    TMyRec rec;
    rec.ImageIndex = TaskKind::MediaFile;
    rec.OutFileSet = std::make_unique<TOutFileSet>();
    rec.OutFileSet->FileName = QStringLiteral("/media/a.mkv");
    rec.OutFileSet->IFP_AudioTrackIndex = 1;
    const ScriptResult r = AddSubTitle_AVSfile(rec, files, settings);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.path, temp + QStringLiteral("~temp0.avs"));
    // toAVSFile marks the task as one that is read through its script.
    EXPECT_TRUE(rec.OutFileSet->toAVSFile);
    QFile f(r.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("try{SetMemoryMax(32)\r\nSetWorkingDir(")) << bytes.left(40).toStdString();
    EXPECT_TRUE(bytes.endsWith(kCatch.toUtf8() + "\r\n"));
    // Every "\n" in the file is part of a "\r\n", so only CRLF line ends are written.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
}

// In this table, an external decoder, a plain or Matroska source whose 6 channels the profile
// mixes down, Matroska's own subtitles unless hidden, an MTS with a subtitle file, a trimmed AVI
// and WMV9 advanced each need a script. Trimmed clips, -newaudio, a " -map 0" option, kept
// channels and a sound-only source do not.
TEST(IsAVSFile, WhichTasksGoThroughAScript)
{
    struct Case {
        const char* name;
        std::function<void(TMyRec&, TOutFileSet&)> edit;
        bool hide;
        bool expected;
    };
    // The two profiles differ only in one field, 2 against 0; "mkv surround kept" uses the 0 and
    // needs no script.
    const QString surround6 = QStringLiteral("C||k||T||mp4||0&MP4@&mpeg4&&1000&44100&mp3&2&128+");
    const QString keepChannels = QStringLiteral("C||k||T||mp4||0&MP4@&mpeg4&&1000&44100&mp3&0&128+");
    const Case cases[] = {
        {"plain file", [](TMyRec&, TOutFileSet&) {}, false, false},
        {"trimmed clips", [](TMyRec& r, TOutFileSet& s) { r.ImageIndex = TaskKind::TrimmedClips; s.SubtitleEnabled = true; }, false, false},
        {"newaudio", [](TMyRec&, TOutFileSet& s) { s.MyExtOptions = QStringLiteral("-newaudio"); s.chbUseExternaDecoderChecked = true; }, false, false},
        {"external decoder", [](TMyRec&, TOutFileSet& s) { s.chbUseExternaDecoderChecked = true; }, false, true},
        {"mts without subtitles", [&](TMyRec&, TOutFileSet& s) { s.IFP_IsMTSVideo = true; s.IFP_InputChannels = 6; s.ProfileStr = surround6; }, false, false},
        {"mts with subtitles", [](TMyRec&, TOutFileSet& s) { s.IFP_IsMTSVideo = true; s.SubtitleEnabled = true; }, false, true},
        {"mkv surround", [&](TMyRec&, TOutFileSet& s) { s.IFP_IsMKVVideo = true; s.IFP_InputChannels = 6; s.ProfileStr = surround6; }, false, true},
        {"mkv surround kept", [&](TMyRec&, TOutFileSet& s) { s.IFP_IsMKVVideo = true; s.IFP_InputChannels = 6; s.ProfileStr = keepChannels; }, false, false},
        {"mkv own subtitles", [](TMyRec&, TOutFileSet& s) { s.IFP_IsMKVVideo = true; s.AVSFile.SubTitleCount = 1; }, false, true},
        {"mkv own subtitles hidden", [](TMyRec&, TOutFileSet& s) { s.IFP_IsMKVVideo = true; s.AVSFile.SubTitleCount = 1; }, true, false},
        {"surround mapped through", [&](TMyRec&, TOutFileSet& s) { s.IFP_InputChannels = 6; s.ProfileStr = surround6; s.MyExtOptions = QStringLiteral(" -map 0"); }, false, false},
        {"surround", [&](TMyRec&, TOutFileSet& s) { s.IFP_InputChannels = 6; s.ProfileStr = surround6; }, false, true},
        {"avi trimmed", [](TMyRec&, TOutFileSet& s) { s.IFP_IsAVIVideo = true; s.chkCutClipChecked = true; }, false, true},
        {"wmv9 advanced", [](TMyRec&, TOutFileSet& s) { s.IFP_IsAsfWVP2Video = true; }, false, true},
        {"sound only", [&](TMyRec&, TOutFileSet& s) { s.IFP_FirstVideoStreamIndex = -1; s.SubtitleEnabled = true; s.IFP_InputChannels = 6; s.ProfileStr = surround6; }, false, false},
    };
    for (const Case& c : cases) {
        TMyRec rec;
        rec.ImageIndex = TaskKind::MediaFile;
        rec.OutFileSet = std::make_unique<TOutFileSet>();
        // Each case starts from a stereo media file, so a case reaches the surround rules only by
        // setting 6 channels itself.
        rec.OutFileSet->IFP_InputChannels = 2;
        c.edit(rec, *rec.OutFileSet);
        // The case's hide flag is IsAVSFile's second argument; only "mkv own subtitles hidden"
        // sets it.
        EXPECT_EQ(IsAVSFile(rec, c.hide), c.expected) << c.name;
    }
}

}  // namespace
