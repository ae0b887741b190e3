// The merge and trim-merge scripts' lines, the merged facts and the down-mix functions.
#include "converter/queue/scripts/MergeScript.h"
#include "ProgramFolder.h"
#include "converter/queue/scripts/ScriptText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace converter;

namespace {

// Fixture: a 640x352, 25 fps item whose profile names no size, scripts written for kProgram, and
// cache files named under a Temp folder whose path ends in a slash.
class MergeScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings.programFolder = kProgram;
        settings.tempFolder = dir.path() + QStringLiteral("/Temp/");
        settings.avsMemoryMax = 32;
        item.ProfileStr = QStringLiteral("C||k||T||mp4||0&MP4@&mpeg4&&1000&44100&aac&2&128+&&&&&&&");
        item.IFP_VideoWidth = 640;
        item.IFP_VideoHeight = 352;
        item.IFP_VideoFrameRate = 25;
        item.IFP_AudioSampleRate = 48000;
        item.IFP_DisplayAspectRatio = QStringLiteral("1.778");
    }

    // Sets only the facts the script reads; track -1 leaves the audio track unnamed.
    static void fill(TOutFileSet& s, const QString& file, int w, int h, int ch, int track = -1)
    {
        s.FileName = file;
        s.IFP_VideoWidth = w;
        s.IFP_VideoHeight = h;
        s.IFP_VideoFrameRate = 25;
        s.IFP_InputChannels = static_cast<uint8_t>(ch);
        s.IFP_AudioTrackIndex = track;
    }

    // Each input lives in its own unique_ptr, so references already handed out stay valid when
    // `kept` grows.
    const TOutFileSet& input(const QString& file, int w, int h, int ch, int track = -1)
    {
        kept.push_back(std::make_unique<TOutFileSet>());
        fill(*kept.back(), file, w, h, ch, track);
        return *kept.back();
    }

    QStringList build(const std::vector<const TOutFileSet*>& inputs)
    {
        QStringList lines;
        QString error;
        // EXPECT rather than ASSERT, so a failure prints the error text and the lines are still
        // returned.
        EXPECT_TRUE(BuildMergeScript(item, inputs, settings, lines, error)) << error.toStdString();
        return lines;
    }

    QTemporaryDir dir;
    TaskScriptSettings settings;
    TOutFileSet item;
    std::vector<std::unique_ptr<TOutFileSet>> kept;
};

TEST_F(MergeScript, HeaderSectionsAndJoin)
{
    const TOutFileSet& a = input("/m/a.mkv", 1280, 720, 2);
    const TOutFileSet& b = input("/m/b.avi", 640, 352, 6, 2);
    const QStringList l = build({&a, &b});
    const QString T = settings.tempFolder;
    // Header order: the memory cap from avsMemoryMax inside "try{", then DAR, frame rate, size and
    // sample rate from the item, then the plugin folder, the import and ffms2.
    const QStringList head{"try{SetMemoryMax(32)", "DAR = 1.778", "OutPutFPS = 25.000", "OutPutWidth = 640",
                           "OutPutHeight = 352", "OutPutASR = 48000", "SetWorkingDir(\"/opt/quorvid/Plugins/\")",
                           "import(\"DPF.pat\")", "LoadPlugin(\"/opt/quorvid/Plugins/ffms2.dll\")"};
    EXPECT_EQ(l.mid(0, head.size()), head);
    // Input 1, stereo, DirectShow first; input 2, six channels on its own stream: ffms2 only,
    // its numbered function called.
    EXPECT_TRUE(l.contains("clip1=DirectShowSource(\"/m/a.mkv\",fps=25.000,convertfps=true,timeout = 30000)"));
    EXPECT_TRUE(l.contains("clip1=(Height(clip1)>0&&Width(clip1)>0)? "
                           "clip1.lanczosresize(OutPutWidth,OutPutHeight).ResampleAudio(OutPutASR):Eval(\"\"\""));
    EXPECT_TRUE(l.contains("function MiltChannels2(clip A)"));
    // The ffms2 cache name is the temp folder, then the file name, then ".ffindex".
    EXPECT_TRUE(l.contains("A = FFAudioSource(\"/m/b.avi\",cachefile =\"" + T +
                           "b.avi.ffindex\",track=2).ResampleAudio(OutPutASR)"));
    EXPECT_TRUE(l.contains("A=MiltChannels2(A)"));
    // The stereo first input needs no down-mix, so there is no function 1; the functions are
    // numbered by input position.
    EXPECT_FALSE(l.contains("function MiltChannels1(clip A)"));
    EXPECT_TRUE(l.contains("clip=clip1.changefps(OutPutFPS).DisplayRatio(DAR)"));
    EXPECT_TRUE(l.contains("clip=clip+clip2.changefps(OutPutFPS).DisplayRatio(DAR)"));
    // The script returns the joined clip; the line after it holds the message about insufficient
    // memory or disk space.
    EXPECT_EQ(l.at(l.size() - 2), "return clip");
    EXPECT_TRUE(l.last().contains(QStringLiteral("内存或硬盘空间不足")));
    EXPECT_FALSE(item.DARChanged);
}

