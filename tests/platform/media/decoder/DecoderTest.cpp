/*
 * Tests media::Decoder against small test media, with each test building its own Decoder and
 * calling loadFile before anything else. The tests check the FileStreamInfo and StreamInfo it
 * reports, the error text and emptied state after a failed load, signed 16-bit audio delivered as
 * WaveData blocks or through readAudio, seeking, and decoding on worker threads. The helpers
 * decodeAll and rms turn a whole decode into one interleaved sample vector and then into a level.
 * The audio test sets the desired rate and channels before loading.
 */
#include "platform/media/input/Decoder.h"

#include "QtPrinters.h"
#include "TestMedia.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <unistd.h>
#include <vector>

using media::Decoder;
using media::kNoTime;
using media::StreamKind;
using media::WaveData;

namespace {

// One row of expected facts per test medium. Codec names are compared exactly, but the format name
// only has to appear inside the demuxer's name, which may list several names.
struct ContainerCase {
    const char* file;
    const char* formatName;  // contained in the demuxer's name
    int videoStreams;
    int audioStreams;
    const char* videoCodec;  // "" when none
    const char* audioCodec;
    // False only for the still picture, which skips the duration checks below.
    bool hasDuration;
};

// Lets gtest label each parameterised run by its file name instead of printing the raw bytes of
// the struct.
void PrintTo(const ContainerCase& c, std::ostream* os) { *os << c.file; }

class DecoderFacts : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(DecoderFacts, DescribesFormatStreamsAndDuration)
{
    const ContainerCase& c = GetParam();
    Decoder d;
    ASSERT_TRUE(d.loadFile(testmedia::file(c.file))) << d.lastErrMsg().toStdString();
    const media::FileStreamInfo info = d.fileStreamInfo();

    EXPECT_TRUE(info.formatName.contains(c.formatName)) << info.formatName.toStdString();
    EXPECT_FALSE(info.formatLongName.isEmpty());
    EXPECT_EQ(info.fileName, testmedia::file(c.file));
    EXPECT_EQ(info.fileSize, QFile(testmedia::file(c.file)).size());
    EXPECT_EQ(info.videoStreamCount, c.videoStreams);
    EXPECT_EQ(info.audioStreamCount, c.audioStreams);
    if (c.hasDuration) {
        // Durations are in microseconds; every medium that has one holds about one second, so 1e6
        // with a 10% margin.
        EXPECT_NEAR(double(info.duration), 1e6, 0.1e6);
        EXPECT_EQ(d.fileDuration(), info.duration);
    }

    // A negative first-stream index must mean the case has no stream of that kind; ASSERT stops
    // here so streamInfo is never called with a negative index.
    ASSERT_EQ(info.firstVideoStream >= 0, c.videoStreams > 0);
    if (c.videoStreams > 0) {
        const media::StreamInfo v = d.streamInfo(info.firstVideoStream);
        EXPECT_EQ(v.kind, StreamKind::Video);
        EXPECT_EQ(v.codecName, c.videoCodec);
        // The description must begin with the codec name followed directly by an opening
        // parenthesis.
        EXPECT_TRUE(v.codecDescription.startsWith(QString(c.videoCodec) + '('))
            << v.codecDescription.toStdString();
        EXPECT_EQ(v.width, 160);
        EXPECT_EQ(v.height, 120);
        EXPECT_NEAR(v.frameRate.value(), 25.0, 0.01);
        EXPECT_EQ(v.displayAspectRatio.text(), "4:3");
        EXPECT_FALSE(v.pixelFormat.isEmpty());
    }
    ASSERT_EQ(info.firstAudioStream >= 0, c.audioStreams > 0);
    if (c.audioStreams > 0) {
        const media::StreamInfo a = d.streamInfo(info.firstAudioStream);
        EXPECT_EQ(a.kind, StreamKind::Audio);
        EXPECT_EQ(a.codecName, c.audioCodec);
        EXPECT_EQ(a.sampleRate, 44100);
        EXPECT_EQ(a.channels, 2);
        EXPECT_EQ(a.channelLayout, "stereo");
        // Without a selection, the decoder's audio stream is the first audio stream.
        EXPECT_EQ(d.audioStream(), info.firstAudioStream);
    }

