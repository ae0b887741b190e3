#include "TestMedia.h"

#include <QFile>
#include <QProcess>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace testmedia {

namespace {

const QStringList kVideo = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25"};
const QStringList kAudio = {"-f", "lavfi", "-i",
                            "aevalsrc=0.25*sin(2*PI*440*t)|0.25*sin(2*PI*440*t):s=44100"};
const QStringList kOneSecond = {"-t", "1"};
const QStringList kX264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool make(const QString& name, const QString& out)
{
    if (name == "h264_aac.mp4")
        return ffmpeg(kVideo + kAudio + kOneSecond + kX264 + QStringList{"-c:a", "aac", out});
    if (name == "h264_vorbis.mkv")
        return ffmpeg(kVideo + kAudio + kOneSecond + kX264 + QStringList{"-c:a", "libvorbis", out});
    if (name == "mpeg4_mp3.avi")
        return ffmpeg(kVideo + kAudio + kOneSecond
                      + QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame", out});
    if (name == "mpeg2_mp2.mpg")
        return ffmpeg(kVideo + kAudio + kOneSecond
                      + QStringList{"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob", out});
    if (name == "pcm.wav")
        return ffmpeg(kAudio + kOneSecond + QStringList{"-c:a", "pcm_s16le", out});
    if (name == "stereo.mp3")
        return ffmpeg(kAudio + kOneSecond + QStringList{"-c:a", "libmp3lame", out});
    if (name == "still.png")
        return ffmpeg(kVideo + QStringList{"-frames:v", "1", out});
    if (name == "audio_only.m4a")
        return ffmpeg(kAudio + kOneSecond + QStringList{"-c:a", "aac", out});
    if (name == "video_only.mp4")
        return ffmpeg(kVideo + kOneSecond + kX264 + QStringList{out});
    if (name == "empty.mp4")
        return writeAll(out, {});
    if (name == "truncated.mp4") {
        // The index of an mp4 is written last: without it nothing can be read.
        const QByteArray whole = readAll(file("h264_aac.mp4"));
        return writeAll(out, whole.left(whole.size() / 2));
    }
    if (name == "truncated.wav") {
        const QByteArray whole = readAll(file("pcm.wav"));
        return writeAll(out, whole.left(whole.size() / 2));
    }
    if (name == "truncated.mkv") {
        const QByteArray whole = readAll(file("h264_vorbis.mkv"));
        return writeAll(out, whole.left(whole.size() / 2));
    }
    if (name == "damaged.mp3") {
        // A run of junk in the middle of the frames.
        QByteArray bytes = readAll(file("stereo.mp3"));
        for (int i = bytes.size() / 3; i < bytes.size() / 2; ++i)
            bytes[i] = char(i * 37);
        return writeAll(out, bytes);
    }
    if (name == "corrupt.mp4") {
        QByteArray junk;
        quint32 x = 12345;
        for (int i = 0; i < 20000; ++i) {
            x = x * 1103515245u + 12345u;
            junk.append(char(x >> 24));
        }
        return writeAll(out, junk);
    }
    if (name == "subtitles.srt")
        return writeAll(out, "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");
    ADD_FAILURE() << "unknown test medium " << name.toStdString();
    return false;
}

}  // namespace

QString dir()
{
    // Test processes of this program run in parallel and one after another; they share the
    // clips in a folder beside the test program (each file renamed into place whole, so a
    // reader never sees half of one). When that folder cannot be made, each process makes
    // its own.
    static const QString path = [] {
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        const QString shared = QFileInfo(exe).absolutePath() + "/test-media-v1";
        if (!exe.isEmpty() && QDir().mkpath(shared))
            return shared;
        static QTemporaryDir tmp(QDir::tempPath() + "/media_decoder_tests-XXXXXX");
        return tmp.path();
    }();
    return path;
}

QString file(const QString& name)
{
    // Recursive: a damaged file is cut from a whole one made through here.
    static std::recursive_mutex mutex;
    std::lock_guard lock(mutex);
    const QString out = dir() + '/' + name;
    if (QFileInfo::exists(out))
        return out;
    const QString part = dir() + QStringLiteral("/part-%1-").arg(QCoreApplication::applicationPid()) + name;
    if (make(name, part) && !QFile::rename(part, out))
        QFile::remove(part);  // another process was quicker; its file is the same
    return out;
}

bool ffmpeg(const QStringList& args)
{
    QProcess p;
    p.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg " << args.join(' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

}  // namespace testmedia
