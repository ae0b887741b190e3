#include "album/render/audio/AudioSupply.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <map>

using namespace album;

namespace {

constexpr int64_t kSecond = 1000000;

// Files of blocks; every byte of a block holds 1 + file number * 16 + block number, so a
// request shows where its bytes came from and silence (0) stands out.
class FakeDecoder : public AudioDecoder {
public:
    std::map<QString, std::vector<int>> files;  // name -> block sizes
    QStringList loads;
    int seeks = 0;
    int decodes = 0;
    QString failingFile;

    bool loadFile(const QString& fileName) override
    {
        loads << fileName;
        current_ = fileName;
        block_ = 0;
        if (fileName == failingFile || !files.count(fileName)) {
            error_ = "cannot open " + fileName;
            current_.clear();
            return false;
        }
        return true;
    }
    bool decodeAudio(const uint8_t** buffer, int* size) override
    {
        ++decodes;
        if (current_.isEmpty()) {
            error_ = "no file";
            return false;
        }
        const auto& blocks = files[current_];
        if (block_ >= int(blocks.size()))
            return false;
        const int fileNo = int(std::distance(files.begin(), files.find(current_)));
        data_.assign(size_t(blocks[size_t(block_)]), uint8_t(1 + fileNo * 16 + block_));
        ++block_;
        *buffer = data_.data();
        *size = int(data_.size());
        return true;
    }
    bool seek(int64_t microseconds) override
    {
        ++seeks;
        block_ = 0;
        return microseconds == 0 && !current_.isEmpty();
    }
    QString lastErrMsg() const override { return error_; }

private:
    QString current_, error_;
    int block_ = 0;
    std::vector<uint8_t> data_;
};

struct Read {
    int result;
    int firstByte;  // -1 when nothing was written
};

Read pull(AudioSupply& s, int64_t ts, int frameSize = 100)
{
    std::vector<uint8_t> buf(size_t(frameSize), 0xEE);
    const int r = s.readWaveData(buf.data(), frameSize, ts);
    return {r, r > 0 ? buf[0] : -1};
}

std::vector<MusicRow> rows(std::initializer_list<const char*> names)
{
    std::vector<MusicRow> out;
    int64_t pre = 0;
    for (const char* n : names) {
        out.push_back({n, pre, QString("style ") + n});
        pre += 10 * kSecond;
    }
    return out;
}

// A minute of album behind a header.
AudioSupplySettings behindHeader(int64_t header)
{
    AudioSupplySettings st;
    st.outputDuration = 60 * kSecond;
    st.headerEnabled = true;
    st.headerDuration = header;
    return st;
}

}  // namespace

TEST(AudioSupply, HeaderIsSilentAndTheFirstBlockWaitsForItsEnd)
{
    FakeDecoder d;
    d.files["a"] = {300};
    AudioSupplySettings st = behindHeader(5 * kSecond);
    AudioSupply s(d, rows({"a"}), st);
    ASSERT_TRUE(s.start());
    for (int64_t ts : {int64_t(0), kSecond, 5 * kSecond - 1000}) {
        const Read r = pull(s, ts);
        EXPECT_EQ(r.result, 100);
        EXPECT_EQ(r.firstByte, 0);  // zeros, not block bytes
    }
    EXPECT_EQ(d.decodes, 1);
    // The header's end is the music's beginning.
    const Read first = pull(s, 5 * kSecond);
    EXPECT_EQ(first.result, 100);
    EXPECT_EQ(first.firstByte, 1);  // block 0 of file 0
    EXPECT_EQ(pull(s, 5 * kSecond + 2).result, 100);
    EXPECT_EQ(pull(s, 5 * kSecond + 3).result, 100);  // 300 bytes: three full requests
    EXPECT_EQ(d.decodes, 1);

    // Music starting under the header: nothing is silent, the song begins at time 0.
    FakeDecoder d2;
    d2.files["a"] = {1000};
    st.audioStartOffset = -st.headerDuration;
    AudioSupply s2(d2, rows({"a"}), st);
    ASSERT_TRUE(s2.start());
    // Silence did not consume: the whole 1000 bytes follow time 0, then the song is over.
    int total = 0;
    for (int i = 0; i < 20; ++i) {
        const Read r = pull(s2, i);
        if (r.result < 0 || r.firstByte == 0)
            break;
        EXPECT_EQ(r.firstByte, 1);
        total += r.result;
    }
    EXPECT_EQ(total, 1000);
}

