#pragma once
// Tiny media files (160x120, 1 s) made with the ffmpeg tool into a folder private to the test
// process, each once.

#include <QString>
#include <QStringList>

namespace sourcemedia {

// Known names: "clip.mp4", "clip.mkv" (two subtitle streams), "clip.avi", "clip.mpg"
// (MPEG program stream), "tone.wav", "tone.mp3", "still.jpg", "still.png", "tone.m4a",
// "mute.mp4" (no audio), "ntsc.mp4" (29.97 fps, no audio), "two_audio.mkv" (languages "eng" and "fra", one titled),
// "h264.m2ts", "h264.mts", "h264.ts", "empty.mp4" (zero bytes), "truncated.mp4".
QString file(const QString& name);
QString dir();
// Copies a made file to path (creating its folder).
bool copyTo(const QString& name, const QString& path);

}  // namespace sourcemedia