    // The information text names the file and has one line per stream.
    const QString text = d.fileInfoText();
    EXPECT_TRUE(text.contains(info.fileName));
    // Counting "Stream #" checks that there is one line per stream, so extra or missing stream
    // lines both fail.
    EXPECT_EQ(text.count("Stream #"), info.streams.size());
}

INSTANTIATE_TEST_SUITE_P(
    Containers, DecoderFacts,
    ::testing::Values(ContainerCase{"h264_aac.mp4", "mp4", 1, 1, "h264", "aac", true},
                      ContainerCase{"h264_vorbis.mkv", "matroska", 1, 1, "h264", "vorbis", true},
                      ContainerCase{"mpeg4_mp3.avi", "avi", 1, 1, "mpeg4", "mp3", true},
                      ContainerCase{"mpeg2_mp2.mpg", "mpeg", 1, 1, "mpeg2video", "mp2", true},
                      ContainerCase{"pcm.wav", "wav", 0, 1, "", "pcm_s16le", true},
                      ContainerCase{"stereo.mp3", "mp3", 0, 1, "", "mp3", true},
                      ContainerCase{"audio_only.m4a", "mp4", 0, 1, "", "aac", true},
                      ContainerCase{"video_only.mp4", "mp4", 1, 0, "h264", "", true},
                      ContainerCase{"still.png", "image2", 1, 0, "png", "", false}));

// Reading the picture must still give exactly "image2" as the format name.
TEST(DecoderLoad, StillPictureReadsAsImage2)
{
    // The converter tells pictures from videos by this name.
    Decoder d;
    ASSERT_TRUE(d.loadFile(testmedia::file("still.png")));
    EXPECT_EQ(d.formatName(), "image2");
    // An empty forcedFormat means no format was passed to loadFile.
    EXPECT_TRUE(d.fileStreamInfo().forcedFormat.isEmpty());
}

TEST(DecoderLoad, ForcedFormatIsKept)
{
    Decoder d;
    ASSERT_TRUE(d.loadFile(testmedia::file("pcm.wav"), "wav")) << d.lastErrMsg().toStdString();
    EXPECT_EQ(d.fileStreamInfo().forcedFormat, "wav");
    // The decoder already holds the wav here; an unknown forced format must still fail, and the
    // message must name that format.
    EXPECT_FALSE(d.loadFile(testmedia::file("pcm.wav"), "no_such_format"));
    EXPECT_TRUE(d.lastErrMsg().contains("no_such_format"));
}

struct BadFileCase {
    const char* name;      // test medium; "" and ":" for paths that do not exist
    const char* message;   // part of the error text
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class DecoderBadFiles : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(DecoderBadFiles, RefusesWithAClearMessageAndClosesThePreviousFile)
{
    const BadFileCase& c = GetParam();
    // An empty name gives a path that does not exist. ":" gives a missing path containing a colon
    // and a space, which must still report "File not found" rather than be taken as a scheme. Any
    // other name is a real damaged or unusable medium.
    const QString path = !*c.name              ? testmedia::dir() + "/missing.mp4"
                         : QString(c.name) == ":" ? testmedia::dir() + "/Live: missing.mp3"
                                                  : testmedia::file(c.name);
    Decoder d;
    // A good file is loaded first so the checks below prove that a failed load closes it: not
    // loaded, no streams, no info text, and both decodeAudio and seek refuse.
    ASSERT_TRUE(d.loadFile(testmedia::file("pcm.wav")));

    EXPECT_FALSE(d.loadFile(path));
    EXPECT_TRUE(d.lastErrMsg().contains(c.message)) << d.lastErrMsg().toStdString();
    // The converter replaces the input's name in this text, so it must be there.
    EXPECT_TRUE(d.lastErrMsg().contains(path)) << d.lastErrMsg().toStdString();
    EXPECT_FALSE(d.isLoaded());
    EXPECT_TRUE(d.fileStreamInfo().streams.isEmpty());
    EXPECT_TRUE(d.fileInfoText().isEmpty());
    WaveData block;
    EXPECT_FALSE(d.decodeAudio(&block));
    EXPECT_FALSE(d.seek(0));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, DecoderBadFiles,
    ::testing::Values(BadFileCase{"", "File not found"}, BadFileCase{":", "File not found"},
                      BadFileCase{"empty.mp4", "File is empty"},
                      BadFileCase{"truncated.mp4", "Cannot open"},
                      BadFileCase{"corrupt.mp4", "Cannot open"},
                      BadFileCase{"subtitles.srt", "No audio or video stream"}));

TEST(DecoderLoad, ColonInTheNameIsPartOfTheName)
{
    // The process id keeps the name apart from other test processes. The earlier copy is removed
    // because QFile::copy does not overwrite an existing file.
    const QString path = testmedia::dir() + QStringLiteral("/Live: %1.wav").arg(::getpid());
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(testmedia::file("pcm.wav"), path));
    Decoder d;
    EXPECT_TRUE(d.loadFile(path)) << d.lastErrMsg().toStdString();
    EXPECT_EQ(d.fileName(), path);
    EXPECT_EQ(d.formatName(), "wav");
    // Runs even when the EXPECTs above fail, since EXPECT does not leave the test.
    QFile::remove(path);
}

// The provider only fills in a FileStreamInfo; the counts, first-stream indices and stream numbers
// checked below are worked out by the decoder from the streams list.
TEST(DecoderLoad, RegisteredSchemeIsDescribedByItsProvider)
{
    // How DVD titles reach the probe: their reader describes them.
    media::registerDecoderScheme("fakedvd:", [](const QString& input, media::FileStreamInfo& info,
                                                QString& error) {
        if (input.contains("title=9")) {
            error = "No title 9 on the disc";
            return false;
        }
        info.formatName = "dvdtitle";
        info.duration = 90000000;
        media::StreamInfo video;
        video.kind = StreamKind::Video;
        video.width = 720;
        video.height = 480;
        media::StreamInfo audio;
        audio.kind = StreamKind::Audio;
        audio.channels = 6;
        info.streams = {video, audio, audio};
        return true;
    });
    Decoder d;
    // The name is in upper case while the registration is in lower case, so matching the scheme
    // must ignore case.
    ASSERT_TRUE(d.loadFile("FAKEDVD:title=1")) << d.lastErrMsg().toStdString();
    const media::FileStreamInfo info = d.fileStreamInfo();
    EXPECT_TRUE(d.isLoaded());
    EXPECT_EQ(info.fileName, "FAKEDVD:title=1");
    EXPECT_EQ(d.formatName(), "dvdtitle");
    EXPECT_EQ(info.firstVideoStream, 0);
    EXPECT_EQ(info.firstAudioStream, 1);
    EXPECT_EQ(info.audioStreamCount, 2);
    // The provider sets no index, so the 2 comes from the decoder numbering streams by their
    // position in the list.
    EXPECT_EQ(d.streamInfo(2).index, 2);
    EXPECT_EQ(d.streamInfo(0).height, 480);
    EXPECT_TRUE(d.fileInfoText().contains("Stream #2"));
    WaveData block;
    // A scheme's streams are described but not decoded, so decoding fails with this message.
    EXPECT_FALSE(d.decodeAudio(&block));
    EXPECT_TRUE(d.lastErrMsg().startsWith("No audio to decode"));

    // The provider's error text is passed through unchanged, and the title loaded before is
    // dropped.
    EXPECT_FALSE(d.loadFile("fakedvd:title=9"));
    EXPECT_EQ(d.lastErrMsg(), "No title 9 on the disc");
    EXPECT_FALSE(d.isLoaded());
    // A scheme nobody registered goes to FFmpeg, which refuses it.
    EXPECT_FALSE(d.loadFile("nosuchscheme:title=1"));
    EXPECT_TRUE(d.lastErrMsg().startsWith("Cannot open nosuchscheme:title=1"))
        << d.lastErrMsg().toStdString();
}

// Loading a directory must fail with "Not a file" rather than a demuxer error.
TEST(DecoderLoad, FolderIsNotAFile)
{
    Decoder d;
    EXPECT_FALSE(d.loadFile(testmedia::dir()));
    EXPECT_TRUE(d.lastErrMsg().startsWith("Not a file")) << d.lastErrMsg().toStdString();
}

// ---- audio ----------------------------------------------------------------------------

struct Decoded {
    std::vector<int16_t> samples;  // interleaved
    int largestBlock = 0;          // frames
    // One timeStamp per block, used to check that stamps rise and that a replay starts at zero.
    std::vector<int64_t> stamps;
};

// Pulls blocks until decodeAudio returns false and appends their samples. Each block must be
// frames × channels × 2 bytes, the size of 16-bit samples. The final audioEnded check makes a stop
// caused by an error fail the test instead of passing as the end.
Decoded decodeAll(Decoder& d)
{
    Decoded out;
    WaveData block;
    while (d.decodeAudio(&block)) {
        const auto* p = reinterpret_cast<const int16_t*>(block.buffer);
        EXPECT_EQ(block.size, block.frames * d.desiredChannels() * 2);
        out.samples.insert(out.samples.end(), p, p + block.size / 2);
        out.largestBlock = std::max(out.largestBlock, block.frames);
        out.stamps.push_back(block.timeStamp);
    }
    EXPECT_TRUE(d.audioEnded()) << d.lastErrMsg().toStdString();
    return out;
}

// Root mean square over the samples in [from, to), divided by 32768 so that full scale is 1. For
// example, a sine of amplitude 0.25 gives 0.25/√2 ≈ 0.177.
double rms(const std::vector<int16_t>& s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from)) / 32768.0;
}

