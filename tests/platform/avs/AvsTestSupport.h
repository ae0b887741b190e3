#pragma once
// Small made-up media for the script tests and a reader that opens a script as the encoder
// does and collects what it delivers.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace avstest {

// Clips made once into the test program's data folder:
//  ramp.mkv    160x120, 25 fps, 4 s (100 frames) whose frame n has luma 2n (lossless);
//              stereo 48 kHz sound at the constant levels 0.25 and 0.5
//  short.mkv   320x240, 25 fps, 2 s of luma 200; stereo 44.1 kHz sound of 0.75 for 1.5 s only
//  movie51.mkv the first 2 s of ramp.mkv's picture with 5.1 sound at levels 0.05, 0.10 ... 0.30
//  ramp.mp4    ramp.mkv compressed: MPEG-4 video with B-frames, AAC sound
//  chN.wav     N channels (1, 3, 4, 5, 6) at levels 0.05, 0.10, ... for 2 s
struct Media {
    bool ok = false;
    QString log;
    QString folder, ramp, shortClip, movie51, compressed;
    QString wav(int channels) const { return folder + QString("/ch%1.wav").arg(channels); }
};
const Media& testMedia();
double channelLevel(int index);  // 0.05 * (index + 1)

// Runs the ffmpeg tool; false (with the tool's output in log) when it fails.
bool runFfmpeg(const QStringList& args, QString* log = nullptr);

// Writes script lines joined by CR LF, as the converter writes them.
QString writeScript(const QString& folder, const QString& name, const QStringList& lines);

struct Picture {
    int width = 0, height = 0;
    int64_t pts = 0;
    double meanLuma = 0;       // over the centre quarter
    int bright = 0;            // luma samples above 200
    int reddish = 0;           // chroma samples with Cr above 180
    int lumaAt00 = 0;          // top-left luma sample
};

struct ReadResult {
    bool opened = false;
    std::string error;         // open or read error
    int readCode = 0;          // last read() result
    std::vector<Picture> pictures;
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;
};

// Opens the script through the registered "avs" input format and reads it to the end.
ReadResult readScript(const QString& path);

}  // namespace avstest
