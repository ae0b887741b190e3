// Scripts in the forms the converter writes, read through the "avs" input format on small
// made-up clips: what comes out is checked picture by picture and sample by sample.

#include "AvsTestSupport.h"
#include "tests/support/VobSubWriter.h"

#include "platform/avs/ScriptInput.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

namespace {

using namespace avstest;
using testmedia::writeVobSub;

// For YV12 whose width or height is not a multiple of 4, crops the width down to a multiple of 4
// and keeps the height: 150 becomes 148.
const QString kYv12Line =
    "clip = (IsYV12(clip)&&(((Width(clip)%4)!=0)||((Height(clip)%4)!=0)))?clip.crop(0,0,Width(clip)-(Width(clip)%4),Height(clip)):clip";
// The same test as kYv12Line, in the spacing used for the last line before return.
const QString kClosingLine =
    "clip =(IsYV12(clip)&&(((Width(clip)%4)!=0)||((Height(clip)%4)!=0)))?clip.crop(0,0,Width(clip)-(Width(clip)%4),Height(clip)):clip";
// The catch block that ends task scripts and closes the try opened by header().
const QString kTaskCatch = QString::fromUtf8(
    "}Catch(err_msg){Blackness.Subtitle(\"该视频文件存在信息错误！请务必与我们联系解决。\",text_color=$FF0000,size=23, x=5, y=280).FlipVertical()}");
// The merge scripts' catch block; it differs from kTaskCatch only in its message text.
const QString kMergeCatch = QString::fromUtf8(
    "}Catch(err_msg){Blackness.Subtitle(\"内存或硬盘空间不足！请关闭其他软件，或减少合并文件数量。\",text_color=$FF0000,size=23, x=5, y=280).FlipVertical()}");

// The down-mix functions as the converter writes them, by channel count (1: the merge form).
QStringList downMix(int channels, const QString& suffix = {})
{
    const QString head = "function MiltChannels" + suffix + "(clip A)";
    // 6, 5, 4 and 3 channels get their own mixes; any other count, 1 included, falls to the
    // left-and-right form. Every form ends with Amplify(2), which the expected levels in MixCase
    // double.
    switch (channels) {
    case 6:
        return {head, "{FL=GetChannel(A, 1)", "FR=GetChannel(A, 2)", "C=GetChannel(A, 3)", "LFE = GetChannel(A, 4)",
                "SL = GetChannel(A, 5)", "SR = GetChannel(A, 6)", "l_sl = MixAudio(FL, SL, 0.2929, 0.2929)",
                "c_lfe = MixAudio(LFE, C, 0.2071, 0.2071)", "r_sr = MixAudio(FR, SR, 0.2929, 0.2929)",
                "l = MixAudio(l_sl, c_lfe, 1.0, 1.0)", "r = MixAudio(r_sr, c_lfe, 1.0, 1.0)",
                "return mergechannels(L,R).Amplify(2)}"};
    case 5:
        return {head, "{FL=GetChannel(A, 1)", "FR=GetChannel(A, 2)", "FC=GetChannel(A, 3)", "SL=GetChannel(A, 4)",
                "SR=GetChannel(A, 5)", "fl_sl = MixAudio(fl, sl, 0.3694, 0.3694)",
                "fr_sr = MixAudio(fr, sr, 0.3694, 0.3694)", "L = MixAudio(fl_sl, fc, 1.0, 0.2612)",
                "R = MixAudio(fr_sr, fc, 1.0, 0.2612)", "return mergechannels(L,R).Amplify(2)}"};
    case 4:
        return {head, "{fl = GetChannel(A, 1)", "fr = GetChannel(A, 2)", "sl = GetChannel(A, 3)", "sr = GetChannel(A, 4)",
                "L = MixAudio(fl, sl, 0.5, 0.5)", "R = MixAudio(fr, sr, 0.5, 0.5)",
                "return mergechannels(L,R).Amplify(2)}"};
    case 3:
        return {head, "{fl = GetChannel(A, 1)", "fr = GetChannel(A, 2)", "fc = GetChannel(A, 3)",
                "l = MixAudio(fl, fc, 0.5858, 0.4142)", "r = MixAudio(fr, fc, 0.5858, 0.4142)",
                "return mergechannels(L,R).Amplify(2)}"};
    default:
        return {head, "{l = A.getleftchannel", "r = A.getrightchannel", "return mergechannels(L,R).Amplify(2)}"};
    }
}

// Each test gets a fresh temporary folder, which holds its scripts, index caches and subtitle
// files. plugins_ names a Plugins folder inside it that the scripts load from and that no test
// fills.
class ScriptEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp skips the test body, and a failed media build prints the ffmpeg
        // output.
        ASSERT_TRUE(testMedia().ok) << testMedia().log.toStdString();
        ASSERT_TRUE(dir_.isValid());
        plugins_ = dir_.path() + "/Plugins/";
    }

    QStringList header() const
    {
        // Opens the try block that the catch line at the end of each script closes.
        return {"try{SetMemoryMax(64)", "SetWorkingDir(\"" + plugins_ + "\")", "import(\"DPF.pat\")"};
    }

    // The ffms2-only task script of a source, with lines of its own before the closing lines.
    QStringList taskScript(const QString& source, const QStringList& edits, const QStringList& functions = {},
                           bool mixDown = false) const
    {
        // Down-mix functions go before the source lines that call MiltChannels. Edits follow the
        // first crop line and precede the closing crop, return and catch.
        QStringList l = header() + functions;
        // The index cache lies in the test's own folder, so each test indexes its source anew.
        l << "files = \"" + source + "\"" << "ffindexfile = \"" + dir_.path() + "/source.ffindex\""
          << "LoadPlugin(\"" + plugins_ + "ffms2.dll\")" << "FFIndex(files,cachefile =ffindexfile)"
          << "A = FFAudioSource(files,cachefile =ffindexfile,track=-1)";
        if (mixDown)
            l << "A=MiltChannels(A)";
        l << "V = FFVideoSource(files,cachefile =ffindexfile)" << "clip=AudioDub(V, A)" << kYv12Line;
        return l + edits + QStringList{kClosingLine, "return clip", kTaskCatch};
    }

    // Every call writes the same ~temp0.avs, replacing the one before.
    ReadResult read(const QStringList& lines) { return readScript(writeScript(dir_.path(), "~temp0.avs", lines)); }

    QTemporaryDir dir_;
    QString plugins_;
};