TEST_F(MergeScript, ProfileSizeIsMadeEvenAndCinemaScopeOfAnyWidthIsPadded)
{
    // The profile's 721*577 is made even, giving 720x576.
    item.ProfileStr = QStringLiteral("C||k||T||mp4||0&MP4@721*577&mpeg4&&1000&44100&aac&2&128+&&&&&&&");
    // 40:17 of widths 1280 (the classic 88 rows) and 200 (no classic width).
    const TOutFileSet& a = input("/m/a.mkv", 1280, 544, 2);
    const TOutFileSet& b = input("/m/b.mkv", 200, 85, 2);
    const QStringList l = build({&a, &b});
    EXPECT_TRUE(l.contains("OutPutWidth = 720"));
    EXPECT_TRUE(l.contains("OutPutHeight = 576"));
    // 1280x544 gets 88 rows above and below: 544 + 2×88 = 720, which is 1280×9/16, followed by
    // DisplayRatio 1.778.
    EXPECT_TRUE(l.contains("clip1=DirectShowSource(\"/m/a.mkv\",fps=25.000,convertfps=true,timeout = 30000)"
                           ".AddBorders(0,88,0,88).DisplayRatio(1.778)"));
    EXPECT_TRUE(l.contains("clip2=DirectShowSource(\"/m/b.mkv\",fps=25.000,convertfps=true,timeout = 30000)"
                           ".AddBorders(0,12,0,12).DisplayRatio(1.778)"));
    // Padding changes the display aspect, and the item records that.
    EXPECT_TRUE(item.DARChanged);
}

// Pieces of other shapes keep their display aspect inside the joined 640x352 16:9 frame, with
// black bars where their shape differs.
TEST_F(MergeScript, EachPieceKeepsItsShapeWithBlackBars)
{
    const TOutFileSet& a = input("/m/a.mkv", 640, 480, 2, 1);    // 4:3
    const TOutFileSet& b = input("/m/b.mkv", 1280, 720, 2, 1);   // 16:9
    const TOutFileSet& c = input("/m/c.mkv", 480, 480, 2, 1);    // 1:1
    const TOutFileSet& d = input("/m/d.mkv", 640, 200, 2, 1);    // wider than the frame
    for (const TOutFileSet* in : {&a, &b, &c, &d})
        const_cast<TOutFileSet*>(in)->IFP_DisplayAspectRatio.clear();
    const QStringList l = build({&a, &b, &c, &d});
    const QString T = settings.tempFolder;
    const auto video = [&](const char* name, const char* resize) {
        return QStringLiteral("V = FFVideoSource(\"/m/%1\",cachefile =\"%2%1.ffindex\")%3")
            .arg(QLatin1String(name), T, QLatin1String(resize));
    };
    // Each resize keeps the piece's aspect and the borders fill the rest: 480 + 80 + 80 = 640, 360
    // + 140 + 140 = 640, and 196 + 78 + 78 = 352. The 16:9 piece fills the frame.
    EXPECT_TRUE(l.contains(video("a.mkv", ".lanczosresize(480,352).AddBorders(80,0,80,0)"))) << l.join(u'\n').toStdString();
    EXPECT_TRUE(l.contains(video("b.mkv", ".lanczosresize(OutPutWidth,OutPutHeight)")));
    EXPECT_TRUE(l.contains(video("c.mkv", ".lanczosresize(360,352).AddBorders(140,0,140,0)")));
    EXPECT_TRUE(l.contains(video("d.mkv", ".lanczosresize(640,196).AddBorders(0,78,0,78)")));
}

TEST_F(MergeScript, MonoIsCopiedSilenceFillsASilentInputAndOddLayoutsAreMixedByTheGeneralRule)
{
    const TOutFileSet& mono = input("/m/mono.wav.mkv", 640, 352, 1);
    const TOutFileSet& silent = input("/m/silent.mkv", 640, 352, 0);
    const TOutFileSet& eight = input("/m/eight.mkv", 640, 352, 8, 1);
    const QStringList l = build({&mono, &silent, &eight});
    // For one channel, the function takes channel 1 for both left and right.
    const QStringList monoFn{"function MiltChannels1(clip A)", "{l = GetChannel(A, 1)", "r = GetChannel(A, 1)",
                             "return mergechannels(L,R)}"};
    const qsizetype at = l.indexOf(monoFn.first());
    ASSERT_GE(at, 0);
    EXPECT_EQ(l.mid(at, monoFn.size()), monoFn);
    // A clip without audio gets a stereo blank track at the output rate, and no FFAudioSource line
    // is written for the silent file.
    EXPECT_TRUE(l.contains("clip2=(AudioChannels(clip2)>0)? "
                           "clip2:AudioDub(clip2, BlankClip(clip2, audio_rate=OutPutASR, channels=2))"));
    EXPECT_TRUE(l.contains("clip2=AudioDub(V, BlankClip(V, audio_rate=OutPutASR, channels=2))"));
    EXPECT_FALSE(l.join('\n').contains("silent.mkv\",cachefile =\"" + settings.tempFolder + "silent.mkv.ffindex\",track"));
    // The eight-channel input is third, so function 3 mixes it.
    EXPECT_TRUE(l.contains("function MiltChannels3(clip A)"));
    EXPECT_TRUE(l.contains("A=MiltChannels3(A)"));
}