// A request that reaches past the header's end is silent only up to it: the music then starts
// on the header's last sample, not a request later. 44.1 kHz stereo, 1024-sample requests.
TEST(AudioSupply, TheSilenceUnderTheHeaderEndsOnItsLastSample)
{
    FakeDecoder d;
    d.files["a"] = {40960};
    AudioSupply s(d, rows({"a"}), behindHeader(4 * kSecond));  // the header ends on sample 176 400
    ASSERT_TRUE(s.start());
    const int request = 1024 * 4;
    int64_t samples = 0, silent = 0;
    for (int i = 0; i < 200; ++i) {
        const int64_t ts = (samples * kSecond + 22050) / 44100;  // as the wave input stamps a request
        const Read r = pull(s, ts, request);
        ASSERT_GT(r.result, 0);
        ASSERT_EQ(r.result % 4, 0);
        if (r.firstByte != 0)
            break;
        silent += r.result / 4;
        samples += r.result / 4;
    }
    EXPECT_EQ(silent, 176400);
}

// With the songs under the header the music part still ends where the pictures end, the
// header's time after the album's start; the trailer is silent and the sound ends with it.
TEST(AudioSupply, SongsUnderTheHeaderLastUntilThePicturesEnd)
{
    FakeDecoder d;
    d.files["a"] = std::vector<int>(100, 100);
    AudioSupplySettings st = behindHeader(4 * kSecond);
    st.outputDuration = 10 * kSecond;  // the pictures
    st.audioStartOffset = -st.headerDuration;
    st.trailerEnabled = true;
    st.trailerDuration = 2 * kSecond;
    AudioSupply s(d, rows({"a"}), st);
    ASSERT_TRUE(s.start());
    EXPECT_EQ(pull(s, 0).firstByte, 1);
    EXPECT_EQ(pull(s, 13 * kSecond).firstByte, 2);       // under the last pictures
    EXPECT_EQ(pull(s, 14 * kSecond + 1).firstByte, 0);   // the trailer
    EXPECT_EQ(pull(s, 16 * kSecond).result, -1);
}

TEST(AudioSupply, BlocksAreHandedOutWithoutSpanningTwo)
{
    FakeDecoder d;
    d.files["a"] = {4608, 4608};
    AudioSupplySettings st;
    st.outputDuration = 60 * kSecond;
    AudioSupply s(d, rows({"a"}), st);
    ASSERT_TRUE(s.start());
    EXPECT_EQ(pull(s, 0, 4096).result, 4096);
    EXPECT_EQ(pull(s, 1, 4096).result, 512);
    const Read third = pull(s, 2, 4096);
    EXPECT_EQ(third.result, 4096);
    EXPECT_EQ(third.firstByte, 2);  // block 1
    EXPECT_EQ(d.decodes, 2);
}

