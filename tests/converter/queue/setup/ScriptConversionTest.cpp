// Merged and trimmed items, subtitles and audio tracks converted for real through their
// scripts: lengths add up, the sound runs the whole length in step, mixes never clip,
// subtitles of any encoding are burned in, the chosen track is the one heard.
#include "DvdFixture.h"
#include "converter/queue/joins/JoinedItems.h"
#include "converter/queue/run/RunTasks.h"
#include "converter/queue/scripts/MergeScript.h"
#include "converter/queue/scripts/SubtitleCopies.h"
#include "converter/queue/setup/OverlayHooks.h"
#include "converter/queue/setup/TaskSetup.h"
#include "converter/queue/sources/AudioTrackChoice.h"
#include "converter/queue/sources/InputFacts.h"
#include "platform/avs/ScriptInput.h"
#include "platform/dvd/DvdInput.h"
#include "platform/dvd/DvdInputText.h"
#include "platform/media/input/Decoder.h"
#include "platform/os/CodePages.h"
#include "tests/converter/queue/setup/ConversionFixture.h"
#include "tests/converter/queue/setup/JoinMedia.h"

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

using namespace converter;
using namespace joinmedia;

namespace {

// Lossless picture, float sound: a peak above full scale would show.
const QString kAviProfile = QStringLiteral("C||k||T||avi||0&AVI@&ffv1&&0&0&pcm_f32le&2&0+&&&&&&&");

// The facts of a generated source: rate is the string the ffmpeg tool takes, fps the same rate as
// the number stored in the task.
struct Input {
    int width, height;
    const char* rate;   // frame rate as the ffmpeg tool takes it
    double fps;
    int channels;       // 0: no sound
    int sampleRate;
    double seconds;
};

class JoinConversion : public ConversionFixture {
protected:
    // One application object for the whole suite.
    static void SetUpTestSuite() { startApplication("merge_conversion"); }

    void SetUp() override
    {
        ConversionFixture::SetUp();
        // If the base setup failed fatally, scripts are not switched on over a broken fixture.
        if (HasFatalFailure())
            return;
        enableScripts();
        // Subtitle copies are kept in the scripts' temporary folder. The style-file hook forwards
        // to them, and it stays valid because copies lives as long as the fixture.
        copies.emplace(scripts->tempFolder());
        context.scriptSettings.setStyleFile = [this](const TOutFileSet& s, int mode) {
            return copies->SetStyleFile(s, mode);
        };
    }

    // Makes a real clip and fills its facts as an added file would: sample rate 0 when there is no
    // sound, audio track -1, and the aspect ratio with three decimals (160/120 gives "1.333").
    std::shared_ptr<TOutFileSet> source(const QString& name, const Input& in, double tone)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(makeClip(path, in.width, in.height, QString::fromLatin1(in.rate), in.seconds, in.channels,
                             in.sampleRate, tone));
        auto s = std::make_shared<TOutFileSet>();
        s->FileName = path;
        s->IFP_VideoWidth = in.width;
        s->IFP_VideoHeight = in.height;
        s->IFP_VideoFrameRate = in.fps;
        s->IFP_InputChannels = static_cast<uint8_t>(in.channels);
        s->IFP_AudioSampleRate = in.channels ? in.sampleRate : 0;
        s->IFP_AudioTrackIndex = -1;
        s->IFP_DisplayAspectRatio = QString::number(double(in.width) / in.height, 'f', 3);
        s->ProfileStr = kAviProfile;
        return s;
    }

    // Builds a merge item: the inputs are shared as PartSets, and FoldMergedFacts picks the
    // output's size, rate, sample rate and aspect from all of them.
    std::unique_ptr<TMyRec> mergedItem(const std::vector<std::shared_ptr<TOutFileSet>>& inputs)
    {
        auto rec = std::make_unique<TMyRec>();
        rec->TaskID = 1;
        rec->ImageIndex = TaskKind::MergedItem;
        rec->OutFileSet = std::make_unique<TOutFileSet>();
        std::vector<const TOutFileSet*> parts;
        for (const auto& in : inputs) {
            parts.push_back(in.get());
            rec->PartSets.push_back(in);
            rec->InputFileNameList << in->FileName;
        }
        const MergedFacts f = FoldMergedFacts(parts);
        TOutFileSet& s = *rec->OutFileSet;
        // The output's input name is the first part's, and the output always has two channels.
        s.FileName = inputs.front()->FileName;
        s.OutputFileName = QStringLiteral("Merge1.avi");
        s.ProfileStr = kAviProfile;
        s.IFP_VideoWidth = f.width;
        s.IFP_VideoHeight = f.height;
        s.IFP_VideoFrameRate = f.frameRate;
        s.IFP_AudioSampleRate = f.audioSampleRate;
        s.IFP_DisplayAspectRatio = f.displayAspectRatio;
        s.IFP_InputChannels = 2;
        return rec;
    }

    QString convert(TMyRec& rec)
    {
        media::TFFEncoder encoder;
        // The hooks are installed before the task is added, as in a real run.
        InstallHooks(encoder);   // as the run's encoders have them
        EXPECT_TRUE(AddTaskToEncoder(encoder, rec, context)) << rejected.lines().join(u'\n').toStdString();
        QEventLoop loop;
        bool finished = false;
        QString error;
        // Events for a single task record whether it finished and its message. TaskIndex below 0
        // marks the end of the encoder's whole run and stops the loop.
        QObject::connect(&encoder, &media::TFFEncoder::OnTerminate, &loop,
                         [&](media::TFFEncoder*, const media::TTerminateInfo& info) {
                             if (info.TaskIndex >= 0) {
                                 finished = info.Finished;
                                 error = info.ExceptionMsg;
                             } else {
                                 loop.quit();
                             }
                         });
        // A 120 s guard ends the loop, so a stuck conversion fails the check below instead of
        // hanging.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        encoder.Start(1);
        loop.exec();
        EXPECT_TRUE(finished) << error.toStdString();
        // The output name as the record holds it after the run.
        return rec.OutFileSet->OutputFileName;
    }

