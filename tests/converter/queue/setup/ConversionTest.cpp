// Real conversions through the encoder with the task set-up: overlays land where and when
// they should, a channel is silenced, failures become rejected-list lines, a film's own
// picture subtitles are drawn and its picture is the one the list describes; a song keeps its
// cover and tags.
#include "tests/converter/queue/setup/ConversionFixture.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/setup/OverlayHooks.h"
#include "converter/queue/setup/TaskProgress.h"
#include "converter/queue/setup/TaskSetup.h"
#include "converter/queue/sources/SourceProbe.h"
#include "platform/avs/ScriptInput.h"
#include "tests/support/VobSubWriter.h"

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

using namespace converter;

namespace {

// Default frame size of makeClip and frames(); one fixed size lets frames() cut the raw stream
// into equal slices.
constexpr int W = 160, H = 120;
// An AVI with FFV1 pictures and 16-bit PCM sound, both lossless codecs, so the pixel and sample
// checks are not blurred by compression.
const QString kAviProfile = QStringLiteral("C||k||T||avi||0&AVI@&ffv1&&0&44100&pcm_s16le&2&0+&&&&&&&");

// Runs the ffmpeg program found on the PATH, quietly and overwriting its outputs. Returns true
// only if it started, ended within 120 s, exited normally and returned 0.
bool ffmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Rgb {
    int r, g, b;
};

// Adds to ConversionFixture the helpers that make sources, build tasks, run an encoder to its end
// and read the output back as pixels.
class Conversion : public ConversionFixture {
protected:
    // The application and the script input are set up once for the whole suite, before its first
    // test.
    static void SetUpTestSuite() { startApplication("setup_conversion"); }

    // A dark grey 3 s clip, 440 Hz on the left and 660 Hz on the right.
    QString makeClip(const QString& name, double seconds = 3, int w = W, int h = H)
    {
        const QString path = dir.filePath(name);
        // lavfi renders a solid 0x202020 picture and two sines of amplitude 0.3 on separate
        // channels; the clip is written with FFV1 and 16-bit PCM.
        EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=0x202020:size=%1x%2:rate=25").arg(w).arg(h),
                            "-f", "lavfi", "-i",
                            "aevalsrc=0.3*sin(2*PI*440*t)|0.3*sin(2*PI*660*t):s=44100:c=stereo", "-t",
                            QString::number(seconds), "-c:v", "ffv1", "-c:a", "pcm_s16le", path}));
        return path;
    }

    // Builds a plain media-file task for the AVI profile, with the source facts a probe would
    // give, so tests can skip probing. id becomes TaskID, the number that heads the task's
    // rejected lines.
    std::unique_ptr<TMyRec> task(const QString& input, int id)
    {
        auto rec = std::make_unique<TMyRec>();
        rec->TaskID = id;
        rec->ImageIndex = TaskKind::MediaFile;
        rec->OutFileSet = std::make_unique<TOutFileSet>();
        TOutFileSet& s = *rec->OutFileSet;
        s.FileName = input;
        // Only a file name is given here; the set-up places it in the output folder, as
        // OverlaysAppearOnlyInsideTheirWindowsAndOneChannelIsSilenced checks.
        s.OutputFileName = QFileInfo(input).completeBaseName() + QStringLiteral(".avi");
        s.ProfileStr = kAviProfile;
        s.IFP_VideoWidth = W;
        s.IFP_VideoHeight = H;
        s.IFP_VideoFrameRate = 25;
        s.IFP_InputChannels = 2;
        s.IFP_FirstVideoStreamIndex = 0;
        s.IFP_DisplayAspectRatio = QStringLiteral("1.333");
        return rec;
    }

    // Sets the task up on an encoder of its own and runs it to its end.
    void convert(TMyRec& rec)
    {
        // terminates is never cleared here, so front() is the first event of the whole test; a
        // test that converts more than once must clear it before each call.
        media::TFFEncoder encoder;
        InstallHooks(encoder);   // as the run's encoders have them
        // An ASSERT inside this void helper leaves only convert, so callers check
        // HasFatalFailure() afterwards to stop the test.
        ASSERT_TRUE(AddVideoFileToTaskList(encoder, rec, context)) << rejected.lines().join(u'\n').toStdString();
        ASSERT_TRUE(run(encoder));
        EXPECT_TRUE(terminates.front().Finished) << terminates.front().ExceptionMsg.toStdString();
    }

    // Runs the encoder's tasks in a local event loop until the OnTerminate event with a negative
    // TaskIndex, which marks the end of the run. Returns false if 120 s pass first.
    bool run(media::TFFEncoder& encoder)
    {
        QEventLoop loop;
        bool ended = false;
        QObject::connect(&encoder, &media::TFFEncoder::OnTerminate, &loop,
                         [&](media::TFFEncoder*, const media::TTerminateInfo& info) {
                             terminates.push_back(info);
                             // Events with a TaskIndex of 0 or more belong to single tasks; they
                             // are kept but do not end the wait.
                             if (info.TaskIndex < 0) {
                                 ended = true;
                                 loop.quit();
                             }
                         });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        encoder.Start(1);
        // If the end event already came during Start, the loop is skipped, so the wait is entered
        // only while the run is still going.
        if (!ended)
            loop.exec();
        return ended;
    }

    // Every decoded frame of a file as RGB.
    std::vector<QImage> frames(const QString& file, int w = W, int h = H)
    {
        // The whole file is decoded into one raw rgb24 file, 3 bytes a pixel, overwritten by each
        // call.
        const QString raw = dir.filePath(QStringLiteral("frames.rgb"));
        EXPECT_TRUE(ffmpeg({"-i", file, "-f", "rawvideo", "-pix_fmt", "rgb24", raw}));
        QFile f(raw);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        std::vector<QImage> out;
        // At 160x120 a frame is 57600 bytes; a tail too short to hold a whole frame is dropped.
        const int size = w * h * 3;
        for (int at = 0; at + size <= all.size(); at += size)
            out.push_back(QImage(reinterpret_cast<const uchar*>(all.constData() + at), w, h, w * 3,
                                 QImage::Format_RGB888)
                              .convertToFormat(QImage::Format_RGB32));
        return out;
    }

    static Rgb at(const QImage& img, int x, int y)
    {
        const QRgb p = img.pixel(x, y);
        return {qRed(p), qGreen(p), qBlue(p)};
    }

    // Every OnTerminate info of the test, in arrival order.
    std::vector<media::TTerminateInfo> terminates;
};