TEST(AudioSupply, FilesFollowEachOtherLoopAndEnd)
{
    // Two files, no repeat, video longer than the music: silence after file 1 to the video's end.
    {
        FakeDecoder d;
        d.files["a"] = {100};
        d.files["b"] = {100};
        AudioSupplySettings st;
        st.outputDuration = 60 * kSecond;
        AudioSupply s(d, rows({"a", "b"}), st);
        QStringList styles;
        s.onStyleChanged = [&](const QString& style) { styles << style; };
        ASSERT_TRUE(s.start());
        EXPECT_EQ(pull(s, 0).firstByte, 1);
        EXPECT_EQ(pull(s, 2 * kSecond).firstByte, 17);
        EXPECT_EQ(s.musicFileStart(), 2 * kSecond);
        EXPECT_EQ(s.musicFilePreDuration(), 10 * kSecond);
        const Read after = pull(s, 4 * kSecond);
        EXPECT_EQ(after.result, 100);
        EXPECT_EQ(after.firstByte, 0);
        EXPECT_EQ(pull(s, 60 * kSecond).result, -1);
        EXPECT_EQ(styles, QStringList({"style a", "style b"}));
        EXPECT_FALSE(s.failure());
    }
    // One file with repeat: seek back to 0, the clock origin moves, no gap of silence.
    {
        FakeDecoder d;
        d.files["a"] = {100, 100};
        AudioSupplySettings st;
        st.outputDuration = 60 * kSecond;
        st.loopMusic = true;
        st.headerEnabled = true;
        st.headerDuration = kSecond;
        AudioSupply s(d, rows({"a"}), st);
        ASSERT_TRUE(s.start());
        EXPECT_EQ(pull(s, 2 * kSecond).firstByte, 1);
        EXPECT_EQ(pull(s, 3 * kSecond).firstByte, 2);
        const Read again = pull(s, 4 * kSecond);
        EXPECT_EQ(again.result, 100);
        EXPECT_EQ(again.firstByte, 1);
        EXPECT_EQ(d.seeks, 1);
        EXPECT_EQ(s.musicFileStart(), 3 * kSecond);  // time stamp less the header
    }
    // Three files with repeat: after file 2 comes file 0 again, row 0's earlier length is 0.
    {
        FakeDecoder d;
        d.files["a"] = {100};
        d.files["b"] = {100};
        d.files["c"] = {100};
        AudioSupplySettings st;
        st.outputDuration = 60 * kSecond;
        st.loopMusic = true;
        AudioSupply s(d, rows({"a", "b", "c"}), st);
        lyrics::MusicClockOrigin clock;  // the one the output hook reads
        clock.set(7, 7);
        s.setClockOrigin(&clock);
        ASSERT_TRUE(s.start());
        EXPECT_EQ(clock.get().musicFileStart, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pull(s, i * kSecond).firstByte, 1 + i * 16);
        EXPECT_EQ(s.musicFilePreDuration(), 20 * kSecond);
        EXPECT_EQ(pull(s, 3 * kSecond).firstByte, 1);
        EXPECT_EQ(s.musicIndex(), 3);
        EXPECT_EQ(clock.get().musicFilePreDuration, 0);
        EXPECT_EQ(clock.get().musicFileStart, 3 * kSecond);
        EXPECT_EQ(d.loads, QStringList({"a", "b", "c", "a"}));
    }
    // An open length ends with the music, even with repeat.
    {
        FakeDecoder d;
        d.files["a"] = {100};
        AudioSupplySettings st;
        st.loopMusic = true;
        AudioSupply s(d, rows({"a"}), st);
        ASSERT_TRUE(s.start());
        EXPECT_EQ(pull(s, 0).result, 100);
        EXPECT_EQ(pull(s, 1).result, -1);
        EXPECT_EQ(d.seeks, 0);
    }
    // An empty block ends the songs: an open length ends the stream there, a set one is silent to its end.
    for (const int64_t length : {int64_t(0), 60 * kSecond}) {
        FakeDecoder d;
        d.files["a"] = {0};
        AudioSupplySettings st;
        st.outputDuration = length;
        AudioSupply s(d, rows({"a"}), st);
        ASSERT_TRUE(s.start());
        const Read r = pull(s, 0);
        EXPECT_EQ(r.result, length > 0 ? 100 : -1);
        EXPECT_EQ(r.firstByte, length > 0 ? 0 : -1);
    }
}

TEST(AudioSupply, TrailerIsSilentAndTheEndOfTheOutputEndsTheStream)
{
    FakeDecoder d;
    d.files["a"] = {100000};
    AudioSupplySettings st;
    st.outputDuration = 10 * kSecond;
    st.headerEnabled = true;
    st.headerDuration = 2 * kSecond;
    st.trailerEnabled = true;
    st.trailerDuration = 3 * kSecond;
    AudioSupply s(d, rows({"a"}), st);
    ASSERT_TRUE(s.start());
    const int64_t E = 12 * kSecond;
    EXPECT_EQ(pull(s, E - 1000).firstByte, 1);  // the music part ends at E
    EXPECT_EQ(pull(s, E).result, 100);
    EXPECT_EQ(pull(s, E).firstByte, 0);
    EXPECT_EQ(pull(s, E + 3 * kSecond - 1000).result, 100);
    EXPECT_EQ(pull(s, E + 3 * kSecond).result, -1);
}

