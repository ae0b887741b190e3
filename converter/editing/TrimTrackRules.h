#pragma once
// The time track under the preview without its window: the position slider's 459-pixel track
// starting 3 pixels in, the start, end and position markers (9 pixels wide) and the bar
// between the first two, and where each marker goes while it is dragged. The track widget
// applies the results; positions are marker lefts in track pixels.

#include <QString>

#include <cstdint>

namespace converter::editing {

inline constexpr int kTrackLeft = 3;
inline constexpr int kTrackWidth = 459;
inline constexpr int kMarkerWidth = 9;
// Marker lefts when the dialog is shown.
inline constexpr int kStartMarkerHome = -1;
inline constexpr int kEndMarkerHome = 467;
inline constexpr int kThumbHome = 3;

struct TrackMarkers {
    int start = kStartMarkerHome;
    int end = kEndMarkerHome;
    int thumb = kThumbHome;
    bool operator==(const TrackMarkers&) const = default;
};

// The bar from the start marker's right edge to the end marker's left edge (empty: none).
struct TrackBar {
    int left = 0, width = 0;
};
TrackBar BarBetween(const TrackMarkers& m);

// The position marker's left for a slider value.
int ThumbLeftForValue(int value, int sliderMaximum);

enum class MarkerKind { Thumb, Start, End };

// Where a drag left things: the markers, the slider, the position sought and, for the start
// and end markers, the time text their box shows.
struct MarkerDrag {
    TrackMarkers markers;
    int sliderValue = 0;
    int64_t seek = 0;
    QString boxText;   // empty for the position marker
};

// x: the mouse's x on the track; grab: its x inside the marker when the drag began.
MarkerDrag DragMarker(MarkerKind kind, int x, int grab, const TrackMarkers& markers, int sliderMaximum,
                      int64_t duration);

// The markers for a trim window typed into the boxes or taken from a clip.
TrackMarkers PlaceTrimMarkers(const TrackMarkers& markers, int64_t start, int64_t end, int sliderMaximum);

// What the preview does around a drag: pause at its start, and at its end resume only after a
// position-marker drag that began while playing.
struct DragPlayback {
    bool pauseAtStart = false;
    bool resumeAtEnd = false;
};
DragPlayback PlaybackAroundDrag(MarkerKind kind, bool playingAtStart);

}  // namespace converter::editing