TEST_F(Conversion, OverlaysAppearOnlyInsideTheirWindowsAndOneChannelIsSilenced)
{
    const QString input = makeClip(QStringLiteral("grey.avi"));
    auto rec = task(input, 7);
    TOutFileSet& s = *rec->OutFileSet;
    // A 20x20 red logo whose top-left 4x4 corner is white, the transparent colour set below. Frame
    // pixels 100 to 103 by 50 to 53 therefore keep the picture.
    QImage logo(20, 20, QImage::Format_RGB32);
    logo.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            logo.setPixel(x, y, qRgb(255, 255, 255));  // keyed out
    s.chkAddImageChecked = true;
    s.AddBitmap = logo;
    // Placed at (100, 50), the logo covers x 100 to 119 and y 50 to 69.
    s.sEdAddImageLeftValue = 100;
    s.sEdAddImageTopValue = 50;
    s.edtAlphaBlendValue = 255;
    s.btnTransparentColorColorValue = 0xFFFFFF;
    // In microseconds: 1 s to 2 s, the window the frame checks below expect.
    s.AddImgStartTimeValue = 1000000;
    s.AddImgEndTimeValue = 2000000;
    s.chkAddTextChecked = true;
    s.edtAddTextText = QStringLiteral("WWW");
    s.TextFontDalog.name = QStringLiteral("DejaVu Sans");
    s.TextFontDalog.size = 18;
    s.TextFontDalog.color = 0xFFFFFF;
    s.sEdAddTextLeftValue = 4;
    s.sEdAddTextTopValue = 4;
    // 0.4 s to 0.8 s, the text window checked below.
    s.AddTextStartTimeValue = 400000;
    s.AddTextEndTimeValue = 800000;
    s.AudioFilterChennls = 1;  // keep the left channel

    media::TFFEncoder encoder;
    InstallHooks(encoder);
    encoder.Tag = 7;  // the run's, set on the main thread before the set-up
    ASSERT_TRUE(AddVideoFileToTaskList(encoder, *rec, context)) << rejected.lines().join(u'\n').toStdString();
    EXPECT_EQ(encoder.Tag, 7);
    // This is the first task on this encoder, hence index 0; the task's ID, 7, is kept in
    // BakupTaskInex.
    EXPECT_EQ(rec->TaskIndex, 0);
    EXPECT_EQ(rec->BakupTaskInex, 7);
    const QString output = context.options.outputFolder + QStringLiteral("grey.avi");
    // The bare file name was turned into a path in the output folder.
    EXPECT_EQ(s.OutputFileName, output);
    ASSERT_TRUE(run(encoder));
    ASSERT_FALSE(terminates.empty());
    EXPECT_TRUE(terminates.front().Finished) << terminates.front().ExceptionMsg.toStdString();

    const std::vector<QImage> f = frames(output);
    // 3 s at 25 frames a second gives 75 frames.
    ASSERT_EQ(f.size(), 75u);
    auto isRed = [](Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; };
    // The clip's grey is 0x20 = 32 in each channel; 12 is allowed for colour conversion.
    auto isGrey = [](Rgb c) { return std::abs(c.r - 32) < 12 && std::abs(c.g - 32) < 12 && std::abs(c.b - 32) < 12; };
    // Frame n is at n x 40 ms: the picture window (1 s, 2 s) holds frames 26 to 49.
    for (int n : {0, 25, 50, 74})
        EXPECT_TRUE(isGrey(at(f[n], 110, 60))) << "frame " << n;
    // Frames 25 (1.00 s) and 50 (2.00 s), checked just above, lie on the window's edges and show
    // no logo, so both ends are open. Frames 26, 37 and 49 fall inside.
    for (int n : {26, 37, 49}) {
        EXPECT_TRUE(isRed(at(f[n], 110, 60))) << "frame " << n;
        // (119, 69) is the logo's last pixel, (101, 51) lies in its keyed corner, and (121, 71)
        // lies just outside it.
        EXPECT_TRUE(isRed(at(f[n], 119, 69))) << "frame " << n;
        EXPECT_TRUE(isGrey(at(f[n], 101, 51))) << "key colour drawn in frame " << n;
        EXPECT_TRUE(isGrey(at(f[n], 121, 71))) << "beyond the picture in frame " << n;
    }
    // The text window (0.4 s, 0.8 s) holds frames 11 to 19.
    auto bright = [&](const QImage& img) {
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x)
                n += at(img, x, y).g > 150;
        return n;
    };
    // Frames 10 (0.40 s) and 20 (0.80 s) lie on the text window's edges and stay clean, as does
    // 30; frames 11, 15 and 19 fall inside.
    for (int n : {10, 20, 30})
        EXPECT_EQ(bright(f[n]), 0) << "frame " << n;
    for (int n : {11, 15, 19})
        EXPECT_GT(bright(f[n]), 40) << "frame " << n;

    // The right channel is silent, the left one keeps its tone.
    const QString pcm = dir.filePath(QStringLiteral("sound.pcm"));
    // Forces two 16-bit channels, so the buffer interleaves left and right samples.
    ASSERT_TRUE(ffmpeg({"-i", output, "-f", "s16le", "-ac", "2", pcm}));
    QFile sound(pcm);
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QByteArray bytes = sound.readAll();
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.constData());
    int peak[2] = {0, 0};
    // bytes.size()/2 is the number of samples; i steps over one left-right pair at a time, and the
    // i + 1 bound keeps a lone trailing sample out.
    for (qsizetype i = 0; i + 1 < bytes.size() / 2; i += 2)
        for (int c = 0; c < 2; ++c)
            peak[c] = std::max(peak[c], std::abs(int(samples[i + c])));
    // More than 2 s of 16-bit stereo: 44100 pairs a second, times 4 bytes, times 2.
    EXPECT_GT(bytes.size(), 44100 * 4 * 2);
    // A sine of amplitude 0.3 peaks near 0.3 x 32767, about 9830, above 8000.
    EXPECT_GT(peak[0], 8000);
    EXPECT_EQ(peak[1], 0);

    // The finished task gets its mark through the terminate event.
    TaskTree tree;
    // A one-node tree whose TaskID is the run's 7; after the terminate event, that node's progress
    // must read 100.
    TaskNode* node = tree.addChild(nullptr);
    node->data().TaskID = 7;
    FFVCLTerminate(tree, &encoder, terminates.front(), {});
    EXPECT_DOUBLE_EQ(node->data().Progress, 100);
}

TEST_F(Conversion, AnExistingOutputIsKeptUnlessTheRunConfirmedOverwriting)
{
    const QString input = makeClip(QStringLiteral("short.avi"), 0.4);
    const QString existing = context.options.outputFolder + QStringLiteral("short.avi");
    // A copy of the source sits where the output would go, so the set-up picks another name,
    // short_1.avi, and leaves the copy alone.
    ASSERT_TRUE(QFile::copy(input, existing));
    auto rec = task(input, 1);
    media::TFFEncoder encoder;
    ASSERT_TRUE(AddVideoFileToTaskList(encoder, *rec, context));
    EXPECT_EQ(rec->OutFileSet->OutputFileName, context.options.outputFolder + QStringLiteral("short_1.avi"));
    EXPECT_TRUE(QFile::exists(existing));

    // Output folder equal to the input's folder, overwriting confirmed: the input survives.
    context.options.outputFolder = dir.path();
    // Now the output folder is the source's own folder: with overwriting confirmed, the plain name
    // would be the source itself, yet the task still gets short_1.avi.
    context.options.overwriteConfirmed = true;
    auto same = task(input, 2);
    media::TFFEncoder second;
    ASSERT_TRUE(AddVideoFileToTaskList(second, *same, context));
    EXPECT_EQ(same->OutFileSet->OutputFileName, dir.filePath(QStringLiteral("short_1.avi")));
    ASSERT_TRUE(run(second));
    EXPECT_TRUE(terminates.front().Finished);
    // 0.4 s at 25 fps is 10 frames, so the source is still whole after the run.
    EXPECT_EQ(frames(input).size(), 10u);
}