    // Optional because the folder it needs is known only in SetUp.
    std::optional<SubtitleCopies> copies;
};

struct MergeCase {
    const char* name;
    Input a, b;
    const char* frameRate;   // of the output
    int sampleRate;          // of the output
};

// Names each parameter in the test output by its case name.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class Merges : public JoinConversion, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(Merges, JoinInStepWithSoundOverTheWholeLengthAndNoClipping)
{
    const MergeCase& c = GetParam();
    // Different tones, 440 and 660 Hz, show whose sound is heard where.
    auto a = source(QStringLiteral("a.mkv"), c.a, 440);
    auto b = source(QStringLiteral("b.mkv"), c.b, 660);
    auto item = mergedItem({a, b});
    const QString out = convert(*item);
    const Probe pa = probe(a->FileName), pb = probe(b->FileName), po = probe(out);
    // Tolerance of one output frame: 55 frames over 2.2 s give 0.04 s, with 25 fps assumed when no
    // frames were counted.
    const double frame = 1.0 / (po.frames > 0 ? po.frames / po.duration : 25);
    const double total = pa.duration + pb.duration;
    EXPECT_NEAR(po.duration, total, frame) << c.name;
    EXPECT_EQ(po.frameRate, QString::fromLatin1(c.frameRate));
    EXPECT_EQ(po.sampleRate, c.sampleRate);
    EXPECT_EQ(po.width % 2, 0);
    EXPECT_EQ(po.height % 2, 0);
    ASSERT_EQ(po.channels, 2);
    EXPECT_NEAR(po.audioDuration, total, frame);
    const std::vector<float> sound = decodeSound(out, 2, po.sampleRate);
    // Float sound keeps peaks above full scale, so a mix that clips shows up here.
    EXPECT_LE(peak(sound), 1.0f + 1e-4f);
    // Each input's sound in its own stretch, on both sides, in step with its pictures.
    const double cut = pa.duration;
    for (int ch = 0; ch < 2; ++ch) {
        if (c.a.channels > 0) {
            // A full-scale sine has RMS about 0.707. The windows stay 0.1 s clear of the cut, and
            // the frequency windows 0.2 s, so sound bleeding across the join does not count.
            EXPECT_GT(rms(sound, 2, po.sampleRate, ch, 0.1, cut - 0.1), 0.3) << "first input, channel " << ch;
            EXPECT_EQ(dominantFrequency(sound, 2, po.sampleRate, ch, 0.2, cut - 0.2), 440);
        } else {
            // A part without sound must become silence in the output, not noise or the other
            // part's sound.
            EXPECT_LT(rms(sound, 2, po.sampleRate, ch, 0.0, cut - 0.05), 1e-4) << "silent input, channel " << ch;
        }
        EXPECT_GT(rms(sound, 2, po.sampleRate, ch, cut + 0.1, total - 0.1), 0.3) << "second input, channel " << ch;
        EXPECT_EQ(dominantFrequency(sound, 2, po.sampleRate, ch, cut + 0.2, total - 0.2), 660);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Merges,
    ::testing::Values(
        // Sizes and rates differ; an odd-sized 40:17 picture is padded, the smaller size and rate win.
        MergeCase{"SizesAndRates", {161, 121, "25", 25, 2, 44100, 1.2}, {200, 85, "30000/1001", 29.97, 2, 48000, 1.0},
                  "25/1", 44100},
        // NTSC rates and 48 kHz are kept as they are.
        MergeCase{"NtscAnd48k", {160, 90, "30000/1001", 29.97, 2, 48000, 1.0}, {320, 180, "30000/1001", 29.97, 2, 48000, 1.0},
                  "30000/1001", 48000},
        MergeCase{"MonoWithStereo", {160, 120, "25", 25, 1, 44100, 1.0}, {160, 120, "25", 25, 2, 44100, 1.0}, "25/1", 44100},
        MergeCase{"SurroundWithStereo", {160, 120, "25", 25, 6, 44100, 1.0}, {160, 120, "25", 25, 2, 44100, 1.0}, "25/1",
                  44100},
        MergeCase{"SilentWithSound", {160, 120, "25", 25, 0, 0, 1.0}, {160, 120, "25", 25, 2, 44100, 1.0}, "25/1", 44100}),
    [](const auto& info) { return std::string(info.param.name); });

// Clips as phones, cameras and editors leave them, their facts read as an added file's are:
// each part of a merge lasts as long as it does alone, picture and sound, and every flash
// and beep of each part comes at its place.
struct UnlikeMerge {
    const char* name;
    std::vector<MarkedClip> parts;
};

void PrintTo(const UnlikeMerge& c, std::ostream* os) { *os << c.name; }

// Builds merges of marked clips whose facts are read through a Decoder and ReadInputFacts, as for
// an added file; both the parts and the output use the MKV profile.
class MarkedMerges : public JoinConversion {
protected:
    std::unique_ptr<TMyRec> mergeOf(const std::vector<MarkedClip>& clips, const QString& container = "ts")
    {
        std::vector<std::shared_ptr<TOutFileSet>> parts;
        for (size_t i = 0; i < clips.size(); ++i) {
            // Parts are named part1, part2, … with the given container, "ts" unless told
            // otherwise.
            const QString path = dir.filePath(QStringLiteral("part%1.%2").arg(i + 1).arg(container));
            EXPECT_TRUE(makeMarkedClip(path, clips[i])) << path.toStdString();
            media::Decoder decoder;
            EXPECT_TRUE(decoder.loadFile(path));
            auto set = std::make_shared<TOutFileSet>();
            set->FileName = path;
            ReadInputFacts(decoder.fileStreamInfo(), path, *set);
            set->ProfileStr = kMkvProfile;
            parts.push_back(set);
        }
        auto item = mergedItem(parts);
        item->OutFileSet->OutputFileName = QStringLiteral("Merge1.mkv");
        item->OutFileSet->ProfileStr = kMkvProfile;
        return item;
    }

    static inline const QString kMkvProfile =
        QStringLiteral("C||k||T||matroska||0&MKV@&ffv1&&0&0&pcm_f32le&2&0+&&&&&&&");
};

class UnlikeMerges : public MarkedMerges, public ::testing::WithParamInterface<UnlikeMerge> {};

TEST_P(UnlikeMerges, EachPartLastsAsLongAsAloneWithItsFlashesAndBeepsInPlace)
{
    const UnlikeMerge& c = GetParam();
    auto item = mergeOf(c.parts);
    const QString out = convert(*item);
    // Where each part's flashes and beeps fall alone, placed after the parts before it.
    std::vector<double> flashes, beeps;
    double at = 0, soundEnd = 0;
    // The expected flashes and beeps are each part's own, measured alone and moved by the lengths
    // of the parts before it.
    for (const QString& part : item->InputFileNameList) {
        for (double t : flashTimes(part))
            flashes.push_back(at + t);
        for (double t : beepTimes(part))
            beeps.push_back(at + t);
        // Parts join on the output's frames (25 a second): a sound that runs less than a frame
        // past the last picture (a sound frame's rounding) ends with it, a longer one holds
        // the last picture up to the frame it ends in.
        const TrackEnds alone = trackEnds(part);
        const double length =
            alone.sound > alone.picture + 0.04 ? std::ceil(alone.sound * 25 - 1e-6) / 25 : alone.picture;
        // Silence fills a part's sound up to the next part; the last one's ends as it does alone.
        soundEnd = at + (alone.sound > 0 ? std::min(alone.sound, length) : length);
        at += length;
    }
    const TrackEnds ends = trackEnds(out);
    // 0.041 is a little over one 25 fps frame.
    EXPECT_NEAR(ends.picture, at, 0.041);
    EXPECT_NEAR(ends.sound, soundEnd, 0.041);
    const std::vector<double> seen = flashTimes(out), heard = beepTimes(out);
    ASSERT_EQ(seen.size(), flashes.size()) << ::testing::PrintToString(seen);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], flashes[i], 0.021) << "flash " << i;
    ASSERT_EQ(heard.size(), beeps.size()) << ::testing::PrintToString(heard);
    for (size_t i = 0; i < heard.size(); ++i)
        EXPECT_NEAR(heard[i], beeps[i], 0.011) << "beep " << i;
}