// Index is seconds × rate, truncated: 0.5 s at 48 kHz is sample 24000. Past the end it gives NaN,
// which fails any EXPECT_NEAR; a missing channel makes at() throw.
double at(const ReadResult& r, int channel, double seconds)
{
    const auto& c = r.channels.at(static_cast<size_t>(channel));
    const size_t i = static_cast<size_t>(seconds * r.sampleRate);
    return i < c.size() ? c[i] : NAN;
}

// Trim keeps frames 25 to 49: 25 pictures with luma 2×25 = 50 to 2×49 = 98. The second picture's
// pts of 40000 is one frame of 1/25 s in microseconds, counted from the trimmed start.
TEST_F(ScriptEndToEnd, TrimIsFrameExactAndCutsTheSoundWithThePicture)
{
    const ReadResult r = read(taskScript(testMedia().ramp, {"clip=Trim(clip,25,49)"}));
    ASSERT_TRUE(r.opened) << r.error;
    ASSERT_EQ(r.readCode, AVERROR_EOF) << r.error;
    ASSERT_EQ(r.pictures.size(), 25u);  // both ends included
    EXPECT_DOUBLE_EQ(r.pictures.front().meanLuma, 50);
    EXPECT_DOUBLE_EQ(r.pictures.back().meanLuma, 98);
    EXPECT_EQ(r.pictures[1].pts, 40000);
    ASSERT_EQ(r.channels.size(), 2u);
    EXPECT_EQ(r.channels[0].size(), 48000u);  // 25 frames at 25 fps
    EXPECT_NEAR(at(r, 0, 0.5), 0.25, 1e-3);
    EXPECT_NEAR(at(r, 1, 0.5), 0.5, 1e-3);
}