TEST(DownMix, MixesAreNotAmplifiedAndOddLayoutsOnlyInJoins)
{
    // Each side's weights add up to 1; the converted merges check the peak.
    for (int ch : {3, 4, 5, 6, 8}) {
        // Passing true asks for the join form; without it, eight channels give no function. Zero
        // and two channels need none.
        const QStringList f = DownMixFunction(ch, QString(), true);
        ASSERT_FALSE(f.isEmpty()) << ch;
        EXPECT_FALSE(f.join('\n').contains(QStringLiteral("Amplify"))) << ch;
    }
    EXPECT_TRUE(DownMixFunction(8).isEmpty());   // task scripts leave large layouts to the encoder
    EXPECT_TRUE(DownMixFunction(0, QString(), true).isEmpty());
    EXPECT_TRUE(DownMixFunction(2, QString(), true).isEmpty());
}

// The expected values are the lowest frame rate and the smallest size. The silent input's zero
// sample rate leaves 48000, and the aspect text is the last input's, which is empty here.
TEST(MergedFacts, ComeFromTheInputsNotFromAFixedCap)
{
    TOutFileSet a, b, silent;
    a.IFP_VideoFrameRate = 29.97;
    a.IFP_AudioSampleRate = 48000;
    a.IFP_VideoWidth = 1280;
    a.IFP_VideoHeight = 720;
    b.IFP_VideoFrameRate = 59.94;
    b.IFP_AudioSampleRate = 48000;
    b.IFP_VideoWidth = 640;
    b.IFP_VideoHeight = 352;
    b.IFP_DisplayAspectRatio = QStringLiteral("1.818");
    silent.IFP_VideoFrameRate = 30;
    silent.IFP_VideoWidth = 1920;
    silent.IFP_VideoHeight = 1080;
    const MergedFacts f = FoldMergedFacts({&a, &b, &silent});
    EXPECT_DOUBLE_EQ(f.frameRate, 29.97);
    EXPECT_EQ(f.audioSampleRate, 48000);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 352);
    EXPECT_EQ(f.displayAspectRatio, QString());  // of the last input
}

TEST_F(MergeScript, TrimMergeSplicesTheClipsOfOneSource)
{
    fill(item, "/m/a.mkv", 720, 576, 2);
    std::vector<TOutFileSet> clips(3);
    // Ranges are in microseconds. At 25 fps, 1–5 s becomes Trim(clip1,25,-100): start frame 25,
    // and a negative end means a frame count, 4 s × 25 = 100. Likewise 10–12 s gives 250,-50 and
    // 60–90 s gives 1500,-750.
    const int64_t ranges[3][2] = {{1000000, 5000000}, {10000000, 12000000}, {60000000, 90000000}};
    std::vector<const TOutFileSet*> parts;
    for (int i = 0; i < 3; ++i) {
        clips[i].trcPreviewSelStart = ranges[i][0];
        clips[i].trcPreviewSelEnd = ranges[i][1];
        parts.push_back(&clips[i]);
    }
    QStringList l;
    QString error;
    ASSERT_TRUE(BuildTrimMergeScript(item, "/m/a.mkv", parts, settings, l, error));
    EXPECT_TRUE(l.contains("clip2=Trim(clip1,25,-100)"));
    // Each clip appends to the previous one, so the script returns clip4.
    EXPECT_TRUE(l.contains("clip3=clip2 + Trim(clip1,250,-50)"));
    EXPECT_TRUE(l.contains("clip4=clip3 + Trim(clip1,1500,-750)"));
    EXPECT_TRUE(l.contains("clip1=(Height(clip1)>0&&Width(clip1)>0)? clip1:Eval(\"\"\""));
    EXPECT_EQ(l.at(l.size() - 2), "return clip4");
    // There are no OutPut variables: the trim-merge keeps the source's own size and rate.
    EXPECT_FALSE(l.join('\n').contains(QStringLiteral("OutPut")));
}

TEST_F(MergeScript, APathThatWouldEndItsStringIsRefused)
{
    // A double quote in the path would end the script's string, so the build fails with an error.
    const TOutFileSet& a = input("/m/a\".mkv", 640, 352, 2);
    const TOutFileSet& b = input("/m/b.mkv", 640, 352, 2);
    QStringList lines;
    QString error;
    EXPECT_FALSE(BuildMergeScript(item, {&a, &b}, settings, lines, error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