struct AudioCase {
    const char* file;
    int rate;
    int channels;
};

void PrintTo(const AudioCase& c, std::ostream* os)
{
    *os << c.file << " to " << c.rate << " Hz " << c.channels << " ch";
}

class DecoderAudio : public ::testing::TestWithParam<AudioCase> {};

TEST_P(DecoderAudio, DeliversSigned16AtTheDesiredRateAndChannels)
{
    const AudioCase& c = GetParam();
    Decoder d;
    d.setDesiredSampleRate(c.rate);
    d.setDesiredChannels(c.channels);
    ASSERT_TRUE(d.loadFile(testmedia::file(c.file))) << d.lastErrMsg().toStdString();
    const Decoded out = decodeAll(d);

    // One second of sound, give or take one block and the codec padding that a container
    // without gapless information (mp3 in AVI) cannot tell apart from the sound.
    const media::StreamInfo a = d.streamInfo(d.audioStream());
    // Prefers the stream's own duration and falls back to the file's when the stream has none.
    const int64_t reported = a.duration != kNoTime ? a.duration : d.fileDuration();
    // Turns the reported excess over one second into frames. For example, a reported 1,026,122 µs
    // at 32000 Hz gives 26122 × 32000 / 1e6 = 835 frames.
    const int64_t padding = std::llabs(reported - 1000000) * c.rate / 1000000;
    const int64_t frames = int64_t(out.samples.size()) / c.channels;
    // The allowed error is the larger of one block and that padding, plus 1% of the rate (320
    // frames at 32000 Hz).
    EXPECT_LE(std::llabs(frames - c.rate), std::max<int64_t>(out.largestBlock, padding) + c.rate / 100)
        << frames << " frames, largest block " << out.largestBlock << ", reported " << reported;

    // The sine keeps its level (amplitude 0.25 gives an RMS of 0.177) away from the edges.
    const size_t lo = size_t(c.rate / 5) * c.channels, hi = size_t(c.rate * 4 / 5) * c.channels;
    ASSERT_GT(out.samples.size(), hi);
    EXPECT_NEAR(rms(out.samples, lo, hi), testmedia::kSineAmplitude / std::sqrt(2.0), 0.02);
    if (c.channels == 2) {
        // In stereo output the two samples of each frame may differ by at most 2, so both channels
        // carry the same sine.
        for (size_t i = lo; i < hi; i += 2)
            ASSERT_NEAR(out.samples[i], out.samples[i + 1], 2) << "frame " << i / 2;
    }
    // Timestamps must rise strictly from block to block.
    for (size_t i = 1; i < out.stamps.size(); ++i)
        EXPECT_GT(out.stamps[i], out.stamps[i - 1]);
}