TEST_F(ScriptEndToEnd, CropBordersAndTheClosingLineGiveTheWrittenSize)
{
    // 160x120 cropped to 142x110, bars of 4 and 2 added back: 150x114; the closing line
    // then cuts the width to a multiple of 4.
    const ReadResult r = read(taskScript(testMedia().ramp, {"clip=clip.crop(6,4,142,110)", "clip=clip.AddBorders(4,2,4,2)"}));
    ASSERT_TRUE(r.opened) << r.error;
    ASSERT_EQ(r.pictures.size(), 100u);
    // 150 is cut to 148 by the closing line; the height stays 114, since that line only cuts the
    // width.
    EXPECT_EQ(r.pictures[10].width, 148);
    EXPECT_EQ(r.pictures[10].height, 114);
    EXPECT_EQ(r.pictures[10].lumaAt00, 16);  // black bar
    // The centre quarter of 148x114, columns 37 to 110 and rows 28 to 84, lies wholly inside the
    // picture between the bars, so it reads frame 10's luma of 20 with no bar samples.
    EXPECT_DOUBLE_EQ(r.pictures[10].meanLuma, 20);
}

// A channel count with the expected left and right levels at 1 s.
struct MixCase {
    int channels;
    double left, right;
};

// Names a case in gtest output by its channel count.
void PrintTo(const MixCase& c, std::ostream* os) { *os << "Channels" << c.channels; }

class DownMixTest : public ScriptEndToEnd, public testing::WithParamInterface<MixCase> {};

TEST_P(DownMixTest, ChannelLevelsFollowTheMix)
{
    const MixCase& c = GetParam();
    // The down-mix function must be defined in the script before the A=MiltChannels(A) line that
    // uses it.
    QStringList l = header() + downMix(c.channels);
    l << "LoadPlugin(\"" + plugins_ + "ffms2.dll\")"
      << "A = FFAudioSource(\"" + testMedia().wav(c.channels) + "\",cachefile =\"" + dir_.path() + "/a.ffindex\",track=-1)"
      << "A=MiltChannels(A)"
      << "V = FFVideoSource(\"" + testMedia().ramp + "\",cachefile =\"" + dir_.path() + "/v.ffindex\")"
      << "clip=AudioDub(V, A)" << kClosingLine << "return clip" << kTaskCatch;
    const ReadResult r = read(l);
    ASSERT_TRUE(r.opened) << r.error;
    ASSERT_EQ(r.readCode, AVERROR_EOF) << r.error;
    ASSERT_EQ(r.channels.size(), 2u);
    EXPECT_NEAR(at(r, 0, 1.0), c.left, 1e-3);
    EXPECT_NEAR(at(r, 1, 1.0), c.right, 1e-3);
}

double lv(int i) { return channelLevel(i); }

// Each level traces the mix for channel i at 0.05(i+1), GetChannel(A, k) being lv(k-1). For 4
// channels left is 2×0.5×(0.05+0.15) = 0.2 and right 2×0.5×(0.10+0.20) = 0.3. For 6 channels left
// is 2×(0.2929×0.30+0.2071×0.35) ≈ 0.3207. Mono takes the default branch: 2×0.05 = 0.1 on both
// sides.
INSTANTIATE_TEST_SUITE_P(
    Writer, DownMixTest,
    testing::Values(
        MixCase{6, 2 * (0.2929 * (lv(0) + lv(4)) + 0.2071 * (lv(3) + lv(2))),
                2 * (0.2929 * (lv(1) + lv(5)) + 0.2071 * (lv(3) + lv(2)))},
        MixCase{5, 2 * (0.3694 * (lv(0) + lv(3)) + 0.2612 * lv(2)), 2 * (0.3694 * (lv(1) + lv(4)) + 0.2612 * lv(2))},
        MixCase{4, 2 * 0.5 * (lv(0) + lv(2)), 2 * 0.5 * (lv(1) + lv(3))},
        MixCase{3, 2 * (0.5858 * lv(0) + 0.4142 * lv(2)), 2 * (0.5858 * lv(1) + 0.4142 * lv(2))},
        MixCase{1, 2 * lv(0), 2 * lv(0)}),
    [](const testing::TestParamInfo<MixCase>& i) { return std::to_string(i.param.channels) + "Channels"; });

