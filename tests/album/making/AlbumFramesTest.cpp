// What real outputs look like frame by frame: motion and transitions move evenly, and disc
// outputs carry the disc's display aspect with round circles.
#include "album/making/MakingRun.h"

#include "album/render/motion/Motion.h"
#include "album/render/settings/AlbumSettings.h"
#include "tests/album/making/MakingTestSupport.h"
#include "tests/support/EventWait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace album;
using namespace album::making;

namespace {

using namespace making_test;

class AlbumFramesTest : public ::testing::Test, protected AlbumFolder {
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    // A picture with soft detail everywhere, so that any movement changes every frame; each
    // variant has its own pattern.
    TMyRec textured(const QString& name, QSize size, int transition, int mode, int direction, int variant)
    {
        QImage img(size, QImage::Format_RGB32);
        const double f = 1.0 + 0.4 * variant;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const double v = 0.5 + 0.25 * std::sin(f * x * 0.21 + y * 0.05 + variant) +
                                 0.25 * std::cos(y * 0.17 / f - x * 0.03 + 2 * variant);
                const int l = int(std::clamp(v, 0.0, 1.0) * 255);
                img.setPixel(x, y, qRgb(l, (l + 80) % 256, 255 - l));
            }
        TMyRec r = picture(name, Qt::black, size, transition);
        img.save(r.ImageFileName);
        r.PushPullLen = mode;
        r.LenDirection = direction;
        return r;
    }

    MakingJob job(const QString& profile, const QString& output)
    {
        MakingJob j = albumJob(profile, output);
        j.cpuCount = 8;  // the frames drawn by threads taking turns, as on a desktop
        return j;
    }

    bool make(const MakingJob& j)
    {
        MakingRun run;
        const MakingPrepared p = run.prepare(j);
        EXPECT_TRUE(p.ok) << p.message.toStdString();
        if (!p.ok)
            return false;
        std::optional<MakingOutcome> outcome;
        QObject::connect(&run, &MakingRun::finished, [&](const MakingOutcome& o) { outcome = o; });
        EXPECT_TRUE(run.start());
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 120000));
        EXPECT_TRUE(outcome && outcome->succeeded) << (outcome ? outcome->message.toStdString() : "");
        return outcome && outcome->succeeded;
    }

    // Mean luma difference of every frame from the one before: entry k is frame k+1 less k.
    std::vector<double> frameSteps(const QString& file)
    {
        const QString stats = path("steps.txt");
        runTool("ffmpeg", {"-v", "error", "-i", file, "-an", "-vf",
                           "tblend=all_mode=difference,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=" + stats,
                           "-f", "null", "-"});
        QFile f(stats);
        std::vector<double> steps;
        if (!f.open(QIODevice::ReadOnly))
            return steps;
        static const QRegularExpression value(QStringLiteral("YAVG=([0-9.]+)"));
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
            const QRegularExpressionMatch m = value.match(line);
            if (m.hasMatch())
                steps.push_back(m.captured(1).toDouble());
        }
        return steps;
    }
};

}  // namespace

