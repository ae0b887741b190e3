#pragma once
// A VBR MP3 without a Xing header, as older encoders wrote them: 2 s of silence coded at
// 32 kbit/s, then 3.5 s of noise at 192 kbit/s, 5.56 s in all. A length estimated from the
// first frames' bit rate says over 20 s. Made with the ffmpeg tool beside the song.

#include "tests/support/ToolRun.h"

#include <QFile>
#include <QString>
#include <QStringList>

inline constexpr double kVbrSongSeconds = 5.56;

inline bool makeVbrSongWithoutXing(const QString& song)
{
    const QString silence = song + ".silence.mp3", noise = song + ".noise.mp3";
    const QStringList plain = {"-y", "-v", "error", "-ac", "2", "-c:a", "libmp3lame", "-write_xing", "0", "-id3v2_version", "0"};
    const auto ffmpeg = [](const QStringList& args) { return runTool(QStringLiteral("ffmpeg"), args).ok(); };
    if (!ffmpeg(QStringList{"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "2"} + plain +
                QStringList{"-b:a", "32k", silence}) ||
        !ffmpeg(QStringList{"-f", "lavfi", "-i", "anoisesrc=d=3.5:a=0.5:r=44100"} + plain +
                QStringList{"-b:a", "192k", noise}))
        return false;
    QFile a(silence), b(noise), out(song);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = a.readAll() + b.readAll();
    return out.write(bytes) == bytes.size();
}
