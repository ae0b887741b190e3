/*
 * Checks that SetInputOptions and SetOutputOptions turn a converter task (TOutFileSet) and an
 * OutputOptionContext into engine argument strings and into the fields of TInputOptions and
 * TOutputOptions. Each test starts from baseTask, a 1280x720, 25 fps stereo source, applies its
 * own edits and builds through build(). The table cases check substrings that must or must not
 * appear, check that every option carries a value, and check that media::parseOutputOptions
 * accepts the line. The standalone tests pin the exact option order, clip times, pad and crop
 * arithmetic, container renames, threading, locale-free numbers, watermarks and the profile
 * readers. Several tests also check that SetOutputOptions writes back into the task it is given.
 */
#include "converter/queue/options/OptionStrings.h"
#include "converter/queue/options/ProfileReaders.h"
#include "platform/media/EncoderOptions.h"
#include "platform/media/OptionString.h"
#include "tests/support/ExifJpeg.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace converter;

namespace {

// Only the output folder is set; every other context field keeps its default, so encoder names and
// threading stay off.
OutputOptionContext outContext()
{
    OutputOptionContext c;
    c.outputFolder = QStringLiteral("/out");
    return c;
}

// category||key||title||format key||image&container@res&venc&fps&vbr&rate&aenc&ch&abr+lists
QString profile(const QString& key, const QString& container, const QString& values)
{
    // The key fills the format-key slot, the container follows "0&", and the values follow "@".
    // For example, "640*480&mpeg4&&1000&44100&mp3&2&128" means a 640x480 picture, mpeg4, no frame
    // rate, 1000k video, 44100 Hz, mp3, 2 channels and 128k audio. An empty size keeps the
    // source's size.
    return QStringLiteral("Cat||k||Title||%1||0&%2@%3+&&&&&&&").arg(key, container, values);
}

// A 1280x720 25 fps stereo input, converted into the given profile.
void baseTask(TOutFileSet& s)
{
    s.FileName = QStringLiteral("/media/in/clip.mkv");
    s.OutputFileName = QStringLiteral("/old/place/clip.mp4");
    s.IFP_VideoWidth = 1280;
    s.IFP_VideoHeight = 720;
    s.IFP_VideoFrameRate = 25;
    s.IFP_InputChannels = 2;
    s.IFP_FirstVideoStreamIndex = 0;
    // The profile names no size, so the output keeps 1280x720, as the exact-order test shows with
    // -s 1280x720.
    s.ProfileStr = profile("mp4", "MP4", "&mpeg4&&1000&44100&mp3&2&128");
}

struct Built {
    std::string input;
    std::string output;
    media::TOutputOptions options;
};

// The edit runs after baseTask, so it can override any base field. Input options are built before
// output options from the same task. The context also names "aac" as the AAC encoder, which is why
// AAC profiles write "-c:a aac" in the PSP test.
Built build(const std::function<void(TOutFileSet&)>& edit, const QString& folder = QStringLiteral("/out"))
{
    TOutFileSet s;
    baseTask(s);
    edit(s);
    OutputOptionContext c;
    c.outputFolder = folder;
    c.aacEncoderName = QStringLiteral("aac");
    media::TInputOptions in;
    Built b;
    SetInputOptions(in, s);
    SetOutputOptions(b.options, s, c);
    b.input = in.Options;
    b.output = b.options.Options;
    return b;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Every option name is followed by its value: no value is empty or another option.
void expectEveryOptionHasValue(const std::string& options)
{
    // Only -vn, -an and -sn may stand without a value. Every other token must start with '-' and
    // be followed by a non-empty token. Skipping the value with ++i lets values that begin with
    // '-' pass, for example the -1 in "-map_metadata -1".
    static const std::set<std::string> flags = {"-vn", "-an", "-sn"};
    auto args = media::splitOptionString(options);
    for (size_t i = 0; i < args.size(); ++i) {
        // rfind('-', 0) only looks at position 0, so this is a prefix test. ASSERT stops at the
        // first stray token instead of reporting every shifted pair after it.
        ASSERT_EQ(args[i].rfind('-', 0), 0u) << "stray argument '" << args[i] << "' in " << options;
        if (flags.count(args[i]))
            continue;
        ASSERT_LT(i + 1, args.size()) << args[i] << " has no value in " << options;
        EXPECT_FALSE(args[i + 1].empty()) << args[i] << " has an empty value in " << options;
        ++i;
    }
}

// present and absent are plain substrings searched in the output options. Spacing inside them
// matters, as in the ipod4 case with two blanks.
struct OptionCase {
    const char* name;
    std::function<void(TOutFileSet&)> edit;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// std::function cannot be printed, so gtest is given only the case name for its messages.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class OptionTable : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionTable, ContainsWhatTheTaskAsksFor)
{
    const OptionCase& c = GetParam();
    const Built b = build(c.edit);
    for (const auto& p : c.present)
        EXPECT_TRUE(contains(b.output, p)) << "missing '" << p << "' in: " << b.output;
    for (const auto& a : c.absent)
        EXPECT_FALSE(contains(b.output, a)) << "unexpected '" << a << "' in: " << b.output;
    expectEveryOptionHasValue(b.output);
    // The engine accepts what was written (codecs this build lacks aside).
    media::ParsedOutputOptions parsed;
    std::string error;
    // A failed parse still passes if its error mentions "encoder", so cases that name codecs
    // absent from this FFmpeg build do not fail.
    EXPECT_TRUE(media::parseOutputOptions(b.output, {}, parsed, error) || contains(error, "encoder"))
        << error << " in: " << b.output;
}

const OptionCase kCases[] = {
    {"ipod_level_from_key",
     [](TOutFileSet& s) { s.ProfileStr = profile("ipod030", "MP4", "320*240&x264&&768&44100&aac&2&128"); },
     {"-vprofile baseline -level 30", "-f ipod", "-c:v libx264", "-c:a libfaac"},
     {}},
    {"ipod_short_key_has_no_empty_level",
     [](TOutFileSet& s) { s.ProfileStr = profile("ipod1", "MP4", "320*240&h264&&768&44100&aac&2&128"); },
     {"-vprofile main", "-f ipod"},
     {"-level"}},
    {"ipod4_two_blanks",
     [](TOutFileSet& s) { s.ProfileStr = profile("ipod4", "MP4", "640*480&h264&&768&44100&aac&2&128"); },
     {"-vprofile main  -level 31"},
     {}},
    {"ipad_becomes_ipod_format",
     [](TOutFileSet& s) { s.ProfileStr = profile("ipad2", "MP4", "1024*768&h264&&2000&44100&aac&2&128"); },
     {"-vprofile high", "-f ipod"},
     {}},
    {"fix_key_has_no_format",
     [](TOutFileSet& s) { s.ProfileStr = profile("fix", "AVI", "&mpeg4&&800&44100&mp3&2&128"); },
     {"-c:v mpeg4 "},
     {"-f "}},
    {"auto_pad_bars",
     [](TOutFileSet& s) {
         // Fitting 1280x720 into 4:3 gives 1280*3/4 = 960 rows, so the expected pad is 960 - 720 =
         // 240 rows of bars, with 120 on top.
         s.ProfileStr = profile("mp4", "MP4", "640*480&mpeg4&&1000&44100&mp3&2&128");
         s.AutoPadBlackBarOrCropLeftRight = 1;
         s.chkCropAddBarChecked = true;
     },
     {"pad=1280:960:0:120:black", "-aspect 1.333", "-s 640x480"},
     {"crop="}},
    {"auto_crop_without_profile_size",
     [](TOutFileSet& s) { s.AutoPadBlackBarOrCropLeftRight = 2; },
     {"-s 1280x720"},
     {"crop=", "pad=", "-aspect"}},
    {"crop_top_bottom_padded_back",
     [](TOutFileSet& s) {
         s.chkCropChecked = true;
         s.chkCropAddBarChecked = true;
         // Cropping 10 rows from top and bottom leaves 720 - 20 = 700 rows, and the pad puts them
         // back at offset 10 to restore 720.
         s.edtCropTopText = QStringLiteral("10");
         s.edtCropBottomText = QStringLiteral("10");
     },
     {"-vf \"crop=1280:700:0:10,pad=1280:720:0:10:black\""},
     {}},
    {"flips_rotation_colour",
     [](TOutFileSet& s) {
         s.chkVertFlipChecked = s.chkHoriFlipChecked = s.chkNegateChecked = true;
         // A quarter turn inverts the display aspect, 1 / 1.6 = 0.625. The expected chain order is
         // negate, brightness and contrast, hue, transpose, then the flips.
         s.RotateDegree = 1;
         s.IFP_DisplayAspectRatio = QStringLiteral("1.6");
         s.trbBrightnessPosition = 10;
         s.trbSaturationPosition = -20;
     },
     {"-vf \"negate,nativeeq=10:0,nativehue=0:-20,transpose=1,vflip,hflip\"", "-aspect 0.625"},
     {}},
    // Where the profile keeps the source's size, a quarter turn writes the turned size, square
    // as the source was; a profile that names a size keeps it.
    {"quarter_turn_at_the_source_size",
     [](TOutFileSet& s) {
         s.RotateDegree = 1;
         // Turning a 16:9 source gives aspect 1 / 1.777... = 0.5625, and the kept source size is
         // written swapped as 720x1280.
         s.IFP_DisplayAspectRatio = QStringLiteral("1.7777777777777777");
     },
     {"-s 720x1280", "transpose=1", "-aspect 0.5625"},
     {"-s 1280x720"}},
    {"quarter_turn_keeps_a_named_size",
     [](TOutFileSet& s) {
         s.RotateDegree = 2;
         s.ProfileStr = profile("mp4", "MP4", "640*480&mpeg4&&1000&44100&mp3&2&128");
     },
     {"-s 640x480", "transpose=2"},
     {"-s 480x640"}},
    {"colour_before_the_bars",
     [](TOutFileSet& s) {
         s.chkCropChecked = true;
         s.chkCropAddBarChecked = true;
         s.edtCropTopText = QStringLiteral("10");
         s.edtCropBottomText = QStringLiteral("10");
         // The colour filter must land between the crop and the pad, so the bars stay pure black.
         s.trbBrightnessPosition = 20;
     },
     {"-vf \"crop=1280:700:0:10,nativeeq=20:0,pad=1280:720:0:10:black\""},
     {}},
    // Through a script: the script crops, the bars still come after the colour.
    {"script_colour_before_the_crop_bars",
     [](TOutFileSet& s) {
         // With a script the crop is done there, so -vf has no crop, and the pad uses iw and ih
         // expressions: ih+20 with 10 rows on top.
         s.toAVSFile = true;
         s.chkCropChecked = true;
         s.chkCropAddBarChecked = true;
         s.edtCropTopText = QStringLiteral("10");
         s.edtCropBottomText = QStringLiteral("10");
         s.trbBrightnessPosition = 20;
     },
     {"-vf \"nativeeq=20:0,pad=iw+0:ih+20:0:10:black\""},
     {"crop="}},
    {"script_colour_before_the_automatic_bars",
     [](TOutFileSet& s) {
         s.ProfileStr = profile("mp4", "MP4", "640*480&mpeg4&&1000&44100&mp3&2&128");
         s.toAVSFile = true;
         // As with the direct pad, 960 - 720 = 240 extra rows with 120 on top, now written against
         // iw and ih after the hue filter.
         s.AutoPadBlackBarOrCropLeftRight = 1;
         s.trbSaturationPosition = -100;
     },
     {"-vf \"nativehue=0:-100,pad=iw+0:ih+240:0:120:black\"", "-aspect 1.333"},
     {}},
    {"contrast_only",
     [](TOutFileSet& s) { s.trbContrastPosition = 5; },
     {"nativeeq=0:5"},
     {"nativehue"}},
    {"deinterlace_only_interlaced_frames", [](TOutFileSet&) {}, {"-filter:v yadif=deint=interlaced"}, {" yadif "}},
    {"no_deinterlacer_for_a_one_pixel_picture",
     [](TOutFileSet& s) { s.IFP_VideoWidth = s.IFP_VideoHeight = 1; },
     {"-s 1x1"},
     {"yadif"}},
    {"cbr",
     [](TOutFileSet& s) { s.EnabledCBR = true; },
     {"-minrate 1000k -maxrate 1000k -bufsize 459k"},
     {}},
    {"clip_times",
     [](TOutFileSet& s) {
         s.chkCutClipChecked = true;
         s.trcPreviewSelStart = 1500000;
         // Times are in microseconds: 1.5 s to 10 s gives -t 8.5 s. The start goes to the input
         // side as -ss, as InputOptionsAndClip shows.
         s.trcPreviewSelEnd = 10000000;
     },
     {"-t 00:00:08.500 -async 1"},
     {}},
    {"real_video_keeps_lower_rate",
     [](TOutFileSet& s) {
         s.IFP_IsRealVideo = true;
         s.IFP_VideoFrameRate = 15;
         // The source's 15 fps is below the profile's 25, so the lower rate is kept and written
         // with three decimals.
         s.ProfileStr = profile("mp4", "MP4", "&mpeg4&25&1000&44100&mp3&2&128");
     },
     {"-r 15.000"},
     {"-r 25"}},
    {"flv_sample_rate",
     [](TOutFileSet& s) { s.ProfileStr = profile("flv", "FLV", "&flv video&&800&48000&mp3&2&64"); },
     {"-ar 22050", "-c:v flv"},
     {"48000"}},
    {"pal_dvd",
     [](TOutFileSet& s) { s.ProfileStr = profile("pdvd", "VOB", "720*576&mpeg2video&&6000&48000&ac3&2&192"); },
     {"-target pal-dvd", "-r 25"},
     {"-f "}},
    {"ntsc_dvd_rate_limits",
     [](TOutFileSet& s) { s.ProfileStr = profile("ndvd", "VOB", "720*480&mpeg2video&&6000&48000&ac3&2&192"); },
     {"-target ntsc-dvd -maxrate 6000k -bufsize 6000k", "-r 29.97"},
     {}},
    {"vcd_norm",
     [](TOutFileSet& s) {
         s.ProfileStr = profile("vcd", "MPG", "352*288&mpeg1video&&1150&44100&mp2&2&224");
         // Norm choice 2 picks NTSC over the 25 fps source, matching normChoice 2 in the disc plan
         // table.
         s.grpNormItemIndex = 2;
     },
     {"-target ntsc-vcd"},
     {"-f "}},
    {"audio_only",
     [](TOutFileSet& s) { s.ProfileStr = profile("mp3", "MP3", "&&&&44100&mp3&2&128"); },
     {"-vn", "-c:a libmp3lame", "-ac 2"},
     {"-c:v"}},
    {"mono_input_keeps_channels",
     [](TOutFileSet& s) { s.IFP_InputChannels = 1; },
     {},
     {"-ac "}},
    {"fixed_aspect_choice",
     [](TOutFileSet& s) { s.grpAspectRatioItemIndex = 3; },
     {"-aspect 37:20"},
     {}},
    {"volume_and_rgb",
     [](TOutFileSet& s) {
         s.chkAudioVolumeChecked = true;
         s.edtAudioVolumeText = QStringLiteral("512");
         s.chkConvertToRGB32 = true;
     },
     {"-vol 512", "  -pix_fmt rgb32"},
     {}},
    {"empty_volume_text_writes_nothing",
     [](TOutFileSet& s) {
         s.chkAudioVolumeChecked = true;
         // A checked volume box with empty text writes no -vol.
         s.edtAudioVolumeText.clear();
     },
     {},
     {"-vol"}},
    // Keeping the original keeps the source's own subtitles; any other line writes none.
    {"keep_the_original_keeps_own_subtitles", [](TOutFileSet& s) { s.MyExtOptions = QStringLiteral(" -map 0"); },
     {" -map 0"},
     {"-sn"}},
    {"one_chosen_sound_track_writes_no_subtitle",
     [](TOutFileSet& s) { s.MyExtOptions = QStringLiteral(" -map 0:v -map 0:a:1"); },
     {" -map 0:v -map 0:a:1", "-sn"},
     {}},
};

// The lambda makes each case's name its test name, so names must stay unique.
INSTANTIATE_TEST_SUITE_P(Cases, OptionTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OptionStrings, OrderOfTheOutputOptions)
{
    const Built b = build([](TOutFileSet& s) {
        s.MyExtOptions = QStringLiteral("-map_metadata -1");
        s.chkCopyTimestampChecked = true;
    });
    // Exact order: bitrates, GOP and mbd, -async, size and deinterlacer, container, audio
    // settings, rate, codecs, then the task's own extra options, with -sn last.
    EXPECT_EQ(b.output,
              " -b:v 1000k -b:a 128k -g 300 -mbd rd -async 1  -s 1280x720 -filter:v yadif=deint=interlaced"
              " -f mp4 -ac 2 -ar 44100 -r 25.000 -c:a libmp3lame -c:v mpeg4 -map_metadata -1 -sn");
    // The file name is rebuilt from the context folder and the input's base name, so the task's
    // old /old/place path is ignored.
    EXPECT_EQ(b.options.FileName, QStringLiteral("/out/clip.mp4"));
    // Bitrates are stored in bits per second: 1000k becomes 1000000.
    EXPECT_EQ(b.options.mVideoBitrate, 1000000);
    EXPECT_EQ(b.options.mAudioBitrate, 128000);
}

TEST(OptionStrings, InputOptionsAndClip)
{
    const Built b = build([](TOutFileSet& s) {
        s.IFP_ForceFormat = QStringLiteral("mpegts");
        s.IFP_ACodecIslibfaad = true;
        s.chkCutClipChecked = true;
        s.trcPreviewSelStart = 1500000;
        s.trcPreviewSelEnd = 10000000;
    });
    // Input options carry the forced format, the aac decoder chosen because IFP_ACodecIslibfaad is
    // set, and the clip start as -ss.
    EXPECT_EQ(b.input, " -f mpegts -c:a aac -ss 00:00:01.500");
    EXPECT_TRUE(b.options.EnableCliped);
    // The clip length is end minus start in microseconds: 10000000 - 1500000 = 8500000.
    EXPECT_EQ(b.options.mTimeLength, 8500000);

    // A window that is empty or reversed cuts nothing.
    const Built none = build([](TOutFileSet& s) {
        s.chkCutClipChecked = true;
        s.trcPreviewSelStart = 5000000;
        s.trcPreviewSelEnd = 5000000;
    });
    // Start equal to end gives no -ss, no clip flag and no -t.
    EXPECT_EQ(none.input, "");
    EXPECT_FALSE(none.options.EnableCliped);
    EXPECT_FALSE(contains(none.output, "-t "));
}

TEST(OptionStrings, AutoPadClearsThePadTexts)
{
    TOutFileSet s;
    baseTask(s);
    s.ProfileStr = profile("mp4", "MP4", "640*480&mpeg4&&1000&44100&mp3&2&128");
    s.AutoPadBlackBarOrCropLeftRight = 1;
    s.edtPadTopText = QStringLiteral("7");
    s.edtPadBottomText = QStringLiteral("7");
    media::TOutputOptions o;
    SetOutputOptions(o, s, outContext());
    // (7 + 120) rounded down to even
    EXPECT_TRUE(contains(o.Options, "pad=1280:972:0:126:black")) << o.Options;
    // SetOutputOptions writes the pad texts back into the task, so they read "0" afterwards.
    EXPECT_EQ(s.edtPadTopText, QStringLiteral("0"));
    EXPECT_EQ(s.edtPadBottomText, QStringLiteral("0"));
}

TEST(OptionStrings, AutoCropCutsTheSides)
{
    // 1920x800 into 640*480: (1920 - round(800*640/480)) div 2 = 426 on each side.
    const Built b = build([](TOutFileSet& s) {
        s.IFP_VideoWidth = 1920;
        s.IFP_VideoHeight = 800;
        s.ProfileStr = profile("mp4", "MP4", "640*480&mpeg4&&1000&44100&mp3&2&128");
        s.AutoPadBlackBarOrCropLeftRight = 2;
    });
    // The crop width is 1920 - 2*426 = 1068, at x offset 426, and the aspect 1.333 is that of the
    // 640*480 profile.
    EXPECT_TRUE(contains(b.output, "-vf \"crop=1068:800:426:0\"")) << b.output;
    EXPECT_TRUE(contains(b.output, "-aspect 1.333")) << b.output;
}

TEST(OptionStrings, PspAndIpodContainers)
{
    const Built psp = build([](TOutFileSet& s) { s.ProfileStr = profile("psp", "PSP", "320*240&x264&&768&48000&aac&2&128"); });
    // PSP output is expected to halve 48000 Hz to 24000, write rate 15000/1001, add -astrict
    // experimental for aac, and write mpeg4 in place of x264.
    EXPECT_TRUE(contains(psp.output, "-ar 24000 -r 15000/1001 -c:a aac -astrict experimental -c:v mpeg4"))
        << psp.output;
    EXPECT_EQ(psp.options.FileName, QStringLiteral("/out/clip.mp4"));

    const Built ipod = build([](TOutFileSet& s) {
        s.OutputFileName.clear();
        s.ProfileStr = profile("ipod", "IPOD", "&mpeg4&&768&44100&aac&2&128");
    });
    // An IPOD container whose profile names no size is expected to get 320x240.
    EXPECT_TRUE(contains(ipod.output, "-s 320x240")) << ipod.output;
    // With the output name cleared, the expected file is ~temp_ipod.mp4 in the output folder.
    EXPECT_EQ(ipod.options.FileName, QStringLiteral("/out/~temp_ipod.mp4"));
}

TEST(OptionStrings, ThreadsOnlyForX264WhenAllowed)
{
    TOutFileSet s;
    baseTask(s);
    s.ProfileStr = profile("mkv", "MKV", "&x264&&1000&44100&mp3&2&128");
    OutputOptionContext c = outContext();
    c.cpuThreadsCount = 8;
    c.multiThreadingEncoding = true;
    media::TOutputOptions o;
    SetOutputOptions(o, s, c);
    // The thread count from the context follows libx264 only when multithreaded encoding is on.
    EXPECT_TRUE(contains(o.Options, "-c:v libx264 -threads 8")) << o.Options;

    media::TOutputOptions joined;
    joined.Join = true;
    SetOutputOptions(joined, s, c);
    // The same task and context with Join set must write no -threads.
    EXPECT_FALSE(contains(joined.Options, "-threads")) << joined.Options;
}

TEST(OptionStrings, NumbersIgnoreACommaLocale)
{
    const QLocale before;
    // A German default locale writes decimal commas. The former default is restored before any
    // check, so later tests run under it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Built b = build([](TOutFileSet& s) {
        s.IFP_VideoFrameRate = 29.97;
        s.IFP_DisplayAspectRatio = QStringLiteral("1.778");
        s.ChangeToDisplayAspectRatio = QStringLiteral("1.778");
        s.RotateDegree = 2;
        s.ProfileStr = profile("mp4", "MP4", "&mpeg4&&1000&44100&mp3&2&96.5");
    });
    QLocale::setDefault(before);
    EXPECT_TRUE(contains(b.output, "-r 29.970")) << b.output;
    EXPECT_TRUE(contains(b.output, "-b:a 96.5k")) << b.output;
    // The aspect is 1 / 1.778 written at full precision, with a point as the separator.
    EXPECT_TRUE(contains(b.output, "-aspect 0.562429696287964")) << b.output;
    EXPECT_FALSE(contains(b.output, ",")) << b.output;
}

TEST(OptionStrings, OverlayCopyWithoutAPictureSwitchesThePictureOff)
{
    TOutFileSet s;
    baseTask(s);
    s.chkAddImageChecked = true;
    s.edtImageFileText = QStringLiteral("/nowhere/logo.png");
    s.chkAddTextChecked = true;
    s.edtAddTextText = QStringLiteral("Hi");
    s.AddTextStartTimeValue = 1;
    s.AddTextEndTimeValue = 2;
    media::TOutputOptions o;
    SetOutputOptions(o, s, outContext());
    // No image can be read from the file and no bitmap is given, so SetOutputOptions clears the
    // checkbox and the file text in the task.
    EXPECT_FALSE(s.chkAddImageChecked);
    EXPECT_TRUE(s.edtImageFileText.isEmpty());
    EXPECT_FALSE(o.AddImgEnabled);
    EXPECT_TRUE(o.AddTxetEnabled);
    EXPECT_TRUE(o.VideoOutputHook);  // the text still needs the hook
    EXPECT_EQ(o.AddTxet, QStringLiteral("Hi"));
    EXPECT_EQ(o.AddTextEndTime, 2);

    TOutFileSet p;
    baseTask(p);
    p.chkAddImageChecked = true;
    // The second task gives an in-memory bitmap, so the image is used. The same o is filled again,
    // and its fields are overwritten.
    p.AddBitmap = QImage(8, 4, QImage::Format_ARGB32);
    p.AddBitmap.fill(Qt::red);
    p.edtAlphaBlendValue = 128;
    p.AudioFilterChennls = 2;
    SetOutputOptions(o, p, outContext());
    EXPECT_TRUE(o.AddImgEnabled);
    EXPECT_EQ(o.FBitmapImg.size(), QSize(8, 4));
    EXPECT_EQ(o.AlphaBlendValue, 128);
    // With two audio filter channels the audio hook is expected on.
    EXPECT_TRUE(o.AudioOutputHook);
    EXPECT_EQ(o.AudioFilterChennls, 2);
}

// A watermark known by its file alone (a task read back from the settings) is read as it is seen:
// a 40 x 20 photo marked as turned right stands 20 x 40 with its left side on top.
TEST(OptionStrings, AWatermarkReadFromItsFileStandsAsSeen)
{
    QTemporaryDir dir;
    QImage stored(40, 20, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    const QString logo = dir.filePath(QStringLiteral("logo.jpg"));
    // The number passed is the orientation mark, which the comment above describes as turned
    // right.
    ASSERT_TRUE(saveMarkedJpeg(stored, logo, 6));
    TOutFileSet s;
    baseTask(s);
    s.chkAddImageChecked = true;
    s.edtImageFileText = logo;
    media::TOutputOptions o;
    SetOutputOptions(o, s, outContext());
    ASSERT_TRUE(o.AddImgEnabled);
    // Width and height swap: 40x20 stands as 20x40.
    ASSERT_EQ(o.FBitmapImg.size(), QSize(20, 40));
    // JPEG is lossy, so the test checks that a channel is above 200 rather than an exact colour:
    // red near the top, blue near the bottom.
    EXPECT_GT(qRed(o.FBitmapImg.pixel(10, 2)), 200);
    EXPECT_GT(qBlue(o.FBitmapImg.pixel(10, 37)), 200);
}

TEST(ProfileReaders, SizeAndKind)
{
    const auto sized = ParseProfileString(profile("mp4", "MP4", "640*480&mpeg4&&1000&44100&mp3&2&128"));
    const auto keep = ParseProfileString(profile("mp4", "MP4", "&mpeg4&&1000&44100&mp3&2&128"));
    // A size that is not numeric reads as width 0 and height 0.
    const auto broken = ParseProfileString(profile("mp4", "MP4", "abc*x&mpeg4&&1000&44100&mp3&2&128"));
    EXPECT_EQ(GetVedioWidth(sized), 640);
    EXPECT_EQ(GetVedioHeight(sized), 480);
    EXPECT_EQ(GetVedioWidthHeight(sized), QStringLiteral("640,480"));
    EXPECT_EQ(GetVedioWidth(keep), 640);
    EXPECT_EQ(GetVedioHeight(keep), 0);
    EXPECT_EQ(GetVedioWidthHeight(keep), QString());
    EXPECT_EQ(GetVedioWidth(broken), 0);
    EXPECT_EQ(GetVedioHeight(broken), 0);
    EXPECT_FALSE(IsAudioOnlyProfile(sized));
    EXPECT_TRUE(IsAudioOnlyProfile(ParseProfileString(profile("mp3", "MP3", "&&&&44100&mp3&2&128"))));
    // A video bitrate alone makes a profile not audio-only, even with no size or video codec.
    EXPECT_FALSE(IsAudioOnlyProfile(ParseProfileString(profile("mp4", "MP4", "&&&300&44100&mp3&2&128"))));
}

}  // namespace

namespace {

TEST(OptionStrings, EncoderNamesOfTheTablesOpenInThisBuild)
{
    // The tables keep their historic names; the engine maps those this FFmpeg lacks.
    for (const char* name : {"libxvid", "libx264", "msmpeg4", "rv10", "flv", "dvvideo", "mpeg4", "libvpx", "wmv2",
                             "libfaac", "libmp3lame", "wmav2", "libvorbis", "pcm_s16le", "aac"})
        EXPECT_FALSE(media::resolveEncoderName(name).empty()) << name;
}

}  // namespace
