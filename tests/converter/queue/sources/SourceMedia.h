#pragma once
// Tiny media files (160x120, 1 s) made with the ffmpeg tool into a folder private to the test
// process, each once.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sourcemedia {

// The profile line the probe and batch tests convert with.
inline const QString kProfile =
    QStringLiteral("Cat||key||Title||mp4||3&MP4@640*480&mpeg4&25&1000&44100&aac&2&128+a&b&c&d&e&f&g&h");

// Writes bytes to path, making its folder.
bool touch(const QString& path, const QByteArray& bytes = "x");

// Known names: "clip.mp4", "clip.mkv" (two subtitle streams), "clip.avi", "clip.mpg"
// (MPEG program stream), "tone.wav", "tone.mp3", "still.jpg", "still.png", "tone.m4a",
// "mute.mp4" (no audio), "ntsc.mp4" (29.97 fps, no audio), "two_audio.mkv" (languages "eng" and "fra", one titled),
// "h264.m2ts", "h264.mts", "h264.ts" (50 fps), "empty.mp4" (zero bytes), "truncated.mp4", "two_pictures.mkv"
// (160x120 blue, then 1280x720), "cover_first.mkv" (a lone 1000x1000 picture, then 640x360),
// "joined.ts" (two 3 s recordings joined, the clock starting again), "cut.mp4" (the first
// half of 6 s, its index in front), "vbr.mp3" (5.5 s, no Xing header, a bit-rate estimate of
// over 20 s).
QString file(const QString& name);
QString dir();
// Copies a made file to path (creating its folder).
bool copyTo(const QString& name, const QString& path);

}  // namespace sourcemedia