// The cases cover a downmix to mono and resampling to 22050, 32000 and 48000 Hz.
INSTANTIATE_TEST_SUITE_P(Formats, DecoderAudio,
                         ::testing::Values(AudioCase{"pcm.wav", 48000, 2},
                                           AudioCase{"stereo.mp3", 48000, 1},
                                           AudioCase{"h264_aac.mp4", 22050, 2},
                                           AudioCase{"h264_vorbis.mkv", 44100, 2},
                                           AudioCase{"mpeg4_mp3.avi", 32000, 2},
                                           AudioCase{"mpeg2_mp2.mpg", 48000, 2}));

TEST(DecoderAudioFile, DefaultsAreCdRateStereo)
{
    Decoder d;
    EXPECT_EQ(d.desiredSampleRate(), 44100);
    EXPECT_EQ(d.desiredChannels(), 2);
    // A zero rate and a negative channel count are ignored, so the defaults of 44100 Hz and 2
    // channels stay.
    d.setDesiredSampleRate(0);
    d.setDesiredChannels(-1);
    EXPECT_EQ(d.desiredSampleRate(), 44100);
    EXPECT_EQ(d.desiredChannels(), 2);
}

TEST(DecoderAudioFile, VideoOnlyFileHasNoAudioToDecode)
{
    Decoder d;
    ASSERT_TRUE(d.loadFile(testmedia::file("video_only.mp4")));
    WaveData block;
    EXPECT_FALSE(d.decodeAudio(&block));
    // A missing audio stream is an error, not an end, so audioEnded stays false.
    EXPECT_FALSE(d.audioEnded());
    EXPECT_TRUE(d.lastErrMsg().contains("No audio stream"));
    // Stream 0 of this file is video, so it cannot be chosen as the audio stream.
    EXPECT_FALSE(d.selectAudioStream(0));
}