TEST_F(ScriptEndToEnd, DirectShowFormMixesDownInsideEval)
{
    QStringList l = header() + downMix(6);
    // The first Eval replaces the sound only when DirectShowSource gave six channels; the second
    // rebuilds the whole clip through ffms2 when it gave no picture. Either way the sound passes
    // through MiltChannels, and the expected left level is the 6-channel one, about 0.3207.
    l << "files = \"" + testMedia().movie51 + "\"" << "ffindexfile = \"" + dir_.path() + "/movie51.mkv.ffindex\""
      << "clip=DirectShowSource(files,fps=25.000,convertfps=true,timeout = 30000)"
      << "clip=(AudioChannels(clip)<>6)? clip:Eval(\"\"\""
      << "A=DirectShowSource(files,fps=25.000,convertfps=true,Video=false,timeout = 30000)"
      << "A=MiltChannels(A)" << "return AudioDub(clip, A)" << "\"\"\")"
      << "clip=(Height(clip)>0&&Width(clip)>0)? clip:Eval(\"\"\""
      << "LoadPlugin(\"" + plugins_ + "ffms2.dll\")" << "FFIndex(files,cachefile =ffindexfile)"
      << "A = FFAudioSource(files,cachefile =ffindexfile,track=-1)" << "A=MiltChannels(A)"
      << "V = FFVideoSource(files,cachefile =ffindexfile)" << "clip=AudioDub(V, A)"
      << "return (IsYV12(clip)&&(((Width(clip)%4)!=0)||((Height(clip)%4)!=0)))?clip.crop(0,0,Width(clip)-(Width(clip)%4),Height(clip)):clip"
      << "\"\"\")" << kClosingLine << "return clip" << kTaskCatch;
    const ReadResult r = read(l);
    ASSERT_TRUE(r.opened) << r.error;
    ASSERT_EQ(r.readCode, AVERROR_EOF) << r.error;
    // movie51.mkv is 2 s at 25 fps.
    EXPECT_EQ(r.pictures.size(), 50u);
    ASSERT_EQ(r.channels.size(), 2u);
    EXPECT_NEAR(at(r, 0, 1.0), 2 * (0.2929 * (lv(0) + lv(4)) + 0.2071 * (lv(3) + lv(2))), 1e-3);
}

TEST_F(ScriptEndToEnd, MergeSpliceKeepsTheSecondInputsSoundUnderItsPicture)
{
    // Input 1's sound (44.1 kHz) ends 0.5 s before its picture; input 2's sound must still
    // start with its first picture, at 2 s.
    QStringList l = header();
    // The header's first line is swapped for the try line followed by the output settings the
    // merge lines use; the rest of the header and the plugin load follow.
    l = QStringList{"try{SetMemoryMax(64)", "DAR = 1.333", "OutPutFPS = 25.000", "OutPutWidth = 160",
                    "OutPutHeight = 120", "OutPutASR = 48000"} +
        l.mid(1) + QStringList{"LoadPlugin(\"" + plugins_ + "ffms2.dll\")"};
    const QString inputs[] = {testMedia().shortClip, testMedia().ramp};
    for (int n = 1; n <= 2; ++n) {
        // Each input gets its own index file, its sound resampled to 48 kHz and its picture
        // resized to 160x120. The second input is appended to clip with +.
        const QString s = inputs[n - 1], idx = dir_.path() + QString("/in%1.ffindex").arg(n), k = QString::number(n);
        l << "FFIndex(\"" + s + "\",cachefile =\"" + idx + "\")"
          << "A = FFAudioSource(\"" + s + "\",cachefile =\"" + idx + "\",track=-1).ResampleAudio(OutPutASR)"
          << "V = FFVideoSource(\"" + s + "\",cachefile =\"" + idx + "\").lanczosresize(OutPutWidth,OutPutHeight)"
          << "clip" + k + "=AudioDub(V, A)"
          << QString("clip%1 = (IsYV12(clip%1)&&(((Width(clip%1)%4)!=0)||((Height(clip%1)%4)!=0)))?clip%1.crop(0,0,Width(clip%1)-(Width(clip%1)%4),Height(clip%1)):clip%1.ConvertToYV12()").arg(n)
          << (n == 1 ? QString("clip=clip1.changefps(OutPutFPS).DisplayRatio(DAR)")
                     : QString("clip=clip+clip2.changefps(OutPutFPS).DisplayRatio(DAR)"));
    }
    l << kClosingLine << "return clip" << kMergeCatch;
    const ReadResult r = read(l);
    ASSERT_TRUE(r.opened) << r.error;
    ASSERT_EQ(r.readCode, AVERROR_EOF) << r.error;
    // 50 pictures from the 2 s short clip plus 100 from the 4 s ramp.
    ASSERT_EQ(r.pictures.size(), 150u);
    EXPECT_EQ(r.pictures[0].width, 160);
    EXPECT_NEAR(r.pictures[10].meanLuma, 200, 1);
    // Picture 50 is the ramp's frame 0, with luma 0; its pts of 2000000 µs is 2 s.
    EXPECT_DOUBLE_EQ(r.pictures[50].meanLuma, 0);
    EXPECT_EQ(r.pictures[50].pts, 2000000);
    ASSERT_EQ(r.sampleRate, 48000);
    // 6 s of pictures at 48 kHz.
    EXPECT_EQ(r.channels[0].size(), 6u * 48000u);
    EXPECT_NEAR(at(r, 0, 1.0), 0.75, 2e-3);   // resampled to 48 kHz
    EXPECT_NEAR(at(r, 0, 1.75), 0.0, 1e-6);   // silence to the end of input 1's picture
    EXPECT_NEAR(at(r, 0, 2.1), 0.25, 1e-3);
    EXPECT_NEAR(at(r, 1, 2.1), 0.5, 1e-3);
}