TEST_F(Conversion, FailuresBecomeRejectedLines)
{
    const QString input = makeClip(QStringLiteral("ok.avi"), 0.4);
    media::TFFEncoder encoder;

    auto missing = task(dir.filePath(QStringLiteral("missing.avi")), 1);
    EXPECT_FALSE(AddVideoFileToTaskList(encoder, *missing, context));

    // An encoder this FFmpeg lacks is refused with the start-up check's reason; one the engine
    // cannot open for pictures fails with the engine's words.
    auto badCodec = task(input, 2);
    badCodec->OutFileSet->ProfileStr = QStringLiteral("C||k||T||avi||0&AVI@&nosuchcodec&&0&44100&pcm_s16le&2&0+");
    EXPECT_FALSE(AddVideoFileToTaskList(encoder, *badCodec, context));
    auto wrongKind = task(input, 3);
    wrongKind->OutFileSet->ProfileStr = QStringLiteral("C||k||T||avi||0&AVI@&pcm_s16le&&0&44100&pcm_s16le&2&0+");
    EXPECT_FALSE(AddVideoFileToTaskList(encoder, *wrongKind, context));
    EXPECT_EQ(encoder.TasksCount(), 0);

    // Each refused task adds two lines: its TaskID and source, then the reason indented by four
    // spaces.
    const QStringList lines = rejected.lines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("1. ") + dir.filePath(QStringLiteral("missing.avi")));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("    File open error! "))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("2. ") + input);
    // The reason for the unknown encoder is the UI text table's RunResult/Unavailable entry,
    // formatted with the file name, "T" and the encoder named in the profile.
    EXPECT_EQ(lines[3], QStringLiteral("    ") + uiTexts().format(QStringLiteral("RunResult"), QStringLiteral("Unavailable"),
                                                              {QStringLiteral("ok.avi"), QStringLiteral("T"),
                                                               QStringLiteral("an encoder (nosuchcodec)")}));
    EXPECT_EQ(lines[4], QStringLiteral("3. ") + input);
    EXPECT_TRUE(lines[5].startsWith(QLatin1String("    Cannot convert, error: "))) << lines[5].toStdString();

    // Stop All before the task is added: nothing reaches the encoder.
    stopped = true;
    auto late = task(input, 4);
    EXPECT_FALSE(AddVideoFileToTaskList(encoder, *late, context));
    EXPECT_EQ(encoder.TasksCount(), 0);
    // A stopped run refuses silently: no line is added to the six already there.
    EXPECT_EQ(rejected.count(), 6);
}

TEST_F(Conversion, MergedInputsAreJoinedOrTheTaskIsRemoved)
{
    const QString a = makeClip(QStringLiteral("a.avi"), 0.4);
    const QString b = makeClip(QStringLiteral("b.avi"), 0.4);
    enableScripts();
    // Builds a MergedItem task on source a whose parts are clones of plain tasks for the given
    // inputs, each given a 44100 Hz sample rate.
    auto merged = [&](int id, const QStringList& inputs) {
        auto rec = task(a, id);
        rec->ImageIndex = TaskKind::MergedItem;
        rec->InputFileNameList = inputs;
        rec->OutFileSet->IFP_AudioSampleRate = 44100;
        for (const QString& in : inputs) {
            auto part = task(in, 0);
            part->OutFileSet->IFP_AudioSampleRate = 44100;
            rec->PartSets.push_back(std::shared_ptr<const TOutFileSet>(part->OutFileSet->clone()));
        }
        return rec;
    };

    // With one part missing, the whole task is refused before it reaches the encoder, leaving two
    // rejected lines.
    auto broken = merged(5, {a, dir.filePath(QStringLiteral("gone.avi"))});
    media::TFFEncoder encoder;
    EXPECT_FALSE(AddTaskToEncoder(encoder, *broken, context));
    EXPECT_EQ(encoder.TasksCount(), 0);
    ASSERT_EQ(rejected.count(), 2);
    EXPECT_TRUE(rejected.lines()[1].startsWith(QLatin1String("    File open error! ")));

    auto joined = merged(6, {a, b});
    joined->OutFileSet->OutputFileName = QStringLiteral("Merge1.avi");
    media::TFFEncoder joiner;
    ASSERT_TRUE(AddTaskToEncoder(joiner, *joined, context)) << rejected.lines().join(u'\n').toStdString();
    // Joining goes through a script: the task's FileName now names a .avs file.
    EXPECT_TRUE(joined->OutFileSet->FileName.endsWith(QLatin1String(".avs")));
    ASSERT_TRUE(run(joiner));
    EXPECT_TRUE(terminates.front().Finished) << terminates.front().ExceptionMsg.toStdString();
    // Two 0.4 s parts of 10 frames each give 20.
    EXPECT_EQ(frames(context.options.outputFolder + QStringLiteral("Merge1.avi")).size(), 20u);
}

TEST_F(Conversion, ATaskReadThroughItsScript)
{
    // 320x180 into a 320*240 profile with bars: 30 rows above and below (added by the
    // conversion's filters, after any colour), and the script cuts 0.4 s to 1.2 s itself
    // (frames 10 to 30).
    const QString input = makeClip(QStringLiteral("wide clip.avi"), 2, 320, 180);
    enableScripts();
    auto rec = task(input, 9);
    TOutFileSet& s = *rec->OutFileSet;
    s.IFP_VideoWidth = 320;
    s.IFP_VideoHeight = 180;
    s.IFP_DisplayAspectRatio = QStringLiteral("1.778");
    s.ProfileStr = QStringLiteral("C||k||T||avi||0&AVI@320*240&ffv1&&0&44100&pcm_s16le&2&0+&&&&&&&");
    s.AutoPadBlackBarOrCropLeftRight = 1;
    s.chkCropAddBarChecked = true;
    s.chkCutClipChecked = true;
    s.trcPreviewSelStart = 400000;
    s.trcPreviewSelEnd = 1200000;

    convert(*rec);
    ASSERT_FALSE(HasFatalFailure());
    // The first script from the fresh ScriptFiles that enableScripts made.
    EXPECT_EQ(s.toAVSFileName, scripts->tempFolder() + QStringLiteral("~temp0.avs"));
    EXPECT_FALSE(s.hasAutoPadBlackBar);   // the script adds no bars
    EXPECT_TRUE(s.chkCutClipChecked);  // the task keeps its trim for the next run

    const std::vector<QImage> f = frames(context.options.outputFolder + QStringLiteral("wide clip.avi"), 320, 240);
    // 0.4 s to 1.2 s is 0.8 s, or 20 frames at 25 fps; one more is allowed at the cut's edge.
    ASSERT_GE(f.size(), 20u);
    EXPECT_LE(f.size(), 21u);
    auto level = [](Rgb c) { return (c.r + c.g + c.b) / 3; };
    // On the first and last frames, rows 10 and 230 lie in the 30-row bars and row 120 in the
    // picture.
    for (size_t n : {size_t(0), f.size() - 1}) {
        EXPECT_LT(level(at(f[n], 160, 10)), 8) << "bar, frame " << n;
        EXPECT_LT(level(at(f[n], 160, 230)), 8) << "bar, frame " << n;
        EXPECT_NEAR(level(at(f[n], 160, 120)), 32, 10) << "picture, frame " << n;
    }
}

