#pragma once
// Test pictures whose pixels say where they come from: every pixel holds its own column and row
// and a tag for the picture (old or new), so a moved block shows exactly where it was taken.

#include <QImage>
#include <cstdint>
#include <optional>

namespace effects_test {

enum class Tag : uint32_t { Old = 1, New = 2 };

inline uint32_t coded(Tag tag, int x, int y)
{
    return 0xff000000u | (uint32_t(tag) << 22) | (uint32_t(y) << 11) | uint32_t(x);
}

inline QImage codedPicture(int w, int h, Tag tag)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = coded(tag, x, y);
    }
    return img;
}

struct Origin {
    Tag tag;
    int x, y;
    bool operator==(const Origin&) const = default;
};

// Where a pixel of a coded picture of w x h came from; nothing when it is no such pixel.
inline std::optional<Origin> originOf(uint32_t v, int w, int h)
{
    if ((v >> 24) != 0xff) return std::nullopt;
    const uint32_t tag = (v >> 22) & 3;
    const int y = int((v >> 11) & 0x7ff), x = int(v & 0x7ff);
    if ((tag != 1 && tag != 2) || x >= w || y >= h) return std::nullopt;
    return Origin{Tag(tag), x, y};
}

inline uint32_t pixel(const QImage& img, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x];
}

inline QImage filled(int w, int h, uint32_t value)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(value);
    return img;
}

}  // namespace effects_test