// Pulled as the wave input pulls (1024-sample requests stamped by the samples done), the music
// part ends on its own sample and the sound on the video's: silence fills the trailer and the
// time left when the songs end before the pictures. 44.1 kHz stereo.
TEST(AudioSupply, TheMusicAndTheSoundEndOnTheirOwnSamples)
{
    struct Case {
        const char* what;
        int songBlocks;        // of 10240 samples
        int64_t music, video;  // the music part and the video, microseconds
        int64_t heard;         // samples of music
    };
    const Case cases[] = {
        {"the song cut where the music part ends", 10, kSecond, 5 * kSecond, 44100},
        {"a song shorter than the music part", 2, kSecond, 3 * kSecond, 20480},
        {"a music part of a sample's fraction", 10, 1500011, 2500007, 66150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDecoder d;
        d.files["a"] = std::vector<int>(size_t(c.songBlocks), 10240 * 4);
        AudioSupplySettings st;
        st.outputDuration = c.music;
        st.videoLength = c.video;
        AudioSupply s(d, rows({"a"}), st);
        ASSERT_TRUE(s.start());
        int64_t samples = 0, heard = 0;
        for (int i = 0; i < 1000; ++i) {
            const int64_t ts = (samples * kSecond + 22050) / 44100;
            const Read r = pull(s, ts, 1024 * 4);
            if (r.result < 0)
                break;
            ASSERT_EQ(r.result % 4, 0);
            samples += r.result / 4;
            if (r.firstByte != 0)
                heard += r.result / 4;
        }
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(samples, (c.video * 44100 + kSecond / 2) / kSecond);
        EXPECT_FALSE(s.failure());
    }
}

TEST(AudioSupply, AFileThatCannotBeDecodedEndsTheRunAsAFailure)
{
    FakeDecoder d;
    d.files["a"] = {100};
    d.files["b"] = {100};
    d.failingFile = "b";
    AudioSupplySettings st;
    st.outputDuration = 60 * kSecond;
    AudioSupply s(d, rows({"a", "b"}), st);
    std::vector<AudioFailure> reported;
    s.onFailure = [&](const AudioFailure& f) { reported.push_back(f); };
    ASSERT_TRUE(s.start());
    EXPECT_EQ(pull(s, 0).result, 100);
    EXPECT_EQ(pull(s, 1).result, -1);
    ASSERT_TRUE(s.failure());
    EXPECT_EQ(s.failure()->file, "b");
    EXPECT_EQ(s.failure()->message, "cannot open b");  // the load's reason, not "no file"
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(pull(s, 2).result, -1);
    EXPECT_EQ(reported.size(), 1u);

    // A first file that cannot be opened is reported at the start.
    FakeDecoder d2;
    AudioSupply s2(d2, rows({"missing"}), st);
    EXPECT_FALSE(s2.start());
    ASSERT_TRUE(s2.failure());
    EXPECT_EQ(s2.failure()->file, "missing");
    EXPECT_EQ(pull(s2, 0).result, -1);
}

// A 44.1 kHz stereo file then a 48 kHz mono one: both come out at 44.1 kHz stereo, so the
// second lasts as long as it should and keeps its pitch.
TEST(AudioSupply, MusicOfTwoRatesPlaysAtOneRateAndTheRightPitch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("a.wav"), b = dir.filePath("b.flac");
    auto make = [](const QString& file, int rate, int channels) {
        QProcess p;
        p.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                           QString("sine=frequency=1000:sample_rate=%1:duration=0.5").arg(rate), "-ac",
                           QString::number(channels), file});
        return p.waitForFinished(30000) && p.exitCode() == 0;
    };
    ASSERT_TRUE(make(a, 44100, 2));
    ASSERT_TRUE(make(b, 48000, 1));

    MediaAudioDecoder decoder(44100, 2);
    AudioSupplySettings st;
    st.outputDuration = 60 * kSecond;
    AudioSupply s(decoder, {{a, 0, {}}, {b, 500000, {}}}, st);
    ASSERT_TRUE(s.start());
    std::vector<int16_t> all;
    std::vector<uint8_t> buf(4096);
    for (int i = 0; i < 10000; ++i) {
        const int n = s.readWaveData(buf.data(), int(buf.size()), i);
        // The songs are over where silence follows them.
        if (n < 0 || std::all_of(buf.begin(), buf.begin() + n, [](uint8_t v) { return v == 0; }))
            break;
        const auto* samples = reinterpret_cast<const int16_t*>(buf.data());
        all.insert(all.end(), samples, samples + n / 2);
    }
    EXPECT_FALSE(s.failure());
    const size_t frames = all.size() / 2;
    EXPECT_NEAR(double(frames), 44100.0, 44100.0 * 0.02);
    // 1 kHz over the second file's half second: about 1000 zero crossings on the left channel.
    int crossings = 0;
    for (size_t f = frames / 2 + 1000; f + 1 < frames - 500; ++f)
        if ((all[2 * f] < 0) != (all[2 * f + 2] < 0))
            ++crossings;
    const double seconds = double(frames - 500 - (frames / 2 + 1000)) / 44100.0;
    EXPECT_NEAR(crossings / seconds, 2000.0, 40.0);
}