namespace {

MarkedClip plain(double seconds, std::vector<double> marks)
{
    MarkedClip c;
    // Picture and sound start together and last equally long.
    c.pictureSeconds = c.soundSeconds = seconds;
    c.marks = std::move(marks);
    return c;
}

MarkedClip silent(double seconds, std::vector<double> marks)
{
    MarkedClip c = plain(seconds, std::move(marks));
    // soundSeconds 0 makes makeMarkedClip add no sound input.
    c.soundSeconds = 0;
    return c;
}

// The picture (or the sound) begins `late` seconds after the other.
MarkedClip latePicture(double seconds, double late, std::vector<double> marks)
{
    MarkedClip c = plain(seconds, std::move(marks));
    c.pictureStart = late;
    // Both streams end at the same time: 6 s with a 2 s late picture runs the picture from 2 to 6.
    c.pictureSeconds = seconds - late;
    return c;
}

MarkedClip lateSound(double seconds, double late, std::vector<double> marks)
{
    MarkedClip c = plain(seconds, std::move(marks));
    c.soundStart = late;
    // The sound runs from late to seconds.
    c.soundSeconds = seconds - late;
    return c;
}

// The picture stops `early` seconds before the sound.
MarkedClip soundOutlasts(double seconds, double early, std::vector<double> marks)
{
    MarkedClip c = plain(seconds, std::move(marks));
    // Both start at 0, and the picture ends early seconds before the sound.
    c.pictureSeconds = seconds - early;
    return c;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Table, UnlikeMerges,
    ::testing::Values(UnlikeMerge{"SoundThenSilent", {plain(3, {1, 2.5}), silent(2, {0.6})}},
                      UnlikeMerge{"BothSilent", {silent(2, {0.5}), silent(2, {1.2})}},
                      UnlikeMerge{"LatePictureFirst", {latePicture(6, 2, {1, 3, 5}), plain(8, {1, 4, 7})}},
                      UnlikeMerge{"LatePictureLast", {plain(3, {1}), latePicture(6, 2, {3, 5})}},
                      UnlikeMerge{"LateSoundLast", {plain(8, {1, 7}), lateSound(6, 0.68, {0.4, 2, 5.6})}},
                      UnlikeMerge{"LateSoundFirst", {lateSound(6, 0.68, {0.4, 2, 5.6}), plain(3, {1})}},
                      UnlikeMerge{"SoundOutlastsPicture", {soundOutlasts(5, 2, {1, 4}), plain(2, {1})}}),
    [](const auto& info) { return std::string(info.param.name); });

// Parts of other matrices, ranges and depths after an HD first part: each is seen in the
// output as it is seen alone.
TEST_F(MarkedMerges, EachPartKeepsItsColoursWhateverComesFirst)
{
    // Three 2 s parts: a tagged bt709 HD part, an untagged 10-bit 4:2:2 SD part and an RGB png
    // part.
    MarkedClip hd = plain(2, {});
    hd.width = 1280;
    hd.height = 720;
    hd.colour = "0x2080C0";
    hd.colourSpace = "bt709";
    MarkedClip sd = plain(2, {});
    sd.width = 640;
    sd.height = 480;
    sd.pixelFormat = "yuv422p10le";
    sd.colour = "red";
    MarkedClip rgb = sd;
    rgb.pixelFormat = "rgb24";
    rgb.codec = "png";
    rgb.colour = "yellow";
    auto item = mergeOf({hd, sd, rgb}, QStringLiteral("mkv"));
    const QString out = convert(*item);
    for (int k = 0; k < 3; ++k) {
        // Each part is sampled at its middle, 1 s alone and 2k+1 s in the merge, and must match
        // its own colour within 4 levels.
        const std::vector<int> alone = rgbAt(item->InputFileNameList[k], 1.0), merged = rgbAt(out, 2.0 * k + 1.0);
        ASSERT_EQ(alone.size(), 3u);
        ASSERT_EQ(merged.size(), 3u) << "part " << k + 1;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(merged[c], alone[c], 4) << "part " << k + 1 << ": " << ::testing::PrintToString(merged)
                                                << " where alone " << ::testing::PrintToString(alone);
    }
}

namespace {

// Chapters ("<title>@<start>-<end>" in seconds) and a title given to a file made by the tool.
void giveChapters(const QString& file, const QString& title, const QStringList& chapters)
{
    QString meta = QStringLiteral(";FFMETADATA1\ntitle=%1\n").arg(title);
    for (const QString& c : chapters) {
        // "Beach@0-1.2" splits on '@' and '-' into the title, start and end.
        const QStringList parts = c.split(QRegularExpression(QStringLiteral("[@-]")));
        // Times in milliseconds under TIMEBASE 1/1000: 1.2 s is END=1200.
        meta += QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=%3\n")
                    .arg(qRound(parts[1].toDouble() * 1000))
                    .arg(qRound(parts[2].toDouble() * 1000))
                    .arg(parts[0]);
    }
    QFile f(file + QStringLiteral(".txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(meta.toUtf8());
    f.close();
    const QString tagged = file + QStringLiteral(".tagged.mkv");
    // A stream copy with the metadata and chapters taken from the text file, then renamed over the
    // original.
    ASSERT_TRUE(ffmpeg({"-i", file, "-i", f.fileName(), "-map", "0", "-map_metadata", "1", "-map_chapters", "1", "-c",
                        "copy", tagged}));
    QFile::remove(file);
    ASSERT_TRUE(QFile::rename(tagged, file));
}

}  // namespace

TEST_F(JoinConversion, AMergeKeepsEachPartsChaptersWhereThePartFallsAndTheFirstPartsTitle)
{
    // The first part is 2.0 s, so the second part's chapter moves to 2.0 to 3.6.
    auto a = source(QStringLiteral("a.mkv"), {160, 120, "25", 25, 2, 44100, 2.0}, 440);
    auto b = source(QStringLiteral("b.mkv"), {160, 120, "25", 25, 2, 44100, 1.6}, 660);
    giveChapters(a->FileName, QStringLiteral("Holiday"), {QStringLiteral("Beach@0-1.2"), QStringLiteral("Dinner@1.2-2")});
    giveChapters(b->FileName, QStringLiteral("Second"), {QStringLiteral("Home@0-1.6")});
    auto item = mergedItem({a, b});
    item->OutFileSet->OutputFileName = QStringLiteral("Merge1.mkv");
    item->OutFileSet->ProfileStr = QStringLiteral("C||k||T||matroska||0&MKV@&ffv1&&0&0&pcm_f32le&2&0+&&&&&&&");
    const QString out = convert(*item);
    AVFormatContext* ctx = nullptr;
    // The output is opened with libavformat to read the container's title and chapters directly.
    ASSERT_GE(avformat_open_input(&ctx, out.toUtf8().constData(), nullptr, nullptr), 0) << out.toStdString();
    const AVDictionaryEntry* title = av_dict_get(ctx->metadata, "title", nullptr, 0);
    // The merge takes the first part's title, not the second's.
    EXPECT_STREQ(title ? title->value : "", "Holiday");
    const char* titles[] = {"Beach", "Dinner", "Home"};
    const double starts[] = {0, 1.2, 2.0}, ends[] = {1.2, 2.0, 3.6};
    // All three chapters survive in order, each within 0.05 s.
    ASSERT_EQ(ctx->nb_chapters, 3u);
    for (unsigned i = 0; i < ctx->nb_chapters; ++i) {
        const AVChapter* c = ctx->chapters[i];
        const AVDictionaryEntry* name = av_dict_get(c->metadata, "title", nullptr, 0);
        EXPECT_STREQ(name ? name->value : "", titles[i]);
        EXPECT_NEAR(c->start * av_q2d(c->time_base), starts[i], 0.05) << titles[i];
        EXPECT_NEAR(c->end * av_q2d(c->time_base), ends[i], 0.05) << titles[i];
    }
    avformat_close_input(&ctx);
}

TEST_F(JoinConversion, TrimmedClipsJoinedIntoOneOutput)
{
    auto src = source(QStringLiteral("long.mkv"), {160, 120, "25", 25, 2, 44100, 4.0}, 440);
    auto item = std::make_unique<TMyRec>();
    item->TaskID = 1;
    item->ImageIndex = TaskKind::TrimmedClips;
    item->InputFileName = src->FileName;
    // The item's own settings are a clone of the source; the cuts live in the PartSets.
    item->OutFileSet = src->clone();
    item->OutFileSet->OutputFileName = QStringLiteral("Merge clips - long.avi");
    // 0.4 s to 1.2 s and 2.0 s to 3.0 s.
    for (auto [from, to] : {std::pair<int64_t, int64_t>{400000, 1200000}, {2000000, 3000000}}) {
        auto clip = std::shared_ptr<TOutFileSet>(src->clone());
        clip->chkCutClipChecked = true;
        // Selection bounds are in microseconds: 400000 is 0.4 s.
        clip->trcPreviewSelStart = from;
        clip->trcPreviewSelEnd = to;
        item->PartSets.push_back(clip);
    }
    const QString out = convert(*item);
    const Probe po = probe(out);
    // Each clip keeps its exact length: no end frame added.
    EXPECT_NEAR(po.duration, 0.8 + 1.0, 0.02);
    EXPECT_NEAR(po.audioDuration, po.duration, 0.04);
    // After setup the task reads a generated script instead of the film, and the cut flag is
    // cleared, since the script already does the cutting.
    EXPECT_EQ(item->OutFileSet->FileName.endsWith(QLatin1String(".avs")), true);
    EXPECT_FALSE(item->OutFileSet->chkCutClipChecked);
}

TEST_F(JoinConversion, TrimmedClipsAsTasksOfTheirOwn)
{
    auto src = source(QStringLiteral("long.mkv"), {160, 120, "25", 25, 2, 44100, 4.0}, 440);
    TaskTree tree;
    TMyRec rec;
    rec.ImageIndex = TaskKind::MediaFile;
    rec.InputFileName = src->FileName;
    rec.FileExt = QStringLiteral(".avi");
    TaskNode* node = CloneTaskNode(tree, rec, nullptr);
    node->data().OutFileSet = src->clone();
    node->data().OutFileSet->IFP_FileIndex = TaskKind::MediaFile;
    // The two ranges in the list become the clips: 0.4 to 1.2 s and 2.0 to 3.6 s.
    node->data().InputFileNameList = {"00:00:00.400-00:00:01.200", "00:00:02.000-00:00:03.600"};
    // The trimmed node is returned with one child per range.
    ASSERT_EQ(SetTrimItemInList(tree, node, false, context.options.outputFolder), node);
    ASSERT_EQ(node->childCount(), 2);
    const double lengths[2] = {0.8, 1.6};
    for (int i = 0; i < 2; ++i) {
        // Each child is built and converted as a task of its own, so its length, picture and
        // sound, is checked alone.
        auto built = CopyForSetUp(*node->child(i));
        const QString out = convert(*built);
        const Probe p = probe(out);
        EXPECT_NEAR(p.duration, lengths[i], 0.041) << "clip " << i + 1;
        EXPECT_NEAR(p.audioDuration, lengths[i], 0.041) << "clip " << i + 1;
    }
}

struct SubtitleCase {
    const char* name;
    const char* encoding;   // how the file is written
    bool traditional;       // the text in traditional characters (Big5 holds no other)
    bool ass = false;       // an ".ass" file burned as it is
};

void PrintTo(const SubtitleCase& c, std::ostream* os) { *os << c.name; }

class Subtitles : public JoinConversion, public ::testing::WithParamInterface<SubtitleCase> {
protected:
    // The frame at 1 s of a black clip with the subtitle file burned in.
    std::vector<unsigned char> burned(const QString& subtitle, const QString& name)
    {
        const QString clip = dir.filePath(name + QStringLiteral(".mkv"));
        // A silent 2 s black 160x120 clip: all bright pixels in the frame come from the subtitle.
        EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=black:size=160x120:rate=25", "-t", "2", "-c:v", "ffv1", clip}));
        auto rec = std::make_unique<TMyRec>();
        rec->TaskID = 1;
        rec->ImageIndex = TaskKind::MediaFile;
        rec->OutFileSet = std::make_unique<TOutFileSet>();
        TOutFileSet& s = *rec->OutFileSet;
        s.FileName = clip;
        s.OutputFileName = name + QStringLiteral("-out.avi");
        s.ProfileStr = kAviProfile;
        s.IFP_VideoWidth = 160;
        s.IFP_VideoHeight = 120;
        s.IFP_VideoFrameRate = 25;
        // No sound, with no audio track chosen.
        s.IFP_InputChannels = 0;
        s.IFP_AudioTrackIndex = -2;
        s.IFP_DisplayAspectRatio = QStringLiteral("1.333");
        s.SubtitleEnabled = true;
        s.SubtitleFile = subtitle;
        s.SubtitleEncoding = 100;
        s.SubtitleFontSize = 20;
        s.SubMarginV = 10;
        // White text makes the subtitle show as bright grey.
        s.btnPrimaryColourValue = 0x00FFFFFF;
        const QString out = convert(*rec);
        int w = 0, h = 0;
        // The frame at 1 s lies inside the first cue, which runs from 0 to 1.9 s.
        return grayFrameAt(out, 1.0, w, h);
    }
};

TEST_P(Subtitles, EveryEncodingIsBurnedInAsItsUnicodeText)
{
    const SubtitleCase& c = GetParam();
    QString line = QStringLiteral("这是一个字幕测试的句子，中文内容在这里显示出来。");
    // Big5 holds only traditional characters, so the Big5 cases convert the line first.
    if (c.traditional)
        line = platform::os::toTraditionalChinese(line);
    QString text;
    if (c.ass) {
        // Its own styles, no style file: the bytes alone tell the character set.
        text = QStringLiteral("[Script Info]\nScriptType: v4.00+\nPlayResX: 160\nPlayResY: 120\n\n[V4+ Styles]\n"
                              "Format: Name, Fontname, Fontsize, PrimaryColour, Outline, Alignment, MarginV\n"
                              "Style: Default,Tahoma,20,&H00FFFFFF,1,2,10\n\n[Events]\n"
                              "Format: Layer, Start, End, Style, Text\n");
        for (int i = 0; i < 4; ++i)
            text += QStringLiteral("Dialogue: 0,0:00:0%1.00,0:00:0%2.90,Default,%3\n").arg(i * 2).arg(i * 2 + 1).arg(line);
    } else {
        for (int i = 0; i < 4; ++i)
            text += QStringLiteral("%1\n00:00:0%2,000 --> 00:00:0%3,900\n%4\n\n").arg(i + 1).arg(i * 2).arg(i * 2 + 1).arg(line);
    }
    QByteArray bytes;
    const QString enc = QString::fromLatin1(c.encoding);
    if (enc == u"utf8")
        bytes = text.toUtf8();
    else if (enc == u"utf8bom")
        bytes = "\xEF\xBB\xBF" + text.toUtf8();
    else if (enc == u"utf16")
        bytes = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    else
        bytes = platform::os::WideToCodePage(text, enc == u"gbk" ? 936 : 950);
    // Writes the bytes into the temporary folder and returns the full path.
    auto write = [&](const QString& name, const QByteArray& b) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
        return f.fileName();
    };
    const QString ext = c.ass ? QStringLiteral(".ass") : QStringLiteral(".srt");
    const std::vector<unsigned char> frame = burned(write(QStringLiteral("sub") + ext, bytes), QStringLiteral("tested"));
    // The same text as plain UTF-8, rendered the same way; a byte-for-byte equal frame shows the
    // encoded file was read as the same characters.
    const std::vector<unsigned char> reference =
        burned(write(QStringLiteral("reference") + ext, text.toUtf8()), QStringLiteral("reference"));
    ASSERT_EQ(frame.size(), size_t(160 * 120));
    int bright = 0;
    for (unsigned char v : frame)
        bright += v > 180;
    EXPECT_GT(bright, 100) << "no subtitle in the frame";
    EXPECT_EQ(frame, reference) << "the text was not read as its characters";
}

INSTANTIATE_TEST_SUITE_P(Table, Subtitles,
                         ::testing::Values(SubtitleCase{"Utf8", "utf8", false}, SubtitleCase{"Utf8Bom", "utf8bom", false},
                                           SubtitleCase{"Utf16", "utf16", false}, SubtitleCase{"Gbk", "gbk", false},
                                           SubtitleCase{"Big5", "big5", true},
                                           SubtitleCase{"AssGbk", "gbk", false, true},
                                           SubtitleCase{"AssBig5", "big5", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A film with two stereo sound tracks, 440 Hz then 880 Hz.
bool makeTwoToneFilm(const QString& path, const char* seconds)
{
    // Three inputs mapped in order, picture then the 440 Hz and 880 Hz sines. -ac 2 makes each
    // track stereo, and -t ends the endless sources.
    return ffmpeg({"-f", "lavfi", "-i", "color=c=black:size=160x120:rate=25", "-f", "lavfi", "-i",
                   "sine=frequency=440:sample_rate=44100", "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=44100",
                   "-map", "0", "-map", "1", "-map", "2", "-ac", "2", "-t", seconds, "-c:v", "ffv1", "-c:a", "pcm_s16le",
                   path});
}

// A task of kind converting that film to AVI under the output name, its two tracks listed.
std::unique_ptr<TMyRec> twoToneFilmToAvi(const QString& path, int kind, const QString& outputName)
{
    auto rec = std::make_unique<TMyRec>();
    rec->TaskID = 1;
    rec->ImageIndex = kind;
    // Two listed tracks, one per sine, in stream order.
    rec->AudioList = {"pcm_s16le, 2ch [x1]", "pcm_s16le, 2ch [x2]"};
    rec->OutFileSet = std::make_unique<TOutFileSet>();
    TOutFileSet& s = *rec->OutFileSet;
    s.FileName = path;
    s.OutputFileName = outputName;
    s.ProfileStr = kAviProfile;
    s.IFP_VideoWidth = 160;
    s.IFP_VideoHeight = 120;
    s.IFP_VideoFrameRate = 25;
    s.IFP_InputChannels = 2;
    s.IFP_AudioSampleRate = 44100;
    s.IFP_DisplayAspectRatio = QStringLiteral("1.333");
    return rec;
}

struct TrackCase {
    const char* name;
    int position;     // in the audio list
    bool subtitles;   // the script picks the track
    int hertz;        // heard in the output
};

void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }

class AudioTracks : public JoinConversion, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(AudioTracks, TheChosenTrackIsHeard)
{
    const TrackCase& c = GetParam();
    const QString path = dir.filePath(QStringLiteral("two.mkv"));
    ASSERT_TRUE(makeTwoToneFilm(path, "1.5"));
    auto rec = twoToneFilmToAvi(path, TaskKind::MediaFile, QStringLiteral("track.avi"));
    TOutFileSet& s = *rec->OutFileSet;
    if (c.subtitles) {
        const QString sub = dir.filePath(QStringLiteral("s.srt"));
        QFile f(sub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:00:01,000\nHello\n");
        f.close();
        s.SubtitleEnabled = true;
        s.SubtitleFile = sub;
        s.SubtitleFontSize = 20;
    }
    // Applies the choice at the given position of the file's audio list; a refusal would mean the
    // track could not be picked.
    const AudioChoice choice = ApplyAudioChoice(*rec, c.position, FillFileAudioList(rec->AudioList, 0).lines);
    ASSERT_EQ(choice.refusal, AudioRefusal::None);
    const QString out = convert(*rec);
    const Probe p = probe(out);
    ASSERT_EQ(p.channels, 2);
    const std::vector<float> sound = decodeSound(out, 2, p.sampleRate);
    // Channel 0 from 0.2 to 1.2 s, clear of both ends of the 1.5 s film.
    EXPECT_EQ(dominantFrequency(sound, 2, p.sampleRate, 0, 0.2, 1.2), c.hertz);
}

INSTANTIATE_TEST_SUITE_P(Table, AudioTracks,
                         ::testing::Values(TrackCase{"First", 0, false, 440}, TrackCase{"Second", 1, false, 880},
                                           TrackCase{"SecondThroughTheScript", 1, true, 880}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Keep the original" over clips of one film merged: every sound track, each over the clips'
// summed length, not the first track alone.
TEST_F(JoinConversion, TrimmedClipsKeepingTheOriginalKeepEveryTrack)
{
    const QString path = dir.filePath(QStringLiteral("two.mkv"));
    ASSERT_TRUE(makeTwoToneFilm(path, "4"));
    auto item = twoToneFilmToAvi(path, TaskKind::TrimmedClips, QStringLiteral("Merge clips - two.avi"));
    item->InputFileName = path;
    TOutFileSet& s = *item->OutFileSet;
    // Two tracks, so position 2, just after them, is the keep-the-original entry.
    s.IFP_AudioCount = 2;
    ASSERT_EQ(ApplyAudioChoice(*item, 2, FillFileAudioList(item->AudioList, 0).lines).refusal, AudioRefusal::None);
    // That entry maps every stream of the input.
    ASSERT_EQ(s.MyExtOptions, QStringLiteral(" -map 0"));
    // 0.4 s to 1.2 s and 2.0 s to 3.0 s.
    for (auto [from, to] : {std::pair<int64_t, int64_t>{400000, 1200000}, {2000000, 3000000}}) {
        auto clip = std::shared_ptr<TOutFileSet>(s.clone());
        clip->chkCutClipChecked = true;
        clip->trcPreviewSelStart = from;
        clip->trcPreviewSelEnd = to;
        item->PartSets.push_back(clip);
    }
    const QString out = convert(*item);
    const Probe p = probe(out);
    // Stream 0 is the picture, so the sound tracks are streams 1 and 2.
    for (const auto [stream, hertz] : {std::pair<int, int>{1, 440}, {2, 880}}) {
        SCOPED_TRACE("stream " + std::to_string(stream));
        const std::vector<float> sound = decodeSound(out, 2, p.sampleRate, stream);
        ASSERT_GT(p.sampleRate, 0);
        // Each track lasts the summed clip length, 0.8 + 1.0 = 1.8 s, within about one frame.
        EXPECT_NEAR(double(sound.size()) / 2 / p.sampleRate, 1.8, 0.04);
        EXPECT_EQ(dominantFrequency(sound, 2, p.sampleRate, 0, 0.2, 1.6), hertz);
    }
}

}  // namespace

namespace {

// Share of white pixels (a subtitle's) in a rectangle of a grey picture.
double whiteShare(const std::vector<unsigned char>& grey, int width, int x, int y, int w, int h)
{
    int white = 0;
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c)
            white += grey[size_t(r) * size_t(width) + size_t(c)] > 215;
    // The share of the w*h rectangle.
    return double(white) / (w * h);
}

}  // namespace

// A DVD title's own subtitle is drawn after the turn, upright and at its times, whether the
// title is converted alone, inside a merge, as clips of it joined, or alone and in a merge in
// one run at once (two readers of one title, each handing it to its own output's painter).
TEST_F(JoinConversion, ADvdTitlesOwnSubtitleIsDrawnAfterTheTurnAloneInAMergeAndBothAtOnce)
{
    if (dvdfixture::folder().empty())
        GTEST_FAIL() << dvdfixture::error();
    dvd::registerDvdInput();
    const int W = 352, H = 288;
    dvd::DvdInputSpec spec;
    spec.path = dvdfixture::folder();
    spec.toChapter = 99;
    spec.audioId = 0x80;
    spec.subtitleId = 0x20;
    // Each call makes a fresh settings object, so no record shares one with another.
    const auto title = [&] {
        auto s = std::make_shared<TOutFileSet>();
        s->FileName = QString::fromStdString(dvd::formatDvdInput(spec));
        s->IFP_FileIndex = TaskKind::DvdTitle;
        s->IFP_VideoWidth = W;
        s->IFP_VideoHeight = H;
        s->IFP_VideoFrameRate = 25;
        s->IFP_DisplayAspectRatio = QString::number(double(W) / H, 'f', 3);
        s->ProfileStr = kAviProfile;
        return s;
    };
    // Alone, read straight or through its own script (the external decoder sends it there).
    const auto alone = [&](bool script) {
        auto rec = std::make_unique<TMyRec>();
        rec->TaskID = 1;
        rec->ImageIndex = TaskKind::DvdTitle;
        // RotateDegree 1 turns the picture. The external decoder flag sends the title through a
        // script, which the toAVSFile check below expects.
        rec->OutFileSet = title()->clone();
        rec->OutFileSet->OutputFileName = script ? QStringLiteral("scripted.avi") : QStringLiteral("alone.avi");
        rec->OutFileSet->RotateDegree = 1;
        rec->OutFileSet->chbUseExternaDecoderChecked = script;
        return rec;
    };
    constexpr double kLead = 1.0;   // the merge's first piece, before the title
    const auto merged = [&] {
        // A 1 s sound-bearing lead of the title's size comes before the title, so the title starts
        // kLead into the output.
        auto rec = mergedItem({source(QStringLiteral("lead.mkv"), {W, H, "25", 25, 2, 48000, kLead}, 440), title()});
        rec->TaskID = 2;
        rec->OutFileSet->RotateDegree = 1;
        return rec;
    };
    // The box (x, y, w, h on the disc's picture) shows from 0.5 to 2.5 s of the title, drawn
    // upright on the turned picture scaled from W x H to its size. Burnt in before the turn it
    // would stand on its side elsewhere.
    const int* b = dvdfixture::kSubtitleBox;
    // Clips of the title joined: 0.2 to 1.2 s and 1.4 to 2.9 s of it.
    const auto clips = [&] {
        auto rec = std::make_unique<TMyRec>();
        rec->TaskID = 3;
        rec->ImageIndex = TaskKind::TrimmedClips;
        rec->OutFileSet = title()->clone();
        rec->InputFileName = rec->OutFileSet->FileName;
        rec->OutFileSet->OutputFileName = QStringLiteral("clips.avi");
        rec->OutFileSet->RotateDegree = 1;
        // Title cuts in microseconds: 0.2 to 1.2 s, then 1.4 to 2.9 s.
        for (auto [from, to] : {std::pair<int64_t, int64_t>{200000, 1200000}, {1400000, 2900000}}) {
            auto clip = std::shared_ptr<TOutFileSet>(title()->clone());
            clip->chkCutClipChecked = true;
            clip->trcPreviewSelStart = from;
            clip->trcPreviewSelEnd = to;
            rec->PartSets.push_back(clip);
        }
        return rec;
    };
    // Where each output is looked at, and whether the box shows there (0.5 to 2.5 s of the title).
    using Looks = std::vector<std::pair<double, bool>>;
    const Looks ownLooks{{0.2, false}, {1.2, true}, {1.8, true}, {2.8, false}};
    // The title's own looks moved by kLead, plus one look in the middle of the lead, where no
    // subtitle belongs.
    const Looks mergeLooks{{kLead / 2, false}, {kLead + 0.2, false}, {kLead + 1.2, true}, {kLead + 1.8, true},
                           {kLead + 2.8, false}};
    // Output 0.1 s is title 0.3 s, before the box; 0.7 s is title 0.9 s. The second clip starts at
    // output 1.0 s (title 1.4 s), so 1.5 s is title 1.9 s and 2.35 s is title 2.75 s, after the
    // box.
    const Looks clipLooks{{0.1, false}, {0.7, true}, {1.5, true}, {2.35, false}};
    struct Case {
        const char* name;
        bool alone, merged, clipped, scripted = false;
    };
    for (const Case& c : {Case{"alone", true, false, false}, Case{"alone through its script", false, false, false, true},
                          Case{"in a merge", false, true, false}, Case{"clips of it joined", false, false, true},
                          Case{"both at once", true, true, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::unique_ptr<TMyRec>, const Looks*>> recs;
        if (c.alone)
            recs.emplace_back(alone(false), &ownLooks);
        if (c.scripted)
            recs.emplace_back(alone(true), &ownLooks);
        if (c.merged)
            recs.emplace_back(merged(), &mergeLooks);
        if (c.clipped)
            recs.emplace_back(clips(), &clipLooks);
        media::TFFEncoder encoder;
        InstallHooks(encoder);
        // All records of a case go to one encoder, so "both at once" has two readers of the same
        // title running together.
        for (auto& [rec, looks] : recs) {
            ASSERT_TRUE(AddTaskToEncoder(encoder, *rec, context)) << rejected.lines().join(u'\n').toStdString();
            if (rec->ImageIndex == TaskKind::DvdTitle) {
                // Only a DVD title sent to the external decoder is read through a script.
                EXPECT_EQ(rec->OutFileSet->toAVSFile, c.scripted);
            }
        }
        QEventLoop loop;
        int finished = 0;
        QObject::connect(&encoder, &media::TFFEncoder::OnTerminate, &loop,
                         [&](media::TFFEncoder*, const media::TTerminateInfo& info) {
                             if (info.TaskIndex < 0)
                                 loop.quit();
                             else
                                 finished += info.Finished;
                         });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        // As many at once as there are records.
        encoder.Start(int(recs.size()));
        loop.exec();
        // Every record must report finished before its frames are read.
        ASSERT_EQ(finished, int(recs.size()));
        for (auto& [rec, looks] : recs) {
            SCOPED_TRACE(rec->OutFileSet->OutputFileName.toStdString());
            for (const auto& [at, due] : *looks) {
                int fw = 0, fh = 0;
                const auto grey = grayFrameAt(rec->OutFileSet->OutputFileName, at, fw, fh);
                // The frame must be whole, as probe's size says.
                ASSERT_EQ(grey.size(), size_t(fw) * size_t(fh));
                // Upright where the box belongs, covering its place whole.
                EXPECT_EQ(whiteShare(grey, fw, b[0] * fw / W + 3, b[1] * fh / H + 3, b[2] * fw / W - 6,
                                     b[3] * fh / H - 6) > 0.9,
                          due)
                    << at;
            }
        }
    }
}