// Three textured pictures: a pan, a push and a pull, faded into each other. In a lossless
// output no frame of a motion repeats the one before, and no transition frame changes much
// more than its neighbours.
TEST_F(AlbumFramesTest, MotionAndTransitionsMoveEvenly)
{
    MakingJob j = job(QStringLiteral("MKV||matroska&mkv@320*240&ffv1&25&pcm_s16le+320*240&ffv1&25&pcm_s16le"),
                      QStringLiteral("even.mkv"));
    const QSize size(640, 480);
    j.pictures << textured("pan.png", size, 119, MotionPan, 6, 0) << textured("push.png", size, 119, MotionPush, 4, 1)
               << textured("pull.png", size, 119, MotionPull, 0, 2);
    j.music << song("song.wav", 6);
    ASSERT_TRUE(make(j));
    const std::vector<double> steps = frameSteps(j.outputFile);
    const int ER = 10, R = 25;  // 0.4 s and 1 s at 25 frames per second
    ASSERT_GE(int(steps.size()), 3 * (ER + R) - 1);

    // Step k leads into frame k + 1. Picture p's transition is frames p(ER + R) .. +ER - 1,
    // its display the R frames after it.
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const int transitionStart = p * (ER + R);
        const int displayStart = transitionStart + ER;
        std::vector<double> motion(steps.begin() + displayStart - 1, steps.begin() + displayStart + R - 1);
        std::vector<double> sorted = motion;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        EXPECT_GT(median, 0.0);
        for (size_t k = 0; k < motion.size(); ++k)
            EXPECT_GT(motion[k], 0.2 * median) << "motion step " << k << " of " << motion.size();
        if (p == 0)
            continue;  // the first transition comes out of black
        for (int k = transitionStart; k < transitionStart + ER; ++k) {
            const double here = steps[size_t(k - 1)];
            EXPECT_GT(here, 0.0) << "transition step " << k - transitionStart;
            if (k > transitionStart) {
                EXPECT_LE(here, 1.5 * steps[size_t(k - 2)]) << "transition step " << k - transitionStart;
            }
            if (k + 1 < transitionStart + ER) {
                EXPECT_LE(here, 1.5 * steps[size_t(k)]) << "transition step " << k - transitionStart;
            }
        }
    }
}

// Disc outputs carry the aspect their players expect, and a round picture stays round when
// shown at it.
TEST_F(AlbumFramesTest, DiscsCarryTheirDisplayAspectAndCirclesStayRound)
{
    QImage circle(480, 480, QImage::Format_RGB32);
    circle.fill(Qt::black);
    {
        QPainter p(&circle);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(240, 240), 200, 200);
    }
    struct Case {
        const char* profile;
        const char* aspect;
    };
    const Case cases[] = {
        {"DVD PAL||pdvd&mpg@720*576&mpeg2video&25&ac3+720*576&mpeg2video&25&ac3", "4:3"},
        {"DVD NTSC||ndvd&mpg@720*480&mpeg2video&29.97&ac3+720*480&mpeg2video&29.97&ac3", "4:3"},
        {"DVD PAL 16:9||pdvd&mpg@720*576&mpeg2video&25&ac3+720*576&mpeg2video&25&ac3", "16:9"},
        // MPEG-1 carries no display aspect, only a code from a table of pixel shapes: a VCD's
        // 4:3 is the code of 4:3 on 625 lines (pixels 0.9157 high for 1 wide), which reads
        // 1958:1467, within 0.2 % of 4:3.
        {"VCD PAL||pvcd&mpg@352*288&mpeg1video&25&mp2+352*288&mpeg1video&25&mp2", "1958:1467"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        MakingJob j = job(QString::fromUtf8(c.profile), QStringLiteral("disc%1.mpg").arg(++n));
        TMyRec pic = picture(QStringLiteral("circle%1.png").arg(n), Qt::black, circle.size());
        circle.save(pic.ImageFileName);
        j.pictures << pic;
        j.music << song(QStringLiteral("disc%1.wav").arg(n), 3);
        ASSERT_TRUE(make(j));

        QByteArray json;
        ASSERT_TRUE(runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_streams", "-of", "json", j.outputFile}, &json));
        const QJsonObject video = QJsonDocument::fromJson(json).object().value("streams").toArray().at(0).toObject();
        EXPECT_EQ(video.value("display_aspect_ratio").toString(), QString::fromLatin1(c.aspect));

        // A frame of the display time, shown with square pixels at the display aspect.
        const QString shot = path(QStringLiteral("shot%1.png").arg(n));
        ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-y", "-ss", "1.0", "-i", j.outputFile, "-frames:v", "1", "-vf",
                                       "scale=trunc(iw*sar/2)*2:ih,setsar=1", shot}));
        const QImage frame = QImage(shot).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(frame.isNull());
        QRect lit;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (qGray(frame.pixel(x, y)) > 128)
                    lit |= QRect(x, y, 1, 1);
        ASSERT_FALSE(lit.isEmpty());
        EXPECT_NEAR(double(lit.width()) / lit.height(), 1.0, 0.03) << lit.width() << "x" << lit.height();
    }
}
