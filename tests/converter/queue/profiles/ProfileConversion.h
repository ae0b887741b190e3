#pragma once
// Converting a clip with a profile's own values, and reading the result back, for the sweep
// over the shipped profiles.

#include "converter/queue/profiles/ProfileLine.h"

#include <QString>

namespace converter {

// Encoder names as the option builder turns a profile's names into FFmpeg's.
QString VideoEncoderFor(const QString& profileName);
QString AudioEncoderFor(const QString& profileName);
// The "-f" muxer the option builder gives (empty when it leaves the choice to the file's
// extension or to a disc target).
QString MuxerFor(const TOutputProfileOptions& o);
// Empty when the profile agrees with what the builder forces for its container, else why not.
QString ContainerConflict(const TOutputProfileOptions& o);
// What the option builder adds for a format key: a device's H.264 profile and level (and the
// MPEG-4 and DivX settings), and the "-target" of a disc.
QStringList DeviceOptions(const TOutputProfileOptions& o);
QStringList DiscTargetOptions(const TOutputProfileOptions& o);
// The options built straight from the profile: the device settings, codecs, size, frame
// rate, rates, bit rates and the muxer, in the command-line syntax; with withDiscTarget the
// disc target as well.
QString SweepOptions(const TOutputProfileOptions& o, bool withDiscTarget = false);

// A 2-second 320x240, 25 fps clip with a stereo 44.1 kHz tone; an error text or empty.
QString MakeTestClip(const QString& path);
// Makes path with the ffmpeg tool's options (inputs, codecs); an error text or empty.
QString MakeWithTool(const QStringList& options, const QString& path);
// Converts input into output with SweepOptions(o) through the media engine; an error text
// or empty.
QString ConvertForProfile(const QString& input, const QString& output,
                          const TOutputProfileOptions& o, bool withDiscTarget = false);

// Converts input into output with the given option string through the media engine, as a
// task of a slot encoder; an error text or empty.
QString ConvertWithEngine(const QString& input, const QString& output, const QString& options);

struct ProbedOutput {
    QString error;
    QString formatName;
    bool hasVideo = false;
    bool hasAudio = false;
    QString videoCodec, audioCodec;
    QString videoTag;              // the container's FourCC of the picture, as written
    int width = 0, height = 0;
    double frameRate = 0;
    int64_t videoBitRate = 0;      // bit/s of the stream header, 0 when it has none
    int64_t videoMaxBitRate = 0;   // of the buffer model the video stream carries
    int64_t videoBufferSize = 0;   // bits
    int sampleRate = 0, channels = 0;
    int64_t audioBitRate = 0;
    double durationSeconds = 0;
};
ProbedOutput ProbeOutput(const QString& path);

struct ExpectedOutput {
    QString formatToken;   // one of the names the demuxer reports
    QString videoCodec;    // empty: no video stream
    QString audioCodec;
    int width = 0, height = 0;
    int sampleRate = 0, channels = 0;
};
ExpectedOutput ExpectedFor(const TOutputProfileOptions& o, int inputWidth, int inputHeight,
                           int inputChannels);

}  // namespace converter
