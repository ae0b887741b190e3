#pragma once
// A photograph-like picture for the benchmarks: gradients with noise, so a JPEG of it is of a
// camera's size.

#include <QImage>
#include <QRandomGenerator>

inline QImage benchPhoto(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(24));
            line[x] = qRgb((x * 255 / w + n) & 255, (y * 255 / h + n) & 255, ((x + y) * 127 / (w + h) + n) & 255);
        }
    }
    return img;
}
