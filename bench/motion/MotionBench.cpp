// Pan and zoom motion into a 1280 x 720 frame from a 1920 x 1080 and a 6000 x 4000 picture:
// the time to prepare each picture's copy once, the time per display frame drawn from it, and
// for comparison one frame stretched from the whole photograph.

#include "album/render/motion/Motion.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

namespace {

QImage photo(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(x * 255 / w, y * 255 / h, (x ^ y) & 255);
    }
    return img;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QSize frameSize(1280, 720);
    const album::MotionTiming timing{75, 25};
    const int frames = 75;
    std::printf("motion into %dx%d, %d display frames\n", frameSize.width(), frameSize.height(), frames);
    for (const QSize size : {QSize(1920, 1080), QSize(6000, 4000)}) {
        const QImage picture = photo(size.width(), size.height());
        for (const album::MotionParams params : {album::MotionParams{album::MotionPush, 4},
                                                  album::MotionParams{album::MotionPan, 5}}) {
            QElapsedTimer t;
            t.start();
            const album::MotionSource source(picture, frameSize, params, timing);
            const double prepareMs = t.nsecsElapsed() / 1e6;
            QImage out(frameSize, QImage::Format_RGB32);
            t.restart();
            for (int p = 0; p < frames; ++p)
                source.drawDisplay(out, p);
            const double perFrameMs = t.nsecsElapsed() / 1e6 / frames;

            // The whole photograph stretched for one frame, as a copy-free motion would.
            t.restart();
            const QImage whole = picture.scaled(QSize(int(frameSize.width() * 1.2), int(frameSize.height() * 1.2)),
                                                Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QPainter(&out).drawImage(0, 0, whole);
            const double wholeMs = t.nsecsElapsed() / 1e6;
            std::printf("%5dx%-5d %-4s copy %4dx%-4d prepared once %7.1f ms, per frame %6.2f ms "
                        "(whole-photo stretch %7.1f ms)\n",
                        size.width(), size.height(), params.PushPullLen == album::MotionPan ? "pan" : "push",
                        source.preparedSize().width(), source.preparedSize().height(), prepareMs, perFrameMs,
                        wholeMs);
        }
    }
    return 0;
}
