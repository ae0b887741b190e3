#pragma once
// Old and new test pictures that differ in every pixel, and a reader of which pixels an
// effect took from the new one.

#include "album/render/effects/Effect.h"

#include <QImage>
#include <functional>
#include <string>
#include <vector>

namespace album::effects::testing {

inline QImage oldPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, 0xFF000000u | (((uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u)) & 0xFFFFFFu));
    return img;
}

inline QImage newPicture(int w, int h) {
    QImage img = oldPicture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, img.pixel(x, y) ^ 0x00FFFFFFu);
    return img;
}

// One frame of a transition: which pixels show the new picture. A pixel that is neither the
// old nor the new one is recorded in `foreign`.
struct Reveal {
    int w = 0, h = 0;
    std::vector<char> fresh;
    int foreign = 0;
    bool at(int x, int y) const { return fresh[size_t(y) * size_t(w) + size_t(x)] != 0; }
    int count() const { int n = 0; for (char c : fresh) n += c; return n; }
    bool operator==(const Reveal& o) const { return w == o.w && h == o.h && fresh == o.fresh; }
};

inline Reveal reveal(int id, int w, int h, int progress, uint32_t seed = 7) {
    QImage display = oldPicture(w, h);
    const QImage before = display.copy();
    const QImage image = newPicture(w, h);
    drawTransition(id, display, image, progress, seed);
    Reveal r{w, h, std::vector<char>(size_t(w) * size_t(h), 0), 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = display.pixel(x, y);
            if (p == image.pixel(x, y)) r.fresh[size_t(y) * size_t(w) + size_t(x)] = 1;
            else if (p != before.pixel(x, y)) ++r.foreign;
        }
    return r;
}

// Rows of '#' (new) and '.' (old), for readable failure messages.
inline std::string picture(int w, int h, const std::function<bool(int, int)>& covered) {
    std::string s;
    for (int y = 0; y < h; ++y) {
        s += '\n';
        for (int x = 0; x < w; ++x) s += covered(x, y) ? '#' : '.';
    }
    return s;
}

inline std::string picture(const Reveal& r) {
    return picture(r.w, r.h, [&](int x, int y) { return r.at(x, y); });
}

}  // namespace album::effects::testing
