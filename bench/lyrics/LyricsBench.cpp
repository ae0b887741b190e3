// Prints how long the output hook's lyric drawing takes per frame at 720p and 1080p, and how
// long a picture's edits (turn, two texts, rim) take to compose.
#include "album/render/lyrics/LyricDrawing.h"
#include "album/render/lyrics/LyricOverlay.h"
#include "album/render/overlays/PictureComposition.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    using namespace album::lyrics;

    // The overlay draws with the default styles held in this store.
    LyricStyleStore styles(album::defaultLrcStyle(), album::defaultKscStyle());
    LyricOverlay overlay(styles);
    LyricTimeline t;
    // 200 lines spaced 1,000,000 apart in time, each text carrying its index.
    for (int k = 0; k < 200; ++k) {
        t.times << int64_t(k) * 1000000;
        t.texts << QStringLiteral("月亮代表我的心 %1 The moon represents my heart").arg(k);
    }
    overlay.publish(t);
    for (QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        QImage frame(size, QImage::Format_RGB32);
        constexpr int kFrames = 250;
        QElapsedTimer timer;
        timer.start();
        for (int f = 0; f < kFrames; ++f) {
            frame.fill(Qt::darkGreen);
            overlay.drawFrame(frame, 500000 + int64_t(f) * 40000, 0, false);
        }
        std::printf("lyric line, %dx%d: %.2f ms per frame (a new line every 25 frames)\n", size.width(),
                    size.height(), double(timer.nsecsElapsed()) / 1e6 / kFrames);
        constexpr int kLines = 10;
        timer.restart();
        for (int k = 0; k < kLines; ++k)
            DrawLyricText(frame, lyricParams(*styles.lrc(), t.texts[k], size.width(), size.height()));
        std::printf("  first frame of a line (outline of 3 passes drawn): %.2f ms\n",
                    double(timer.nsecsElapsed()) / 1e6 / kLines);
    }

    QTemporaryDir dir;
    const QString rim = dir.filePath(QStringLiteral("rim.png"));
    // A transparent rim the size of the photo, so the rim step runs without hiding the picture.
    QImage rimImage(1600, 1200, QImage::Format_ARGB32);
    rimImage.fill(Qt::transparent);
    rimImage.save(rim);
    album::overlays::PictureEdits edits;
    edits.Rotate = 90;
    edits.EnableEdge = true;
    edits.AddEdgeImage = rim;
    edits.hasAddText = true;
    edits.AddTexts = QStringLiteral("|%|1&生日快乐|&|100&100&WenQuanYi Micro Hei&80&3&255&16711680&1&2&100"
                                    "|%|1&Happy birthday|&|100&400&DejaVu Sans&60&2&65280&16777215&0&1&80");
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    constexpr int kPictures = 20;
    QElapsedTimer timer;
    timer.start();
    for (int k = 0; k < kPictures; ++k)
        album::overlays::composePicture(photo, edits);
    std::printf("edited picture, 1600x1200 (turn, rim, two texts): %.1f ms each\n",
                double(timer.nsecsElapsed()) / 1e6 / kPictures);
    return 0;
}
