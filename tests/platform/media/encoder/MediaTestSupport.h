#pragma once
// Helpers of the encoder tests: made-up clips from the ffmpeg tool, read-back of outputs
// with libavformat, and running an encoder until it has ended.

#include "platform/media/conversion/Encoder.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace media::test {

void ensureApplication();

struct ProbedStream {
    int index = 0;      // in the file
    std::string type;   // "video" / "audio" / "subtitle" / "attachment"
    std::string codec;
    int width = 0, height = 0;
    int channels = 0, sampleRate = 0;
    uint32_t tag = 0;
    double frameRate = 0;      // average frames per second
    int64_t bitRate = 0;       // bit/s the stream header gives, 0 when it has none
    int64_t maxBitRate = 0;    // of the video buffer model the stream carries, 0 when none
    int64_t bufferSize = 0;    // bits, likewise
    bool displayMatrix = false;  // the stream says how to turn its pictures for showing
    std::string language, title;  // the stream's tags
    bool isDefault = false;       // marked as the track played by default
    bool isForced = false;        // marked as shown whatever the viewer chose
    std::string fileName;         // an attachment's or a cover's
    bool cover = false;           // a picture stream that is an attached cover
    // How its picture's colours are read, as ffprobe names them ("bt709", "tv", "unknown").
    std::string primaries, transfer, matrix, range;
};

struct ProbedChapter {
    double start = 0, end = 0;  // seconds
    std::string title;
};

struct Probed {
    bool ok = false;
    std::string format;
    double duration = 0;  // seconds
    std::vector<ProbedStream> streams;
    std::vector<ProbedChapter> chapters;
    std::string title, creationTime;  // the file's tags
    const ProbedStream* first(const std::string& type) const;
    const ProbedStream* cover() const;
};

Probed probe(const QString& file);

// Decoded video frame n as stored, without any turn its stream asks for; null when none.
QImage decodedPicture(const QString& file, int n);
// Mean colour (r, g, b) of decoded video frame n.
bool frameColour(const QString& file, int n, double rgb[3]);
// Peak absolute sample of each of the first two channels over the whole file (s16 scale).
bool channelPeaks(const QString& file, int peaks[2]);

// What each sound stream of a file holds, in the file's order: the pitch of its tone (its
// channels mixed, by the rising zero crossings) and its decoded length.
struct HeardTrack {
    double hz = 0;
    double seconds = 0;
};
std::vector<HeardTrack> heardTracks(const QString& file);
// Where the first picture stream's last decoded picture ends, in seconds from the file's start.
double pictureEnd(const QString& file);

// The first cue that shows text in a file's first subtitle stream: the text without its
// styling fields, and its times in seconds; empty text when there is none.
struct Cue {
    std::string text;
    double start = 0, end = 0;
};
Cue firstCue(const QString& file);

class EncoderTest : public ::testing::Test {
protected:
    void SetUp() override;
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Runs ffmpeg with the arguments; the output is the last argument.
    QString makeClip(const QString& name, const QStringList& args);
    QString smallClip();  // 160x120, 25 fps, 2 s, stereo 44.1 kHz, H.264 + AAC in MP4
    // Starts the encoder and waits for the terminate event of task -1 (false on timeout).
    bool runToEnd(TFFEncoder& encoder, int threads = 1, int timeoutMs = 60000);
    // Converts input (with its input options) whole into out and expects the task finished.
    void convertWhole(const QString& input, const char* inputOptions, const QString& out, const char* outputOptions);

    QTemporaryDir dir_;
    std::vector<TTerminateInfo> terminates_;
    std::vector<TProgressInfo> progress_;
};

}  // namespace media::test