TEST_F(Conversion, ProgressivePicturesAreNotDeinterlaced)
{
    // Alternating light and dark rows: any field interpolation would smear them together.
    const QString input = dir.filePath(QStringLiteral("stripes.avi"));
    // geq writes luma 16 on even rows and 235 on odd rows, with neutral chroma.
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i",
                        QStringLiteral("color=c=black:size=%1x%2:rate=25,format=yuv444p,"
                                       "geq=lum='if(mod(Y\\,2)\\,235\\,16)':cb=128:cr=128").arg(W).arg(H),
                        "-t", "0.4", "-c:v", "ffv1", input}));
    auto rec = task(input, 4);
    // The source has no sound stream, so the task says 0 channels.
    rec->OutFileSet->IFP_InputChannels = 0;
    media::TFFEncoder encoder;
    ASSERT_TRUE(AddVideoFileToTaskList(encoder, *rec, context)) << rejected.lines().join(u'\n').toStdString();
    ASSERT_TRUE(run(encoder));
    const std::vector<QImage> f = frames(context.options.outputFolder + QStringLiteral("stripes.avi"));
    ASSERT_EQ(f.size(), 10u);
    // Rows 60 and 61 of the first and last frames must stay dark and light; any averaging of
    // neighbouring rows would pull both toward the middle.
    for (int n : {0, 9}) {
        const int even = qGreen(f[n].pixel(80, 60)), odd = qGreen(f[n].pixel(80, 61));
        EXPECT_LT(even, 40) << "frame " << n;
        EXPECT_GT(odd, 200) << "frame " << n;
    }
}

// Turned a quarter clockwise at the source's size: the turned picture whole, with square pixels
// and its corner where the ffmpeg tool puts it; a PNG logo over it keeps its transparent half.
TEST_F(Conversion, AQuarterTurnWritesTheTurnedPictureUnderAKeptTransparency)
{
    const QString input = dir.filePath(QStringLiteral("corner.avi"));
    // A grey 160x120 clip with a white 24x16 box at its top-left corner.
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i",
                        QStringLiteral("color=c=0x808080:size=%1x%2:rate=25,drawbox=x=0:y=0:w=24:h=16:c=white:t=fill")
                            .arg(W)
                            .arg(H),
                        "-t", "0.4", "-c:v", "ffv1", input}));
    // A 40x20 logo whose left half is opaque green and whose right half is fully transparent.
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            logo.setPixel(x, y, qRgba(0, 200, 0, 255));
    const QString png = dir.filePath(QStringLiteral("half.png"));
    ASSERT_TRUE(logo.save(png));
    auto rec = task(input, 5);
    TOutFileSet& s = *rec->OutFileSet;
    s.IFP_InputChannels = 0;
    s.RotateDegree = 1;
    s.chkAddImageChecked = true;
    s.edtImageFileText = png;
    s.sEdAddImageLeftValue = 20;
    // After the turn the frame is 120 wide and 160 high; at (20, 100) the logo covers x 20 to 59
    // and y 100 to 119.
    s.sEdAddImageTopValue = 100;
    s.edtAlphaBlendValue = 255;
    // No logo pixel is magenta, so this key colour removes nothing and only the PNG's own
    // transparency is tested.
    s.btnTransparentColorColorValue = 0xFF00FF;
    s.AddImgStartTimeValue = 0;
    s.AddImgEndTimeValue = 10000000;
    convert(*rec);
    ASSERT_FALSE(HasFatalFailure());
    const QString output = context.options.outputFolder + QStringLiteral("corner.avi");

    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v", "-show_entries",
                                            "stream=width,height,sample_aspect_ratio", "-of", "csv=p=0", output});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString facts = QString::fromLatin1(probe.readAll()).trimmed();
    // The turned frame must be 120x160 with square pixels, or with no ratio recorded; ffprobe may
    // print that as 1:1, 0:1 or N/A.
    EXPECT_TRUE(facts == QStringLiteral("%1,%2,1:1").arg(H).arg(W) || facts == QStringLiteral("%1,%2,0:1").arg(H).arg(W) ||
                facts == QStringLiteral("%1,%2,N/A").arg(H).arg(W))
        << facts.toStdString();

    const QString tool = dir.filePath(QStringLiteral("tool.avi"));
    // transpose=1 is ffmpeg's quarter turn clockwise; its output is the reference for where the
    // white corner lands.
    ASSERT_TRUE(ffmpeg({"-i", input, "-vf", "transpose=1", "-c:v", "ffv1", tool}));
    const std::vector<QImage> ours = frames(output, H, W), theirs = frames(tool, H, W);
    ASSERT_FALSE(ours.empty());
    ASSERT_FALSE(theirs.empty());
    // Bounding box of all near-white pixels, those with red and green above 220.
    auto white = [](const QImage& f) {
        QRect box;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x)
                if (qRed(f.pixel(x, y)) > 220 && qGreen(f.pixel(x, y)) > 220)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    EXPECT_EQ(white(ours[0]), white(theirs[0]));
    // After the clockwise turn the 24x16 box sits at the top right: x 104 to 119, 16 wide and 24
    // high.
    EXPECT_EQ(white(theirs[0]), QRect(H - 16, 0, 16, 24));
    // The picture's window starts after the first frame (strictly after 0).
    ASSERT_GT(ours.size(), 2u);
    // (30, 110) falls in the logo's opaque half; (50, 110) falls in its transparent half and must
    // show the source's 0x80 grey.
    const Rgb green = at(ours[2], 30, 110), clear = at(ours[2], 50, 110);
    EXPECT_TRUE(green.g > 170 && green.r < 40 && green.b < 40) << green.r << "," << green.g << "," << green.b;
    EXPECT_TRUE(std::abs(clear.r - 128) < 10 && std::abs(clear.g - 128) < 10 && std::abs(clear.b - 128) < 10)
        << clear.r << "," << clear.g << "," << clear.b;
}

TEST_F(Conversion, SubtitlesBurntInThroughTheScript)
{
    const QString input = makeClip(QStringLiteral("talk.avi"), 0.4);
    const QString subtitle = dir.filePath(QStringLiteral("talk.ASS"));
    {
        QFile f(subtitle);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An ASS file sized for 160x120: white bold 40-point text, bottom-centred, shown from 0 to
        // 5 s, longer than the clip.
        f.write("[Script Info]\nScriptType: v4.00+\nPlayResX: 160\nPlayResY: 120\n\n[V4+ Styles]\n"
                "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
                "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
                "Alignment, MarginL, MarginR, MarginV, Encoding\n"
                "Style: Default,DejaVu Sans,40,&H00FFFFFF,&H00FFFFFF,&H00FFFFFF,&H00000000,1,0,0,0,100,100,0,0,1,0,0,"
                "2,0,0,5,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
                "Text\nDialogue: 0,0:00:00.00,0:00:05.00,Default,,0,0,0,,HHHH\n");
    }
    enableScripts();
    auto rec = task(input, 11);
    rec->OutFileSet->SubtitleEnabled = true;
    rec->OutFileSet->SubtitleFile = subtitle;
    convert(*rec);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<QImage> f = frames(context.options.outputFolder + QStringLiteral("talk.avi"));
    ASSERT_EQ(f.size(), 10u);
    int bright = 0;
    // Counts pixels in the lower half of frame 5 (0.2 s) whose green exceeds 200; the 0x20 grey
    // alone gives none.
    for (int y = 60; y < H; ++y)
        for (int x = 0; x < W; ++x)
            bright += at(f[5], x, y).g > 200;
    EXPECT_GT(bright, 100);
}