TEST_F(ScriptEndToEnd, TrimMergeReadsOneSourceBackwardsAndForwards)
{
    const QString s = testMedia().ramp, idx = dir_.path() + "/ramp.mkv.ffindex";
    QStringList l = header();
    l << "LoadPlugin(\"" + plugins_ + "ffms2.dll\")" << "FFIndex(\"" + s + "\",cachefile =\"" + idx + "\")"
      << "A = FFAudioSource(\"" + s + "\",cachefile =\"" + idx + "\",track=-1)"
      << "V = FFVideoSource(\"" + s + "\",cachefile =\"" + idx + "\")" << "clip1=AudioDub(V, A)"
      << "clip1 = (IsYV12(clip1)&&(((Width(clip1)%4)!=0)||((Height(clip1)%4)!=0)))?clip1.crop(0,0,Width(clip1)-(Width(clip1)%4),Height(clip1)):clip1"
      << "clip2=Trim(clip1,75,99)" << "clip3=clip2 + Trim(clip1,0,24)" << "clip4=clip3 + Trim(clip1,50,54)"
      << "clip4 = (IsYV12(clip4)&&(((Width(clip4)%4)!=0)||((Height(clip4)%4)!=0)))?clip4.crop(0,0,Width(clip4)-(Width(clip4)%4),Height(clip4)):clip4"
      << "return clip4" << kMergeCatch;
    const ReadResult r = read(l);
    ASSERT_TRUE(r.opened) << r.error;
    ASSERT_EQ(r.readCode, AVERROR_EOF) << r.error;
    ASSERT_EQ(r.pictures.size(), 55u);
    for (int i = 0; i < 55; ++i) {
        // i = 30 maps to source frame 5, luma 10; i = 52 maps to frame 52, luma 104.
        const int src = i < 25 ? 75 + i : i < 50 ? i - 25 : 50 + i - 50;
        ASSERT_DOUBLE_EQ(r.pictures[static_cast<size_t>(i)].meanLuma, 2 * src) << "picture " << i;
    }
    // 1920 samples per frame at 48 kHz and 25 fps: 105600 in all.
    EXPECT_EQ(r.channels[0].size(), 55u * 48000u / 25u);
    EXPECT_NEAR(at(r, 0, 1.5), 0.25, 1e-3);
}

TEST_F(ScriptEndToEnd, CompressedSourceStaysFrameExactAcrossSeeks)
{
    // B-frames and AAC priming: a jump back into the source still lands on the right frames.
    const ReadResult r = read(taskScript(testMedia().compressed, {"clip=Trim(clip,60,89) + Trim(clip,10,19)"}));
    ASSERT_TRUE(r.opened) << r.error;
    ASSERT_EQ(r.readCode, AVERROR_EOF) << r.error;
    // 30 frames from 60 to 89, then 10 from 10 to 19.
    ASSERT_EQ(r.pictures.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        const int src = i < 30 ? 60 + i : 10 + i - 30;
        // The 0.9 tolerance allows compression error but not a neighbouring frame, whose luma
        // differs by 2.
        ASSERT_NEAR(r.pictures[static_cast<size_t>(i)].meanLuma, 2 * src, 0.9) << "picture " << i;
    }
    EXPECT_EQ(r.channels[0].size(), 40u * 48000u / 25u);
    // The wider tolerance of 0.02 allows for AAC coding error.
    EXPECT_NEAR(at(r, 0, 0.5), 0.25, 0.02);
    EXPECT_NEAR(at(r, 1, 1.5), 0.5, 0.02);
}

