/*
 * Helpers shared by the making tests that build real albums. One sets up a Qt GUI application
 * once, with ffmpeg's logging silenced. Another runs command-line tools and records a test failure
 * when one fails. Two more sample and compare colours in decoded frames. AlbumFolder is a
 * temporary directory that writes solid-colour pictures and ffmpeg sine songs and returns records
 * pointing at them. Its constructor sets up the application first, so a test holding one can make
 * images at once.
 */
#pragma once
// What the making tests that make real albums share: the application, the outside tools that
// make and probe media, and a fixture folder with tiny pictures and sine songs.

#include "album/making/MakingRun.h"
#include "album/render/settings/AlbumSettings.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>

extern "C" {
#include <libavutil/log.h>
}

namespace making_test {

// One second in microseconds, the unit the job's durations use.
constexpr int64_t S = 1000000;

inline void ensureGuiApplication()
{
    static int argc = 1;
    static char name[] = "making_test";
    static char* argv[] = {name, nullptr};
    // Only the first caller creates the application; the static argc and argv outlive it as Qt
    // requires.
    if (!QCoreApplication::instance())
        new QGuiApplication(argc, argv);
    av_log_set_level(AV_LOG_QUIET);
}

inline bool runTool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    // Waits up to 60 s; a timeout or a nonzero exit adds a non-fatal gtest failure naming the
    // command and its stderr, and returns false without filling out.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// The mean colour of a frame's middle.
inline QColor middle(const QImage& img)
{
    int64_t r = 0, g = 0, b = 0, n = 0;
    // Averages the middle third in each direction: for 320x240 that is x 106 to 212 and y 80 to
    // 159; an image under 3 pixels on a side samples nothing and yields an invalid QColor.
    for (int y = img.height() / 3; y < img.height() * 2 / 3; ++y)
        for (int x = img.width() / 3; x < img.width() * 2 / 3; ++x) {
            const QRgb p = img.pixel(x, y);
            r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

inline bool near(QColor a, QColor b, int tolerance)
{
    // Strict per channel: with tolerance 60 a difference of 59 passes and 60 fails.
    return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance &&
           std::abs(a.blue() - b.blue()) < tolerance;
}

// A temporary folder holding the album's pictures and songs.
class AlbumFolder {
public:
    AlbumFolder() { ensureGuiApplication(); }
    bool isValid() const { return dir_.isValid(); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Saves a solid picture of the given size and returns a record whose two image names both
    // point at it and whose Text is the file name.
    album::TMyRec picture(const QString& name, QColor colour, QSize size = QSize(320, 240), int transition = 1)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        const QString file = path(name);
        img.save(file);
        album::TMyRec r;
        r.Text = name;
        r.OriginalImageFileName = r.ImageFileName = file;
        r.ImageSizeW = size.width();
        r.ImageSizeH = size.height();
        r.TransitionID = transition;
        return r;
    }

    // A job of the pictures' length into output: 1 s pictures, 0.4 s transitions.
    album::making::MakingJob albumJob(const QString& profileLine, const QString& output) const
    {
        album::making::MakingJob j;
        j.profileLine = profileLine;
        j.outputFile = path(output);
        j.screen = QSize(1920, 1080);
        j.outputMode = album::making::ModeEndWithPictures;
        j.pictureDelayTime = 1.0 * S;
        j.transitionDelayTime = 0.4 * S;
        j.lrcStyle = album::defaultLrcStyle();
        j.kscStyle = album::defaultKscStyle();
        return j;
    }

    album::TMyRec song(const QString& name, double seconds, int rate = 44100, int frequency = 440)
    {
        const QString file = path(name);
        // Stereo sine through lavfi; a failed ffmpeg call shows up as runTool's test failure, and
        // the record is returned either way with MusicDuration set from seconds.
        runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                           QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3").arg(frequency).arg(rate).arg(seconds),
                           "-ac", "2", file});
        album::TMyRec r;
        r.Text = name;
        r.OriginalImageFileName = r.ImageFileName = file;
        r.MusicDuration = int64_t(seconds * S);
        return r;
    }

private:
    // Removed with all its files when the AlbumFolder is destroyed, since QTemporaryDir removes
    // itself by default.
    QTemporaryDir dir_;
};

}  // namespace making_test
