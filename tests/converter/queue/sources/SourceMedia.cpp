/*
 * Builds small test media on demand with the ffmpeg command-line tool and hands out their paths.
 * file() is the entry point: under a recursive lock it checks whether the named file already sits
 * in the process-wide temporary folder from dir(), and if not, make() generates it. Most media
 * come from synthetic lavfi sources; a few are made by cutting or joining the bytes of other made
 * files. Generation failures surface as non-fatal gtest failures through ADD_FAILURE, so a test
 * keeps running and fails on its own checks. touch() and copyTo() write raw bytes or copies
 * elsewhere, creating parent folders first.
 */
#include "SourceMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/ToolRun.h"
#include "tests/support/VbrSong.h"

#include <gtest/gtest.h>

#include <mutex>

namespace sourcemedia {

namespace {

// Synthetic inputs: a 160x120 test pattern at 25 fps and a 440 Hz sine at 44100 Hz. As inputs they
// run without end, so each output needs a duration or frame limit.
const QStringList kVideo = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25"};
const QStringList kAudio = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"};
// Placed after the inputs in every command, it limits the output to 1 s rather than limiting an
// input.
const QStringList kSecond = {"-t", "1"};
// ultrafast keeps encoding quick, and yuv420p keeps the H.264 stream in the common 4:2:0 layout.
const QStringList kX264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};

// Runs ffmpeg with -y so an existing output is overwritten and -v error so only errors are
// printed. On failure it records a non-fatal test failure with the tool's error text and returns
// false.
bool ffmpeg(const QStringList& args)
{
    const ToolResult tool = runTool(QStringLiteral("ffmpeg"), QStringList{"-y", "-v", "error"} + args);
    if (!tool.ok()) {
        ADD_FAILURE() << "ffmpeg failed: " << tool.errors.toStdString();
        return false;
    }
    return true;
}

// Returns an empty array when the file cannot be opened.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Generates the named medium at out and returns false on any failure. Names not handled below add
// a test failure.
bool make(const QString& name, const QString& out)
{
    // Shared subtitle source, rewritten each time clip.mkv is made.
    const QString srt = dir() + "/made.srt";
    if (name == "clip.mp4")
        return ffmpeg(kVideo + kAudio + kSecond + kX264 + QStringList{"-c:a", "aac", out});
    if (name == "clip.mkv") {
        if (!touch(srt, "1\n00:00:00,000 --> 00:00:00,500\nHello\n\n"))
            return false;
        // Input 0 is video, 1 is audio, and 2 and 3 are the same subtitle file. Mapping all four
        // gives two subtitle streams.
        return ffmpeg(kVideo + kAudio + QStringList{"-i", srt, "-i", srt} + kSecond + kX264
                      + QStringList{"-map", "0", "-map", "1", "-map", "2", "-map", "3", "-c:a", "libvorbis",
                                    "-c:s", "srt", out});
    }
    if (name == "clip.avi")
        return ffmpeg(kVideo + kAudio + kSecond + QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame", out});
    if (name == "clip.mpg")
        return ffmpeg(kVideo + kAudio + kSecond
                      + QStringList{"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob", out});
    if (name == "tone.wav")
        return ffmpeg(kAudio + kSecond + QStringList{"-c:a", "pcm_s16le", out});
    if (name == "tone.mp3")
        return ffmpeg(kAudio + kSecond + QStringList{"-c:a", "libmp3lame", out});
    if (name == "still.jpg" || name == "still.png")
        return ffmpeg(kVideo + QStringList{"-frames:v", "1", out});
    if (name == "tone.m4a")
        return ffmpeg(kAudio + kSecond + QStringList{"-c:a", "aac", out});
    if (name == "ntsc.mp4")
        return ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30000/1001"} + kSecond + kX264
                      + QStringList{out});
    // Builds on clip.mp4 through file(), re-entering it on the same thread. The streams are
    // copied, and only the rotation tag is added.
    if (name == "portrait.mp4")   // stored across, marked to be shown turned a quarter, as a phone does
        return ffmpeg(QStringList{"-i", file("clip.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90", out});
    if (name == "mute.mp4")
        return ffmpeg(kVideo + kSecond + kX264 + QStringList{out});
    if (name == "two_audio.mkv")
        return ffmpeg(kVideo + kAudio + kAudio + kSecond + kX264
                      + QStringList{"-map", "0", "-map", "1", "-map", "2", "-c:a", "libvorbis",
                                    "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=fra",
                                    "-metadata:s:a:1", "title=Comments", out});
    if (name == "two_pictures.mkv")   // a small blue film first, an HD one second
        return ffmpeg(QStringList{"-f", "lavfi", "-i", "color=c=blue:size=160x120:rate=25", "-f", "lavfi", "-i",
                                  "testsrc2=size=1280x720:rate=25"}
                      + kAudio + kSecond + kX264 + QStringList{"-map", "0", "-map", "1", "-map", "2", "-c:a", "aac", out});
    // The red source lasts 0.04 s, which is one frame at 25 fps. -c:v:0 encodes only the first
    // output video stream as MJPEG; the second stays H.264.
    if (name == "cover_first.mkv")    // a lone 1000x1000 JPEG picture without its mark, then a 16:9 film
        return ffmpeg(QStringList{"-f", "lavfi", "-i", "color=c=red:size=1000x1000:rate=25:d=0.04", "-f", "lavfi",
                                  "-i", "testsrc2=size=640x360:rate=25"}
                      + kAudio + kSecond + kX264
                      + QStringList{"-map", "0", "-map", "1", "-map", "2", "-c:v:0", "mjpeg", "-c:a", "aac", out});
    // -f mpegts forces the transport stream format whatever the extension.
    if (name == "h264.m2ts" || name == "h264.mts" || name == "h264.ts")  // a camcorder's 50 fps
        return ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=50"} + kAudio + kSecond + kX264 +
                      QStringList{"-c:a", "aac", "-f", "mpegts", out});
    if (name == "empty.mp4")
        return touch(out, {});
    if (name == "truncated.mp4") {
        // Makes clip.mp4 first if needed. If it cannot be opened, nothing is written.
        QFile whole(file("clip.mp4"));
        if (!whole.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = whole.readAll();
        // The index of an mp4 is written last: without it nothing can be read.
        return touch(out, bytes.left(bytes.size() / 3));
    }
    if (name == "joined.ts") {
        // Two recordings, both stamped from the same start, one after the other.
        const QString part = dir() + "/part.ts";
        // Each part lasts 3 s and carries mp2 audio.
        if (!ffmpeg(kVideo + kAudio + QStringList{"-t", "3"} + kX264 + QStringList{"-c:a", "mp2", part}))
            return false;
        const QByteArray bytes = bytesOf(part);
        // Writing the same bytes twice gives 6 s of data whose timestamps start over at the
        // halfway point.
        return touch(out, bytes + bytes);
    }
    if (name == "cut.mp4") {
        // Its index in front, its second half gone.
        const QString whole = dir() + "/faststart.mp4";
        // +faststart moves the index to the front, so the kept first half still opens, covering
        // roughly the first 3 of the 6 s.
        if (!ffmpeg(kVideo + kAudio + QStringList{"-t", "6"} + kX264 + QStringList{"-c:a", "aac", "-movflags", "+faststart", whole}))
            return false;
        const QByteArray bytes = bytesOf(whole);
        return touch(out, bytes.left(bytes.size() / 2));
    }
    if (name == "vbr.mp3")
        return makeVbrSongWithoutXing(out);
    ADD_FAILURE() << "unknown test medium " << name.toStdString();
    return false;
}

}  // namespace

// A function-local static, created on the first call and shared by every later one. QTemporaryDir
// removes it with its contents when the process exits.
QString dir()
{
    static QTemporaryDir d;
    return d.path();
}

QString file(const QString& name)
{
    // Recursive because make() calls file() again for media built from clip.mp4 while this lock is
    // held.
    static std::recursive_mutex m;
    std::lock_guard lock(m);
    const QString path = dir() + "/" + name;
    // Existence is the only check, so each medium is made at most once per process. The path is
    // returned whether or not make succeeded.
    if (!QFileInfo::exists(path))
        make(name, path);
    return path;
}

bool copyTo(const QString& name, const QString& path)
{
    // The result is not checked; a folder that cannot be made shows up as a failed copy.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Removal comes first because QFile::copy does not overwrite an existing file.
    QFile::remove(path);
    return QFile::copy(file(name), path);
}

bool touch(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // WriteOnly truncates an existing file. The result is true only when every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace sourcemedia