TEST(DecoderAudioFile, PullReadsTheSameSamplesAsBlocks)
{
    Decoder blocks;
    ASSERT_TRUE(blocks.loadFile(testmedia::file("stereo.mp3")));
    const Decoded whole = decodeAll(blocks);

    Decoder pull;
    ASSERT_TRUE(pull.loadFile(testmedia::file("stereo.mp3")));
    std::vector<int16_t> got;
    // Reads 777 stereo frames at a time, an amount that need not match the decoder's block sizes,
    // so readAudio must split and join blocks. It returns a count of frames, which is why n × 2
    // samples are copied.
    std::vector<int16_t> buf(777 * 2);
    int n = 0;
    while ((n = pull.readAudio(buf.data(), 777)) > 0)
        got.insert(got.end(), buf.begin(), buf.begin() + n * 2);
    // The end is reported as 0, not as a negative error.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, whole.samples);
    EXPECT_EQ(pull.readAudio(buf.data(), 777), 0);  // stays at the end
}

TEST(DecoderAudioFile, DamagedFilesDecodeWhatIsThere)
{
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    };
    for (const Case& c : {Case{"truncated.wav", 0.45, 0.55}, Case{"truncated.mkv", 0.05, 0.9},
                          Case{"damaged.mp3", 0.5, 1.1}}) {
        SCOPED_TRACE(c.name);
        Decoder d;
        ASSERT_TRUE(d.loadFile(testmedia::file(c.name))) << d.lastErrMsg().toStdString();
        const Decoded out = decodeAll(d);
        // Converts samples to seconds assuming the default 44100 Hz stereo output.
        const double seconds = double(out.samples.size()) / 2 / 44100;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
    }
}

