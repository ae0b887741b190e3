/*
 * Blends in place, first luma pixel by pixel over the clipped rectangle, then each chroma sample
 * from the averaged colour and coverage of its 2x2 block. Every offset is scaled by alpha because
 * the colour is already premultiplied.
 */
#include "platform/media/PictureBlend.h"

#include <algorithm>
#include <cstddef>

namespace media {

void blendPremultipliedRgba(AVFrame* f, const uint8_t* rgba, int px0, int py0, int w, int h)
{
    // With the picture at x = -10, x0 is 0, and px maps frame column 0 to the picture's column 10.
    const int x0 = std::max(px0, 0), y0 = std::max(py0, 0);
    const int x1 = std::min(px0 + w, f->width), y1 = std::min(py0 + h, f->height);
    if (x0 >= x1 || y0 >= y1)
        return;
    auto px = [&](int x, int y) { return &rgba[(static_cast<size_t>(y - py0) * w + (x - px0)) * 4]; };
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = f->data[0] + y * f->linesize[0];
        for (int x = x0; x < x1; ++x) {
            const uint8_t* c = px(x, y);
            // An opaque white pixel gives 16 + 219.859 * 255 / 256, about 235, and keeps nothing
            // of the pixel under it; alpha 0 leaves row[x] as it was.
            const double Y = 16.0 * c[3] / 255 + (65.738 * c[0] + 129.057 * c[1] + 25.064 * c[2]) / 256;
            row[x] = static_cast<uint8_t>(std::clamp(Y + row[x] * (255 - c[3]) / 255.0 + 0.5, 0.0, 255.0));
        }
    }
    // Chroma: the mean of the 2x2 luma block under each chroma sample.
    for (int cy = y0 / 2; cy <= (y1 - 1) / 2; ++cy)
        for (int cx = x0 / 2; cx <= (x1 - 1) / 2; ++cx) {
            double U = 0, V = 0, a = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = cx * 2 + dx, y = cy * 2 + dy;
                    if (x < x0 || x >= x1 || y < y0 || y >= y1)
                        continue;
                    const uint8_t* c = px(x, y);
                    U += 128.0 * c[3] / 255 + (-37.945 * c[0] - 74.494 * c[1] + 112.439 * c[2]) / 256;
                    V += 128.0 * c[3] / 255 + (112.439 * c[0] - 94.154 * c[1] - 18.285 * c[2]) / 256;
                    a += c[3];
                }
            // The sums are divided by four whatever the count, so block pixels outside the clipped
            // rectangle count as transparent.
            U /= 4, V /= 4, a /= 4;
            uint8_t* u = f->data[1] + cy * f->linesize[1] + cx;
            uint8_t* v = f->data[2] + cy * f->linesize[2] + cx;
            *u = static_cast<uint8_t>(std::clamp(U + *u * (255 - a) / 255 + 0.5, 0.0, 255.0));
            *v = static_cast<uint8_t>(std::clamp(V + *v * (255 - a) / 255 + 0.5, 0.0, 255.0));
        }
}

}  // namespace media
