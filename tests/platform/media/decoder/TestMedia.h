#pragma once
// Small media files made on demand with the ffmpeg tool into a folder private to the test
// process; each file is made once per process.

#include <QString>
#include <QStringList>

namespace testmedia {

// Known names: "h264_aac.mp4", "h264_vorbis.mkv", "mpeg4_mp3.avi", "mpeg2_mp2.mpg",
// "pcm.wav", "stereo.mp3", "still.png", "audio_only.m4a", "video_only.mp4", "empty.mp4",
// "truncated.mp4", "truncated.wav", "truncated.mkv", "damaged.mp3", "corrupt.mp4",
// "subtitles.srt".
// Every clip is 160x120 at 25 fps and/or a 440 Hz stereo sine of amplitude 0.25 at 44.1 kHz,
// one second long.
QString file(const QString& name);
QString dir();

// Runs ffmpeg with these arguments; fails the current test when it does not succeed.
bool ffmpeg(const QStringList& args);

inline constexpr double kSineAmplitude = 0.25;

}  // namespace testmedia