TEST(DecoderSeek, ResumesAtTheRequestedTime)
{
    for (const char* name : {"pcm.wav", "stereo.mp3", "h264_aac.mp4", "h264_vorbis.mkv"}) {
        SCOPED_TRACE(name);
        Decoder d;
        ASSERT_TRUE(d.loadFile(testmedia::file(name)));
        WaveData first;
        // Decodes one block first so the seek below starts from the middle of a decode.
        ASSERT_TRUE(d.decodeAudio(&first));

        // The seek time is in microseconds. The first block after it must be stamped within 1 ms
        // of 0.5 s, and the rest of the file must hold about 22050 frames.
        ASSERT_TRUE(d.seek(500000)) << d.lastErrMsg().toStdString();
        WaveData block;
        ASSERT_TRUE(d.decodeAudio(&block));
        EXPECT_NEAR(double(block.timeStamp), 500000.0, 1000.0);
        int64_t frames = block.frames;
        while (d.decodeAudio(&block))
            frames += block.frames;
        EXPECT_NEAR(double(frames), 44100 * 0.5, 44100 * 0.05);
    }
}

TEST(DecoderSeek, BackToStartAfterTheEndPlaysTheFileAgain)
{
    // How repeated music restarts a single file.
    Decoder d;
    ASSERT_TRUE(d.loadFile(testmedia::file("stereo.mp3")));
    const Decoded once = decodeAll(d);
    // Seeking to 0 after the end must clear audioEnded; the second pass must give the same number
    // of samples and start at stamp 0.
    ASSERT_TRUE(d.seek(0));
    EXPECT_FALSE(d.audioEnded());
    const Decoded again = decodeAll(d);
    EXPECT_EQ(again.samples.size(), once.samples.size());
    ASSERT_FALSE(again.stamps.empty());
    EXPECT_EQ(again.stamps.front(), 0);
}

TEST(DecoderThreads, LoadedOnOneThreadDecodedOnAnother)
{
    std::vector<std::unique_ptr<Decoder>> decoders;
    for (const char* name : {"h264_aac.mp4", "h264_vorbis.mkv", "mpeg2_mp2.mpg"}) {
        decoders.push_back(std::make_unique<Decoder>());
        ASSERT_TRUE(decoders.back()->loadFile(testmedia::file(name)));
    }
    std::vector<int64_t> frames(decoders.size(), 0);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < decoders.size(); ++i)
        workers.emplace_back([&, i] {
            WaveData block;
            while (decoders[i]->decodeAudio(&block))
                frames[i] += block.frames;
        });
    // Readers on this thread meanwhile see consistent facts.
    for (int k = 0; k < 50; ++k)
        for (auto& d : decoders)
            EXPECT_EQ(d->fileStreamInfo().audioStreamCount, 1);
    // Joins all workers before the frame counts are read.
    for (auto& w : workers)
        w.join();
    // Each file holds about one second at the default rate of 44100 Hz.
    for (int64_t f : frames)
        EXPECT_NEAR(double(f), 44100.0, 44100 * 0.1);
}

}  // namespace
