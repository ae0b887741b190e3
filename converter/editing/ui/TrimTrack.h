#pragma once
// The time track under the editing dialog's preview: the position slider `trcPreview` and,
// below it, the strip with the start, end and position markers and the bar between the first
// two, which the user drags to mark a clip.
//
// Contract:
// - UI thread only. The track keeps no time of its own beyond the length it was given: every
//   drag goes through DragMarker (TrimTrackRules.h) and is reported as signals; the preview
//   seeks, the Trim page shows the box texts.
// - setLength sets the slider's maximum to the whole seconds of the clip, at least 1.
// - While the slider is held (pressed or moved by code) trackChanging() is true, and position
//   updates leave it alone.

#include "converter/editing/TrimTrackRules.h"

#include <QWidget>

#include <cstdint>

class QSlider;

namespace converter::editing {

class TrimMarkerStrip;

class TrimTrack : public QWidget {
    Q_OBJECT
public:
    explicit TrimTrack(QWidget* parent = nullptr);

    QSlider* slider() const { return trcPreview; }
    void setLength(int64_t duration);
    int64_t length() const { return duration_; }
    int sliderMaximum() const;

    // Position updates from the preview (no signal).
    void showPosition(int sliderValue, int thumbLeft);
    // The start and end markers for a trim window (boxes left, a clip clicked).
    void placeTrim(int64_t start, int64_t end);
    // Markers back where they sit when the dialog is shown; slider 0.
    void reset();

    const TrackMarkers& markers() const { return markers_; }
    bool trackChanging() const { return trackChanging_; }

    // Test and tool access to the same path the mouse takes.
    void beginMarkerDrag(MarkerKind kind, int grab);
    void dragMarkerTo(int x);
    void endMarkerDrag();

signals:
    void seekRequested(qint64 position);
    // A marker drag began or ended (the preview pauses; after the position marker it may resume).
    void markerDragStarted(converter::editing::MarkerKind kind);
    void markerDragFinished(converter::editing::MarkerKind kind);
    // The time a start or end marker drag stands for, as its box shows it.
    void startTextDragged(const QString& text);
    void endTextDragged(const QString& text);
    // The slider pressed or released by the user (the preview pauses and resumes).
    void sliderHeld(bool held);

private:
    friend class TrimMarkerStrip;
    void setMarkers(const TrackMarkers& m);
    void setSliderQuietly(int value);

    QSlider* trcPreview = nullptr;
    TrimMarkerStrip* strip_ = nullptr;
    TrackMarkers markers_;
    int64_t duration_ = 0;
    bool trackChanging_ = false;
    bool dragging_ = false;
    MarkerKind dragKind_ = MarkerKind::Thumb;
    int grab_ = 0;   // ThumbX, LeftX or RigthX
};

}  // namespace converter::editing

Q_DECLARE_METATYPE(converter::editing::MarkerKind)
