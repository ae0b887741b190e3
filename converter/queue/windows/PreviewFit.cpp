#include "converter/queue/windows/PreviewFit.h"

#include <cmath>

namespace converter {

QRect FitPreviewFrame(int w, int h, int W, int H)
{
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return {};
    // Integer form of w / h <= 16 / 9, so a 16:9 frame is never wrongly taken as wider.
    if (static_cast<long long>(w) * 9 <= static_cast<long long>(h) * 16) {
        const int width = static_cast<int>(std::lround(static_cast<double>(w) * H / h));
        return {(W - width) / 2, 0, width, H};
    }
    const int height = static_cast<int>(std::lround(static_cast<double>(h) * W / w));
    return {0, (H - height) / 2, W, height};
}

}  // namespace converter