TEST_F(Conversion, PictureSubtitlesBurntInThroughTheScript)
{
    const QString input = makeClip(QStringLiteral("dvd rip.avi"), 0.8);
    // Drawn for a 720x576 frame: a red box over the lower half, from 0.2 s to 0.6 s.
    const QString base = dir.filePath(QStringLiteral("dvd rip"));
    QString error;
    ASSERT_TRUE(testmedia::writeVobSub(base, 720, 576, {{"en", {{200, 600, 0, 288, 720, 288, 0xFF0000}}}}, 0, &error))
        << error.toStdString();
    enableScripts();
    auto rec = task(input, 12);
    rec->OutFileSet->SubtitleEnabled = true;
    rec->OutFileSet->SubtitleFile = base + QStringLiteral(".sub");
    convert(*rec);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<QImage> f = frames(context.options.outputFolder + QStringLiteral("dvd rip.avi"));
    // 0.8 s at 25 fps gives 20 frames.
    ASSERT_EQ(f.size(), 20u);
    // Frame 10 is at 0.4 s, inside the cue, and frame 17 at 0.68 s, after it. (80, 90) lies in the
    // lower half of the 120-row frame and (80, 30) in the upper half.
    const Rgb shown = at(f[10], 80, 90), above = at(f[10], 80, 30), later = at(f[17], 80, 90);
    EXPECT_GT(shown.r, 200);
    EXPECT_LT(shown.g, 40);
    EXPECT_LT(above.r, 50);  // the upper half keeps the picture
    EXPECT_LT(later.r, 50);  // after its stop time
}

TEST_F(Conversion, ASoundOnlySourceNeverGoesThroughAScript)
{
    // Surround sound with the settings that would ask for a script on a video.
    const QString input = dir.filePath(QStringLiteral("concert.wav"));
    // One second of six-channel 5.1 sound at 48 kHz.
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "aevalsrc=0.1|0.1|0.1|0.1|0.1|0.1:s=48000:d=1:channel_layout=5.1",
                        "-c:a", "pcm_s16le", input}));
    enableScripts();
    auto rec = task(input, 13);
    TOutFileSet& s = *rec->OutFileSet;
    s.OutputFileName = QStringLiteral("concert.wav");
    s.ProfileStr = QStringLiteral("C||k||T||wav||0&WAV@&&&0&44100&pcm_s16le&2&1411+&&&&&&&");
    // No video stream: FirstVideoStreamIndex is -1.
    s.IFP_FirstVideoStreamIndex = -1;
    s.IFP_InputChannels = 6;
    s.AutoPadBlackBarOrCropLeftRight = 1;
    s.SubtitleEnabled = true;
    s.SubtitleFile = dir.filePath(QStringLiteral("concert.srt"));
    convert(*rec);
    ASSERT_FALSE(HasFatalFailure());
    // No script file was named for the task.
    EXPECT_TRUE(s.toAVSFileName.isEmpty());
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=channels,sample_rate", "-of",
                                            "csv=p=0", context.options.outputFolder + QStringLiteral("concert.wav")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    // The WAV holds the profile's 44100 Hz and 2 channels, not the source's 48 kHz and 6.
    EXPECT_EQ(QString::fromLatin1(probe.readAll()).trimmed(), QStringLiteral("44100,2"));
}

// Profiles as the shipped list has them, on the task's first audio line.
const QString kMp4Profile = QStringLiteral("C||k||T||mp4||6&MP4@640*480&h264&25&1200&44100&aac&2&128+&&&&&&&");
const QString kMp4OriginalProfile = QStringLiteral("C||k||T||mp4||6&MP4@Original&h264&Original&1500&44100&aac&2&128+&&&&&&&");
const QString kMkvProfile = QStringLiteral("C||k||T||matroska||8&MKV@640*480&h264&25&1200&44100&aac&2&128+&&&&&&&");
const QString kAppleTvProfile = QStringLiteral("C||k||T||mp4||18&MP4@1280*720&h264&25&3000&48000&aac&2&192+&&&&&&&");

struct FilmCase {
    const char* name;
    // Points at one of the profile constants in this file, which outlive every test.
    const QString* profile;
    const char* output;
    // Copied into context.hideOwnSubtitles by convertFilm.
    bool hideOwnSubtitles = false;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const FilmCase& c, std::ostream* os) { *os << c.name; }

class FilmConversion : public Conversion {
protected:
    // The input probed as the list probes it, converted with the profile.
    QString convertFilm(const QString& input, const FilmCase& c)
    {
        // The probe runs on an encoder of its own; convert later sets the task up on a separate
        // one.
        media::TFFEncoder probe;
        ProbeContext pc;
        pc.profileLine = *c.profile;
        pc.outputFolder = context.options.outputFolder;
        ProbedSource p = ProbeSource(input, pc, probe);
        // This is an EXPECT, so a failed probe is reported and the conversion is still tried.
        EXPECT_EQ(p.outcome, ProbedSource::Outcome::Ready) << p.errorText.toStdString();
        TMyRec& rec = p.rec;
        rec.TaskID = 21;
        rec.OutFileSet->OutputFileName = QString::fromUtf8(c.output);
        // Set before enableScripts and convert, so the set-up reads this case's choice.
        context.hideOwnSubtitles = c.hideOwnSubtitles;
        enableScripts();
        convert(rec);
        return context.options.outputFolder + QString::fromUtf8(c.output);
    }

    // The output's picture at a time, squeezed to 64x48.
    QImage pictureAt(const QString& file, double seconds)
    {
        const QString raw = dir.filePath(QStringLiteral("at.rgb"));
        // -ss before -i seeks the input; a single frame is scaled to 64x48 and written as raw
        // rgb24.
        EXPECT_TRUE(ffmpeg({"-ss", QString::number(seconds), "-i", file, "-frames:v", "1", "-s", "64x48", "-f",
                            "rawvideo", "-pix_fmt", "rgb24", raw}));
        QFile f(raw);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        // A short read, for example when no frame exists at that time, gives a null image.
        if (all.size() < 64 * 48 * 3)
            return {};
        return QImage(reinterpret_cast<const uchar*>(all.constData()), 64, 48, 64 * 3, QImage::Format_RGB888)
            .convertToFormat(QImage::Format_RGB32);
    }
};

// Takes each FilmCase as its parameter; FilmConversion supplies convertFilm and pictureAt.
class OwnPictureSubtitles : public FilmConversion, public ::testing::WithParamInterface<FilmCase> {};

// A DVD rip's MKV (H.264, AC-3, one VobSub stream): a red box from 0.4 s to 1.2 s, then a green
// one from 1.6 s to 2.4 s, over the middle of the picture.
TEST_P(OwnPictureSubtitles, AreDrawnAtTheirTimesInTheirColours)
{
    const FilmCase& c = GetParam();
    const QString base = dir.filePath(QStringLiteral("rip"));
    QString error;
    ASSERT_TRUE(testmedia::writeVobSub(base, 720, 576, testmedia::kRedThenGreenCues, 0, &error))
        << error.toStdString();
    const QString film = dir.filePath(QStringLiteral("rip.mkv"));
    // Three streams cut to 3 s: a 320x240 0x202020 picture, a 440 Hz AC-3 sound and the VobSub
    // track copied as it is.
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=0x202020:size=320x240:rate=25", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=48000", "-i", base + QStringLiteral(".idx"), "-map", "0",
                        "-map", "1", "-map", "2", "-t", "3", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                        "yuv420p", "-c:a", "ac3", "-ac", "2", "-c:s", "copy", film}));
    const QString out = convertFilm(film, c);
    ASSERT_FALSE(HasFatalFailure());
    // (32, 24) is the middle of the 64x48 picture. 0.8 s and 2.0 s fall within the red and green
    // cues, 1.4 s between them and 2.7 s after the last one.
    const Rgb first = at(pictureAt(out, 0.8), 32, 24), between = at(pictureAt(out, 1.4), 32, 24),
              next = at(pictureAt(out, 2.0), 32, 24), after = at(pictureAt(out, 2.7), 32, 24);
    // When hidden, both cue times show the 0x202020 background, below 60 in every channel.
    if (c.hideOwnSubtitles) {
        for (const Rgb& p : {first, next})
            EXPECT_LT(std::max({p.r, p.g, p.b}), 60) << "hidden";
        return;
    }
    EXPECT_GT(first.r, 180);
    EXPECT_LT(first.g, 80);
    EXPECT_GT(next.g, 180);
    EXPECT_LT(next.r, 80);
    for (const Rgb& p : {between, after})
        EXPECT_LT(std::max({p.r, p.g, p.b}), 60) << "outside its times";
}

