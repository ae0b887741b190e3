#include "platform/media/pictures/DisplayTurn.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdlib>

namespace media {

std::string DisplayTurn::filterChain() const
{
    // Mirror first, then the turn; the transpose modes fold both into one pass.
    static const char* const plain[4] = {"", "transpose=clock", "hflip,vflip", "transpose=cclock"};
    static const char* const mirror[4] = {"hflip", "transpose=clock_flip", "vflip", "transpose=cclock_flip"};
    return (mirrored ? mirror : plain)[quarterTurns & 3];
}

DisplayTurn displayTurnOf(const int32_t matrix[9])
{
    // A stored point (x, y), y downwards, is shown at (a*x + c*y, b*x + d*y) plus an offset.
    const int64_t a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
    auto sign = [](int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    // Axis-aligned within a small slack; anything else is a free angle, which we do not turn.
    constexpr int64_t kSlack = 1 << 10;
    const bool straight = std::llabs(b) <= kSlack && std::llabs(c) <= kSlack && a != 0 && d != 0;
    const bool across = std::llabs(a) <= kSlack && std::llabs(d) <= kSlack && b != 0 && c != 0;
    if (straight) {
        switch (sign(a) * 2 + sign(d)) {
        case 3: return {};                 // ( 1,  1)
        case -3: return {false, 2};        // (-1, -1)
        case -1: return {true, 0};         // (-1,  1): left-right mirror
        case 1: return {true, 2};          // ( 1, -1): upside-down mirror
        }
    }
    if (across) {
        switch (sign(b) * 2 + sign(c)) {
        case 1: return {false, 1};         // x' = -y, y' = x: clockwise
        case -1: return {false, 3};        // x' = y, y' = -x: counter-clockwise
        case 3: return {true, 3};          // x' = y, y' = x: the main diagonal
        case -3: return {true, 1};         // x' = -y, y' = -x: the other diagonal
        }
    }
    return {};
}

DisplayTurn displayTurnOf(const AVStream* stream)
{
    size_t size = 0;
    const uint8_t* data = stream ? av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size) : nullptr;
    if (!data || size < 9 * sizeof(int32_t))
        return {};
    return displayTurnOf(reinterpret_cast<const int32_t*>(data));
}

}  // namespace media
