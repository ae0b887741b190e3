// Draws the preview animation of every template into a folder as T<tag>.gif: four pictures of
// our own, given the template's presets as the Template menu gives them, made into frames by
// the album's frame renderer, so a preview shows what a video made with the template shows.
// Usage: MakeTemplatePreviews <folder>
#include "album/job/JobTable.h"
#include "album/lists/TemplatePresets.h"
#include "album/making/FrameRenderer.h"
#include "platform/media/FFmpegUtil.h"
#include "platform/media/pictures/PictureWriter.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

constexpr QSize kFrame(200, 150);
constexpr int kFrameMs = 100;
constexpr int kPictures = 4;

struct Scene {
    QColor skyTop, skyBottom, sun, hill, nearHill;
};

// A landscape of flat shapes: sky, sun, two rows of hills and a few dots of light.
QImage drawPicture(int n)
{
    static const Scene scenes[kPictures] = {
        {QColor(40, 90, 200), QColor(150, 210, 250), QColor(255, 220, 60), QColor(60, 150, 70), QColor(30, 100, 40)},
        {QColor(230, 90, 40), QColor(250, 200, 120), QColor(255, 250, 210), QColor(150, 60, 90), QColor(90, 30, 60)},
        {QColor(10, 20, 70), QColor(60, 60, 140), QColor(240, 240, 255), QColor(40, 70, 110), QColor(20, 40, 70)},
        {QColor(120, 200, 190), QColor(240, 250, 220), QColor(250, 120, 80), QColor(200, 170, 60), QColor(140, 110, 30)},
    };
    const Scene& s = scenes[n % kPictures];
    QImage img(400, 300, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, s.skyTop);
    sky.setColorAt(1, s.skyBottom);
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(s.sun);
    p.drawEllipse(QPointF(90 + 70 * n, 80 + 10 * (n % 2)), 36, 36);
    const auto hills = [&](QColor colour, double base, double height, double phase) {
        QPainterPath path(QPointF(0, 300));
        for (int x = 0; x <= 400; x += 10)
            path.lineTo(x, base - height * std::sin(x / 400.0 * 2 * M_PI * 1.5 + phase));
        path.lineTo(400, 300);
        p.setBrush(colour);
        p.drawPath(path);
    };
    hills(s.hill, 200, 30, n);
    hills(s.nearHill, 250, 20, n * 2.0 + 1);
    p.setBrush(QColor(255, 255, 255, 200));
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(40 + 80 * i, 270 - 12 * ((i + n) % 3)), 5, 5);
    return img;
}

// The frames of one template's preview: from black through the four pictures.
QList<QImage> previewFrames(int tag, const QStringList& files)
{
    QList<album::TMyRec> items;
    for (const QString& f : files) {
        album::TMyRec r;
        r.ImageFileName = r.OriginalImageFileName = f;
        items << r;
    }
    // A fixed seed: the same build draws the same previews.
    album::TemplateDraws draws(uint32_t(2701 + tag));
    items = album::applyTemplate(items, tag, draws).pictures;

    album::making::RendererSetup s;
    s.frame = kFrame;
    for (const album::TMyRec& r : items)
        s.pictures << album::JobPicture{r.ImageFileName, r.TransitionID, 0, 0, {r.PushPullLen, r.LenDirection}};
    // The template's times, shortened for a preview but in their proportion.
    const album::TemplateDelays d = album::templateDelays(tag);
    const int64_t frameUs = int64_t(kFrameMs) * 1000;
    s.sequence.pictureTime = double(std::lround(d.picture * 2) * frameUs);
    s.sequence.transitionTime = double(std::lround(d.transition * 6) * frameUs);
    s.sequence.rateNum = 1000;
    s.sequence.rateDen = kFrameMs;
    s.sequence.timeLength =
        int64_t(double(items.size()) * (s.sequence.pictureTime + s.sequence.transitionTime));
    album::making::FrameRenderer renderer(s);
    QList<QImage> frames;
    for (int64_t i = 0; i < 1000; ++i) {
        QImage canvas(kFrame, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        if (renderer.readFrameCanvas(canvas, i * kFrameMs * 1000) < 0)
            break;
        frames << canvas;
    }
    return frames;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: MakeTemplatePreviews <folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    av_log_set_level(AV_LOG_ERROR);  // the palette filters' statistics are no news in a build
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir work;
    if (!QDir().mkpath(folder) || !work.isValid()) {
        std::fprintf(stderr, "Cannot make the folder %s\n", argv[1]);
        return 1;
    }
    QStringList files;
    for (int n = 0; n < kPictures; ++n) {
        files << work.filePath(QStringLiteral("picture%1.png").arg(n));
        if (!drawPicture(n).save(files.last())) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(files.last()));
            return 1;
        }
    }
    for (int tag = 0; tag < album::kTemplateCount; ++tag) {
        const QString file = QDir(folder).filePath(QStringLiteral("T%1.gif").arg(tag));
        QString error;
        try {
            if (!media::writeAnimatedGif(previewFrames(tag, files), kFrameMs, file, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "T%d.gif: %s\n", tag, e.what());
            return 1;
        }
    }
    return 0;
}
