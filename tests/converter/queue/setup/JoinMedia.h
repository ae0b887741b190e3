#pragma once
// Tiny media made with the ffmpeg tool and what the tests read back from an output: its
// length, frame rate, sound samples and pictures.

#include <QString>
#include <QStringList>
#include <vector>

namespace joinmedia {

// Runs the ffmpeg tool quietly; true on success.
bool ffmpeg(const QStringList& args);

// A clip of a grey picture and a full-scale sine per channel ("" for no sound).
// channels 0 makes a clip without sound.
bool makeClip(const QString& path, int width, int height, const QString& rate, double seconds, int channels,
              int sampleRate, double toneHz);

struct Probe {
    double duration = 0;         // of the container
    double audioDuration = 0;    // samples / rate of the decoded sound
    QString frameRate;           // "num/den" of the first picture stream
    int frames = 0;              // pictures decoded
    int width = 0, height = 0;
    int sampleRate = 0;
    int channels = 0;
};
Probe probe(const QString& path);

// The sound of a file (or of one of its audio streams) as interleaved float samples.
std::vector<float> decodeSound(const QString& path, int channels, int rate, int streamIndex = -1);

// Peak of absolute values.
float peak(const std::vector<float>& s);
// Root mean square of channel ch over [from, to) seconds.
double rms(const std::vector<float>& s, int channels, int rate, int ch, double from, double to);
// The strongest frequency of channel ch over [from, to) seconds (a scan of whole hertz).
double dominantFrequency(const std::vector<float>& s, int channels, int rate, int ch, double from, double to);

// A clip a phone, camera or editor could leave: a grey (or coloured) picture with a white
// flash and a beep at each mark, written as a transport stream (a camera's, whose streams keep
// their own start and length) when the path ends in ".ts". Times are on the clip's own clock: the picture runs from
// pictureStart for pictureSeconds, the sound from soundStart for soundSeconds (0: none).
struct MarkedClip {
    int width = 320, height = 240;
    const char* pixelFormat = "yuv420p";
    const char* codec = "ffv1";   // "png": an RGB clip
    const char* colour = "0x404040";
    double pictureStart = 0, pictureSeconds = 4;
    double soundStart = 0, soundSeconds = 4;
    std::vector<double> marks;
    const char* colourSpace = nullptr;  // tagged with this matrix ("bt709"); null: untagged
};
bool makeMarkedClip(const QString& path, const MarkedClip& clip);

// When the flashes of a file's picture and the beeps of its sound begin, in seconds.
std::vector<double> flashTimes(const QString& path);
std::vector<double> beepTimes(const QString& path);
// Where the first picture and sound streams of a file end, from the file's start, by their
// decoded frames (0 for none).
struct TrackEnds {
    double picture = 0, sound = 0;
};
TrackEnds trackEnds(const QString& path);
// The red, green and blue of the middle of the picture at a second, as players read it.
std::vector<int> rgbAt(const QString& path, double second);

// The picture at the given second as 8-bit grey, row by row.
std::vector<unsigned char> grayFrameAt(const QString& path, double second, int& width, int& height);

}  // namespace joinmedia
