/*
 * Converts between marker lefts on the trim track, slider values and seek times. DragMarker clamps
 * the dragged marker to its pixel range, keeps start and end a marker width apart and moves the
 * position marker with it. It then turns a track pixel into a slider value and that value into a
 * seek, while PlaceTrimMarkers works the other way, from times.
 */
#include "converter/editing/TrimTrackRules.h"

#include "common/TimeText.h"
#include "converter/editing/TimeBoxes.h"

#include <algorithm>
#include <cmath>

namespace converter::editing {

namespace {

// The slider value a track pixel (marker-relative) stands for.
int valueAt(int trackX, int sliderMaximum)
{
    const int maximum = std::max(sliderMaximum, 1);
    // Rounds the pixel's share of the track to a value. With maximum 100, pixel 97 gives
    // 94/459*100, about 20.48, so 20; the result is then clamped to 0..maximum.
    const double v = std::nearbyint(double(maximum) * (trackX - kTrackLeft) / kTrackWidth);
    return int(std::clamp<double>(v, 0, maximum));
}

int64_t seekFor(int value, int sliderMaximum, int64_t duration)
{
    const int maximum = std::max(sliderMaximum, 1);
    // Multiplies before dividing so the microseconds stay whole: a duration of 60,000,000 at value
    // 20 of 100 gives 12,000,000.
    return duration <= 0 ? 0 : duration * int64_t(value) / int64_t(maximum);
}

}  // namespace

TrackBar BarBetween(const TrackMarkers& m)
{
    TrackBar b;
    b.left = m.start + kMarkerWidth;
    // From the home lefts -1 and 467 the bar starts at 8 and is 459 wide; markers that touch give
    // width 0.
    b.width = std::max(0, m.end - b.left);
    return b;
}

int ThumbLeftForValue(int value, int sliderMaximum)
{
    const int maximum = std::max(sliderMaximum, 1);
    return int(std::lround(double(std::clamp(value, 0, maximum)) / maximum * kTrackWidth + kTrackLeft));
}

MarkerDrag DragMarker(MarkerKind kind, int x, int grab, const TrackMarkers& markers, int sliderMaximum,
                      int64_t duration)
{
    MarkerDrag d;
    d.markers = markers;
    TrackMarkers& m = d.markers;
    // Pixels 4 to 472 follow the mouse less its grab offset; beyond either side the marker jumps
    // to that side's limit.
    const bool inRange = x >= 4 && x <= 472;
    int from = 0;   // the track pixel the slider follows
    switch (kind) {
    case MarkerKind::Thumb: {
        int left = x < 4 ? 3 : inRange ? x - grab : 462;
        m.thumb = std::clamp(left, 3, 462);
        from = m.thumb;
        break;
    }
    case MarkerKind::Start: {
        int left = x < 4 ? -1 : inRange ? x - grab : 458;
        left = std::min(left, 458);
        if (left < 3)
            left = -1;
        // The start marker stays at least one marker width left of the end marker. The slider
        // follows the pixel one to the right of its left, and the position marker sits four pixels
        // to the right of it.
        left = std::min(left, m.end - kMarkerWidth);
        m.start = left;
        m.thumb = left + 4;
        from = left + 1;
        break;
    }
    case MarkerKind::End: {
        int left = x < 4 ? 8 : inRange ? x - grab : 467;
        left = std::clamp(left, 8, 467);
        left = std::max(left, m.start + kMarkerWidth);
        m.end = left;
        m.thumb = left - 4;
        from = left - 8;
        break;
    }
    }
    d.sliderValue = valueAt(from, sliderMaximum);
    d.seek = seekFor(d.sliderValue, sliderMaximum, duration);
    if (kind != MarkerKind::Thumb)
        d.boxText = common::FormatMicroseconds(d.seek);
    return d;
}

TrackMarkers PlaceTrimMarkers(const TrackMarkers& markers, int64_t start, int64_t end, int sliderMaximum)
{
    TrackMarkers m = markers;
    // The position marker stays where it was; only start and end are clamped to their drag ranges.
    m.start = std::clamp(StartMarkerLeft(start, sliderMaximum), kStartMarkerHome, 458);
    m.end = std::clamp(EndMarkerLeft(end, sliderMaximum), 8, kEndMarkerHome);
    return m;
}

DragPlayback PlaybackAroundDrag(MarkerKind kind, bool playingAtStart)
{
    DragPlayback p;
    p.pauseAtStart = playingAtStart;
    p.resumeAtEnd = kind == MarkerKind::Thumb && playingAtStart;
    return p;
}

}  // namespace converter::editing