// Three profiles plus the MP4 run with own subtitles hidden; each test is named by FilmCase::name.
INSTANTIATE_TEST_SUITE_P(
    FirstAudioLine, OwnPictureSubtitles,
    ::testing::Values(FilmCase{"Mp4", &kMp4Profile, "rip.mp4"}, FilmCase{"Mkv", &kMkvProfile, "rip out.mkv"},
                      FilmCase{"AppleTv", &kAppleTvProfile, "rip tv.mp4"},
                      FilmCase{"HiddenOwnSubtitle", &kMp4Profile, "hidden.mp4", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct PictureCase {
    const char* name;
    const char* film;     // made by FilmPicture::film()
    int width, height;    // written with the original size
    const char* aspect;
    // Expected duration in seconds, checked within 0.15 s.
    double seconds;
    bool blue;            // the small blue film
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class FilmPicture : public FilmConversion, public ::testing::WithParamInterface<PictureCase> {
protected:
    QString film(const QString& name)
    {
        const QString path = dir.filePath(name);
        const QStringList sound = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"};
        const QStringList codecs = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"};
        const QStringList maps = {"-map", "0", "-map", "1", "-map", "2"};
        // A lone 1000x1000 JPEG picture without its attached-picture mark.
        const QStringList cover = {"-f", "lavfi", "-i", "color=c=red:size=1000x1000:rate=25:d=0.04"};
        const QStringList wide = {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25"};
        bool made = false;
        // 2 s with the blue 160x120 film as stream 0 and a 1280x720 film as stream 1.
        if (name == u"two.mp4")   // a small blue film, then an HD one
            made = ffmpeg(QStringList{"-f", "lavfi", "-i", "color=c=blue:size=160x120:rate=25", "-f", "lavfi", "-i",
                                      "testsrc2=size=1280x720:rate=25"} +
                          sound + maps + QStringList{"-t", "2"} + codecs + QStringList{path});
        else if (name == u"cover second.mp4")
            made = ffmpeg(wide + cover + sound + maps + QStringList{"-t", "4"} + codecs + QStringList{"-c:v:1", "mjpeg", path});
        else
            made = ffmpeg(cover + wide + sound + maps + QStringList{"-t", "4"} + codecs + QStringList{"-c:v:0", "mjpeg", path});
        EXPECT_TRUE(made) << name.toStdString();
        return path;
    }
};

// "MP4 (original size)" writes the picture the list describes, whole.
TEST_P(FilmPicture, TheOutputIsThePictureTheListDescribes)
{
    const PictureCase& c = GetParam();
    // The FilmCase is built on the spot, with the case's name and the MP4 original-size profile.
    const QString out = convertFilm(film(QString::fromUtf8(c.film)), {c.name, &kMp4OriginalProfile, "film out.mp4"});
    ASSERT_FALSE(HasFatalFailure());
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v", "-show_entries",
                                            "stream=width,height,display_aspect_ratio:format=duration", "-of",
                                            "csv=p=0", out});
    ASSERT_TRUE(probe.waitForFinished(30000));
    // With -select_streams v, the first line holds the video stream's facts and the second the
    // format's duration.
    const QStringList facts = QString::fromLatin1(probe.readAll()).trimmed().split(u'\n');
    ASSERT_EQ(facts.size(), 2) << facts.join(u' ').toStdString();
    EXPECT_EQ(facts[0], QStringLiteral("%1,%2,%3").arg(c.width).arg(c.height).arg(QString::fromLatin1(c.aspect)));
    EXPECT_NEAR(facts[1].toDouble(), c.seconds, 0.15);
    // One second into the output, two.mp4 must show its blue film. The other cases must show the
    // test picture, whose green and blue add up to more than 100, unlike the red cover.
    const Rgb p = at(pictureAt(out, 1.0), 32, 24);
    if (c.blue) {
        EXPECT_GT(p.b, 200);
        EXPECT_LT(p.r, 40);
    } else {
        EXPECT_GT(p.g + p.b, 100) << "the red cover";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mp4OriginalSize, FilmPicture,
    ::testing::Values(PictureCase{"TwoFilmsTheFirst", "two.mp4", 160, 120, "4:3", 2.0, true},
                      PictureCase{"ACoverAfterTheFilm", "cover second.mp4", 640, 360, "16:9", 4.0, false},
                      PictureCase{"ACoverBeforeTheFilm", "cover first.mkv", 640, 360, "16:9", 4.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A phone's or a camera's clip with one white picture, the one nearest 5.000 s, at a frame rate
// of its own. At the profile's 25 frames a second the white picture shows from the frame its
// time falls on (the nearest), as the tool's fps filter gives it: from 5.00 s.
struct FlashCase {
    const char* name;
    const char* rate;
    int flash;  // the white picture's number
};

void PrintTo(const FlashCase& c, std::ostream* os) { *os << c.name; }

class FlashAtItsTime : public FilmConversion, public ::testing::WithParamInterface<FlashCase> {};

TEST_P(FlashAtItsTime, ShowsWhereItsTimeFallsAtTwentyFiveFrames)
{
    const FlashCase& c = GetParam();
    const QString clip = dir.filePath(QStringLiteral("flash.3gp"));
    // A 176x144 black clip at the case's rate, 5.5 s long, with picture number flash filled white.
    // 75 / 15 = 5.0 s, 150 x 1001 / 30000 = 5.005 s and 250 / 50 = 5.0 s; at 25 fps the nearest
    // output time is 5.00 s in each case.
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=black:size=176x144:rate=%1").arg(c.rate), "-f",
                        "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-t", "5.5", "-vf",
                        QStringLiteral("drawbox=c=white:t=fill:enable='eq(n,%1)'").arg(c.flash), "-c:v", "mpeg4",
                        "-q:v", "2", "-c:a", "aac", "-ac", "1", clip}));
    const QString out = convertFilm(clip, {c.name, &kMp4Profile, "flash.mp4"});
    ASSERT_FALSE(HasFatalFailure());
    QProcess times;
    // Every output frame's time, one line each.
    times.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v", "-show_entries", "frame=pts_time",
                                            "-of", "csv=p=0", out});
    ASSERT_TRUE(times.waitForFinished(30000));
    const QStringList stamps = QString::fromLatin1(times.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QString raw = dir.filePath(QStringLiteral("levels.gray"));
    // Each output frame is shrunk to 4x4 grey, 16 bytes. passthrough keeps one raw frame per time
    // stamp, which the size check below relies on.
    ASSERT_TRUE(ffmpeg({"-i", out, "-vf", "scale=4:4,format=gray", "-fps_mode", "passthrough", "-f", "rawvideo", raw}));
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray levels = f.readAll();
    ASSERT_EQ(levels.size(), stamps.size() * 16);
    QStringList white;
    for (int i = 0; i < stamps.size(); ++i)
        if (uchar(levels[i * 16 + 5]) > 128)
            white << stamps[i];
    ASSERT_FALSE(white.isEmpty()) << "the white picture is lost";
    // The first white frame must start at 5.000 s, within 1 ms.
    EXPECT_NEAR(white[0].toDouble(), 5.0, 0.001) << white.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Mp4Profile, FlashAtItsTime,
                         ::testing::Values(FlashCase{"FifteenFrames", "15", 75},
                                           FlashCase{"NtscFrames", "30000/1001", 150},
                                           FlashCase{"FiftyFrames", "50", 250}),
                         [](const auto& info) { return std::string(info.param.name); });

// The audio list's profiles as the shipped list has them.
const QString kMp3Profile = QStringLiteral("C||k||T||mp3||24&MP3@&&&0&44100&mp3&2&192+&&&&&&&");
const QString kM4aProfile = QStringLiteral("C||k||T||ipod||25&M4A@&&&0&44100&aac&2&160+&&&&&&&");
const QString kFlacProfile = QStringLiteral("C||k||T||flac||28&FLAC@&&&0&44100&flac&2&900+&&&&&&&");
const QString kWavProfile = QStringLiteral("C||k||T||wav||26&WAV@&&&0&44100&pcm_s16le&2&1411+&&&&&&&");

struct SongCase {
    const char* name;
    const char* song;     // made by SongConversion::song()
    const QString* profile;
    const char* output;
    const char* cover;    // the cover file whose bytes the output holds; nullptr: none
};

void PrintTo(const SongCase& c, std::ostream* os) { *os << c.name; }

class SongConversion : public FilmConversion, public ::testing::WithParamInterface<SongCase> {
protected:
    // 2 s of 440 Hz titled "夜曲" by "周杰伦": a FLAC and an M4A with a JPEG cover, an MP3 (ID3v2.4)
    // with a PNG one, an Opus song whose tags are its sound stream's.
    QString song(const QString& name)
    {
        // A red 64x64 JPEG and a blue 48x48 PNG cover, made anew for each song.
        const QString jpeg = dir.filePath(QStringLiteral("cover.jpg")), png = dir.filePath(QStringLiteral("cover.png"));
        EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=red:size=64x64", "-frames:v", "1", jpeg}));
        EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=blue:size=48x48", "-frames:v", "1", png}));
        const QString path = dir.filePath(name);
        const QStringList sound = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2"};
        const QStringList tags = {"-metadata", "title=夜曲", "-metadata", "artist=周杰伦"};
        const QStringList cover = {"-map", "0", "-map", "1", "-c:v", "copy", "-disposition:v", "attached_pic"};
        // The MP3 takes the PNG and the others take the JPEG.
        const QString picture = name.endsWith(u".mp3") ? png : jpeg;
        const QStringList codec = name.endsWith(u".m4a") ? QStringList{"-c:a", "aac"} : QStringList{};
        // Opus gets the tags but no cover, and the MP3 is written with ID3v2.4 tags. The rest copy
        // the cover in as an attached picture, coded as AAC for .m4a and by ffmpeg's default for
        // the extension otherwise.
        const QStringList args = name.endsWith(u".opus") ? sound + tags + QStringList{"-c:a", "libopus", path}
                                 : name.endsWith(u".mp3")
                                     ? sound + QStringList{"-i", picture} + cover + tags +
                                           QStringList{"-id3v2_version", "4", path}
                                     : sound + QStringList{"-i", picture} + cover + tags + codec + QStringList{path};
        EXPECT_TRUE(ffmpeg(args)) << name.toStdString();
        return path;
    }
};

// A song keeps its cover (its bytes as they are) and its tags, wherever its source kept them.
TEST_P(SongConversion, KeepsItsCoverAndTags)
{
    const SongCase& c = GetParam();
    const QString out = convertFilm(song(QString::fromUtf8(c.song)), {c.name, c.profile, c.output});
    ASSERT_FALSE(HasFatalFailure());
    AVFormatContext* ctx = nullptr;
    ASSERT_GE(avformat_open_input(&ctx, out.toUtf8().constData(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(ctx, nullptr), 0);
    // Tags are read from the container's top-level metadata; a missing tag compares as "".
    for (const char* tag : {"title", "artist"}) {
        const AVDictionaryEntry* e = av_dict_get(ctx->metadata, tag, nullptr, 0);
        EXPECT_STREQ(e ? e->value : "", tag == std::string("title") ? "夜曲" : "周杰伦") << tag;
    }
    QByteArray cover;
    // The last attached picture found wins; with none, cover stays empty, which matches a case
    // with a null cover.
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (ctx->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)
            cover = QByteArray(reinterpret_cast<const char*>(ctx->streams[i]->attached_pic.data),
                               ctx->streams[i]->attached_pic.size);
    avformat_close_input(&ctx);
    QByteArray expected;
    if (c.cover) {
        QFile f(dir.filePath(QString::fromUtf8(c.cover)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        expected = f.readAll();
    }
    // Sizes are compared first, so a mismatch reports the lengths before the bytes.
    EXPECT_EQ(cover.size(), expected.size());
    EXPECT_TRUE(cover == expected) << "the cover's bytes";
}

INSTANTIATE_TEST_SUITE_P(
    AudioProfiles, SongConversion,
    ::testing::Values(SongCase{"FlacIntoMp3", "song.flac", &kMp3Profile, "song out.mp3", "cover.jpg"},
                      SongCase{"Mp3IntoFlac", "song.mp3", &kFlacProfile, "song out.flac", "cover.png"},
                      SongCase{"M4aIntoM4a", "song.m4a", &kM4aProfile, "song out.m4a", "cover.jpg"},
                      SongCase{"OpusIntoMp3", "song.opus", &kMp3Profile, "opus out.mp3", nullptr},
                      SongCase{"FlacIntoWavHoldsNoCover", "song.flac", &kWavProfile, "song out.wav", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A song with several pictures: the front cover goes first (the picture players show) with its
// type, the others follow in their order. An MP3's artist, back and front pictures (ID3 types 8,
// 4 and 3); an MKA's attached "back.png" and "cover.jpg" (Matroska's front cover).
TEST_F(FilmConversion, TheFrontCoverGoesFirstAndKeepsItsType)
{
    const QString artist = dir.filePath(QStringLiteral("artist.jpg")), back = dir.filePath(QStringLiteral("back.png")),
                  front = dir.filePath(QStringLiteral("front.jpg"));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=red:size=64x64", "-frames:v", "1", artist}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=blue:size=48x48", "-frames:v", "1", back}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=green:size=32x32", "-frames:v", "1", front}));
    const QStringList sound = {"-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
    const QString mp3 = dir.filePath(QStringLiteral("pictures.mp3")), mka = dir.filePath(QStringLiteral("pictures.mka"));
    // An ID3v2.3 MP3 whose three pictures, in stream order artist, back and front, are marked by
    // their comment.
    ASSERT_TRUE(ffmpeg(sound + QStringList{"-i", artist, "-i", back, "-i", front, "-map", "0", "-map", "1", "-map", "2",
                                           "-map", "3", "-c:v", "copy", "-disposition:v", "attached_pic",
                                           "-metadata:s:v:0", "comment=Artist/performer",
                                           "-metadata:s:v:1", "comment=Cover (back)", "-metadata:s:v:2",
                                           "comment=Cover (front)", "-id3v2_version", "3", mp3}));
    // A Vorbis MKA with back.png and the front picture attached, the latter named cover.jpg, each
    // with its MIME type.
    ASSERT_TRUE(ffmpeg(sound + QStringList{"-c:a", "libvorbis", "-attach", back, "-metadata:s:t:0", "mimetype=image/png",
                                           "-attach", front, "-metadata:s:t:1", "mimetype=image/jpeg",
                                           "-metadata:s:t:1", "filename=cover.jpg", mka}));
    const auto bytes = [&](const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    struct Picture {
        QByteArray bytes;
        std::string type;  // its "comment" (ID3, FLAC), else its file name (Matroska); empty: neither
    };
    // Each case gives the source, the profile, the output name and the pictures expected, in
    // stream order.
    const struct {
        const char* name;
        const QString* input;
        const QString* profile;
        const char* output;
        std::vector<Picture> pictures;
    } cases[] = {
        {"MP3 into M4A", &mp3, &kM4aProfile, "mp3 pictures.m4a", {{bytes(front), ""}, {bytes(artist), ""}, {bytes(back), ""}}},
        {"MP3 into FLAC", &mp3, &kFlacProfile, "mp3 pictures.flac",
         {{bytes(front), "Cover (front)"}, {bytes(artist), "Artist/performer"}, {bytes(back), "Cover (back)"}}},
        {"MKA into MP3", &mka, &kMp3Profile, "mka pictures.mp3", {{bytes(front), "Cover (front)"}, {bytes(back), "Other"}}},
        // Matroska's name for the front cover is "cover": no other picture takes it.
        {"MP3 into MKV", &mp3, &kMkvProfile, "mp3 pictures.mkv",
         {{bytes(front), "cover.jpg"}, {bytes(artist), "picture.jpg"}, {bytes(back), "picture.png"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = convertFilm(*c.input, {c.name, c.profile, c.output});
        ASSERT_FALSE(HasFatalFailure());
        AVFormatContext* ctx = nullptr;
        ASSERT_GE(avformat_open_input(&ctx, out.toUtf8().constData(), nullptr, nullptr), 0);
        std::vector<Picture> pictures;
        // Collects the attached pictures in stream order, each with its comment, or with its file
        // name when it has no comment.
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream* st = ctx->streams[i];
            if (!(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
                continue;
            const AVDictionaryEntry* type = av_dict_get(st->metadata, "comment", nullptr, 0);
            if (!type)
                type = av_dict_get(st->metadata, "filename", nullptr, 0);
            pictures.push_back({QByteArray(reinterpret_cast<const char*>(st->attached_pic.data), st->attached_pic.size),
                                type ? type->value : ""});
        }
        avformat_close_input(&ctx);
        ASSERT_EQ(pictures.size(), c.pictures.size());
        for (size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_TRUE(pictures[i].bytes == c.pictures[i].bytes) << "picture " << i;
            EXPECT_EQ(pictures[i].type, c.pictures[i].type) << "picture " << i;
        }
    }
}

TEST_F(Conversion, AChapteredFilmKeepsItsChaptersTitleAndCoverAsTheToolKeepsThem)
{
    // 4 s with the chapters "Opening" (0 to 2 s) and "Ending", the title "My Film" and a JPEG
    // cover attached.
    const QString clip = makeClip(QStringLiteral("plain.avi"), 4);
    const QString meta = dir.filePath(QStringLiteral("meta.txt"));
    QFile m(meta);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    // FFMETADATA text with the title and two chapters in milliseconds, 0 to 2000 and 2000 to 4000.
    m.write(";FFMETADATA1\ntitle=My Film\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=Opening\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=4000\ntitle=Ending\n");
    m.close();
    const QString cover = dir.filePath(QStringLiteral("cover.jpg"));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=red:size=64x64", "-frames:v", "1", cover}));
    const QString film = dir.filePath(QStringLiteral("film.mkv"));
    // Streams are copied unchanged, chapters and title come from the metadata file, and the cover
    // is attached with its JPEG MIME type.
    ASSERT_TRUE(ffmpeg({"-i", clip, "-i", meta, "-attach", cover, "-map", "0", "-map_metadata", "1", "-map_chapters",
                        "1", "-c", "copy", "-metadata:s:t:0", "mimetype=image/jpeg", film}));
    struct Case {
        const char* output;
        const char* profile;
        const char* options;  // the audio list's line
        int64_t from, to;     // the trim; 0, 0 none
        std::vector<std::pair<double, double>> chapters;
        bool cover;
    };
    // keep.mkv copies everything through " -map 0" and keeps the cover, while first.mp4 keeps the
    // chapters but no cover. trim.mkv cuts 1 s to 3 s, so the remaining second of Opening becomes
    // 0 to 1 and Ending becomes 1 to 2.
    const Case cases[] = {
        {"keep.mkv", "C||k||T||matroska||0&MKV@&ffv1&&0&44100&pcm_s16le&2&0+&&&&&&&", " -map 0", 0, 0,
         {{0, 2}, {2, 4}}, true},
        {"first.mp4", "C||k||T||mp4||6&MP4@160*120&h264&25&1200&44100&aac&2&128+&&&&&&&", "", 0, 0, {{0, 2}, {2, 4}},
         false},
        {"trim.mkv", "C||k||T||matroska||0&MKV@&ffv1&&0&44100&pcm_s16le&2&0+&&&&&&&", "", 1000000, 3000000,
         {{0, 1}, {1, 2}}, false},
    };
    // Each case gets its own TaskID: 20, 21 and 22.
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        auto rec = task(film, id++);
        TOutFileSet& s = *rec->OutFileSet;
        s.OutputFileName = QString::fromUtf8(c.output);
        s.ProfileStr = QString::fromUtf8(c.profile);
        s.MyExtOptions = QString::fromUtf8(c.options);
        s.IFP_IsMKVVideo = true;
        // A trim is set only when an end time is given.
        s.chkCutClipChecked = c.to > 0;
        s.trcPreviewSelStart = c.from;
        s.trcPreviewSelEnd = c.to;
        // convert reads terminates.front(), so each case starts with an empty list.
        terminates.clear();
        convert(*rec);
        ASSERT_FALSE(HasFatalFailure());
        const QString out = context.options.outputFolder + QString::fromUtf8(c.output);
        AVFormatContext* ctx = nullptr;
        ASSERT_GE(avformat_open_input(&ctx, out.toUtf8().constData(), nullptr, nullptr), 0);
        ASSERT_GE(avformat_find_stream_info(ctx, nullptr), 0);
        const AVDictionaryEntry* title = av_dict_get(ctx->metadata, "title", nullptr, 0);
        EXPECT_STREQ(title ? title->value : "", "My Film");
        const char* titles[] = {"Opening", "Ending"};
        EXPECT_EQ(ctx->nb_chapters, c.chapters.size());
        // Chapter times are turned into seconds by their time base and must match within 0.05 s.
        for (unsigned i = 0; i < ctx->nb_chapters && i < c.chapters.size(); ++i) {
            const AVChapter* ch = ctx->chapters[i];
            const AVDictionaryEntry* name = av_dict_get(ch->metadata, "title", nullptr, 0);
            EXPECT_STREQ(name ? name->value : "", titles[i]);
            EXPECT_NEAR(ch->start * av_q2d(ch->time_base), c.chapters[i].first, 0.05);
            EXPECT_NEAR(ch->end * av_q2d(ch->time_base), c.chapters[i].second, 0.05);
        }
        bool cover = false;
        // Only the last attached picture decides; it counts as the cover when its file name is
        // cover.jpg.
        for (unsigned i = 0; i < ctx->nb_streams; ++i)
            if (ctx->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) {
                const AVDictionaryEntry* name = av_dict_get(ctx->streams[i]->metadata, "filename", nullptr, 0);
                cover = name && std::string(name->value) == "cover.jpg";
            }
        EXPECT_EQ(cover, c.cover);
        avformat_close_input(&ctx);
    }
}

}  // namespace