TEST_F(ScriptEndToEnd, SubtitleCopyIsBurnedWithItsStyleFile)
{
    const QString srt = dir_.path() + "/0.srt";
    QFile f(srt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One cue from 0 to 1 s.
    f.write("1\r\n00:00:00,000 --> 00:00:01,000\r\nHELLO\r\n\r\n");
    f.close();
    // Style file as the converter writes it: 160x120, font size 40, red primary colour.
    writeScript(dir_.path(), "0.srt.style",
                {"[Script Info]", "ScriptType: v4.00+", "PlayResX: 160", "PlayResY: 120", "[V4+ Styles]",
                 "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
                 "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
                 "Alignment, MarginL, MarginR, MarginV, Encoding",
                 "Style: Default,Tahoma,40,&H000000FF,&H0000ffff,&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,2,0,2,20,20,10,1"});
    QStringList l = taskScript(testMedia().ramp, {"clip=TextSub(clip,\"" + srt + "\")"});
    // Index 3 is right after the three header lines, so VSFilter loads before any source line.
    l.insert(3, "LoadPlugin(\"" + plugins_ + "VSFilter.dll\")");
    const ReadResult r = read(l);
    ASSERT_TRUE(r.opened) << r.error;
    ASSERT_EQ(r.readCode, AVERROR_EOF) << r.error;
    ASSERT_EQ(r.pictures.size(), 100u);
    // Frame 5 is at 0.2 s, inside the cue.
    EXPECT_GT(r.pictures[5].reddish, 30);   // shown in red from the style file
    EXPECT_EQ(r.pictures[40].reddish, 0);   // after its end time
    // Frame 40 is at 1.6 s; its luma 80 = 2×40 is the ramp's unchanged.
    EXPECT_EQ(r.pictures[40].meanLuma, 80);
}

// DVD picture subtitles drawn on a 320x240 frame, burned into the 160x120 ramp clip.
TEST_F(ScriptEndToEnd, PictureSubtitlesAreBurnedScaledToTheClipInTheirTimes)
{
    const QString base = dir_.path() + "/movie";
    QString error;
    ASSERT_TRUE(writeVobSub(base, 320, 240,
                            {{"en", {{200, 1000, 160, 120, 160, 120, 0xFF0000}, {2000, 2400, 0, 0, 64, 48, 0x00FF00}}}},
                            0, &error))
        << error.toStdString();
    const ReadResult r = read(taskScript(testMedia().ramp, {"clip=VobSub(clip,\"" + base + "\")"}));
    ASSERT_TRUE(r.opened) << r.error;
    ASSERT_EQ(r.readCode, AVERROR_EOF) << r.error;
    // At 25 fps frame n is at 40n ms: frames 2, 10, 30, 55 and 70 fall at 80, 400, 1200, 2200 and
    // 2800 ms.
    ASSERT_EQ(r.pictures.size(), 100u);
    EXPECT_EQ(r.pictures[2].reddish, 0);          // before the first picture
    EXPECT_NEAR(r.pictures[10].reddish, 1200, 60); // the bottom-right quarter: 40x30 chroma samples
    // The top-left corner lies outside the first picture, so it keeps frame 10's ramp luma, 20.
    EXPECT_EQ(r.pictures[10].lumaAt00, 20);
    EXPECT_EQ(r.pictures[30].reddish, 0);          // after its stop time
    EXPECT_NEAR(r.pictures[55].lumaAt00, 145, 3);  // green in the top-left corner
    // 140 is the ramp's own luma at frame 70.
    EXPECT_EQ(r.pictures[70].lumaAt00, 140);       // gone again
}

// A language index written into the subtitle files and the top-left luma expected while the
// subtitle shows.
struct LanguageCase {
    int langidx;
    int luma;  // top-left luma while the subtitle shows
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << "Index" << c.langidx; }

class PictureSubtitleLanguageTest : public ScriptEndToEnd, public testing::WithParamInterface<LanguageCase> {};

TEST_P(PictureSubtitleLanguageTest, TheMarkedLanguageIsShown)
{
    const QString base = dir_.path() + "/film";
    QString error;
    ASSERT_TRUE(writeVobSub(base, 160, 120,
                            {{"en", {{0, 1000, 0, 0, 32, 32, 0xFF0000}}}, {"fr", {{0, 1000, 0, 0, 32, 32, 0x00FF00}}}},
                            GetParam().langidx, &error))
        << error.toStdString();
    const ReadResult r = read(taskScript(testMedia().ramp, {"clip=VobSub(clip,\"" + base + "\")"}));
    ASSERT_TRUE(r.opened) << r.error;
    ASSERT_GT(r.pictures.size(), 10u);
    EXPECT_NEAR(r.pictures[10].lumaAt00, GetParam().luma, 3);
}

// Index 7, past the two languages written, expects the same luma as index 0.
INSTANTIATE_TEST_SUITE_P(Index, PictureSubtitleLanguageTest,
                         testing::Values(LanguageCase{0, 82}, LanguageCase{1, 145}, LanguageCase{7, 82}),
                         [](const auto& info) { return "Index" + std::to_string(info.param.langidx); });

TEST_F(ScriptEndToEnd, StartAndLengthOptionsCutTheScriptResult)
{
    avs::registerScriptInput();
    media::InputRequest req;
    req.url = writeScript(dir_.path(), "~temp2.avs", taskScript(testMedia().ramp, {})).toStdString();
    req.options.format = avs::kScriptFormat;
    // Start at 1 s and read for 1 s.
    req.options.startUs = 1000000;
    req.options.durationUs = 1000000;
    std::string error;
    auto src = media::openInputSource(req, error);
    ASSERT_TRUE(src) << error;
    EXPECT_EQ(src->facts().durationUs, 1000000);
    // Video only: stream 0, no audio.
    ASSERT_EQ(src->selectStreams(0, -1), 0);
    media::MediaFrame mf;
    std::vector<int64_t> pts;
    int firstLuma = -1;
    while (src->read(mf) == 0) {
        if (firstLuma < 0)
            firstLuma = mf.frame->data[0][mf.frame->linesize[0] * 60 + 80];
        pts.push_back(mf.frame->pts);
    }
    // 25 pictures whose pts restarts at 0, and the first has luma 50, which is ramp frame 25 at 1
    // s.
    ASSERT_EQ(pts.size(), 25u);
    EXPECT_EQ(pts.front(), 0);
    EXPECT_EQ(firstLuma, 50);
}

TEST_F(ScriptEndToEnd, ASourceLostAfterTheOpenFailsTheReadNotEndsIt)
{
    const QString copy = dir_.path() + "/copy.mkv";
    ASSERT_TRUE(QFile::copy(testMedia().ramp, copy));
    avs::registerScriptInput();
    media::InputRequest req;
    req.url = writeScript(dir_.path(), "~temp4.avs", taskScript(copy, {})).toStdString();
    req.options.format = avs::kScriptFormat;
    std::string error;
    auto src = media::openInputSource(req, error);
    ASSERT_TRUE(src) << error;
    // The source file is removed after the open, so only reads meet the loss.
    ASSERT_TRUE(QFile::remove(copy));
    src->selectStreams(0, 1);
    media::MediaFrame mf;
    const int code = src->read(mf);
    EXPECT_LT(code, 0);
    EXPECT_NE(code, AVERROR_EOF);
    // The read must fail with a code other than end of file, and the error text must name the lost
    // file.
    EXPECT_NE(src->error().find("copy.mkv"), std::string::npos) << src->error();
}

TEST_F(ScriptEndToEnd, AReadStopsWhenInterrupted)
{
    avs::registerScriptInput();
    media::InputRequest req;
    req.url = writeScript(dir_.path(), "~temp1.avs", taskScript(testMedia().ramp, {})).toStdString();
    req.options.format = avs::kScriptFormat;
    std::string error;
    auto src = media::openInputSource(req, error);
    ASSERT_TRUE(src) << error;
    src->selectStreams(0, 1);
    media::MediaFrame mf;
    ASSERT_EQ(src->read(mf), 0);
    // After one good read, interrupt() makes the next read return AVERROR_EXIT.
    src->interrupt();
    EXPECT_EQ(src->read(mf), AVERROR_EXIT);
}

}  // namespace
