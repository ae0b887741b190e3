/*
 * Shows the preview's position slider above a strip of start, end and position markers, and turns
 * slider and mouse input into seek and text signals. The strip passes each press, move and release
 * to TrimTrack's begin, drag and end methods. Those methods run DragMarker and store the resulting
 * markers in markers_, which the strip paints from on every update. setLength supplies the
 * duration_ and slider maximum that later conversions use. Changes made by code go through
 * setSliderQuietly, so only user input reaches the valueChanged seek.
 */
#include "converter/editing/ui/TrimTrack.h"

#include "converter/editing/PreviewRules.h"
#include "platform/ui/JumpingSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace converter::editing {

namespace {

// Wide enough for the end marker at its home position plus one spare pixel.
constexpr int kStripWidth = kEndMarkerHome + kMarkerWidth + 1;   // every marker left fits
constexpr int kStripHeight = 14;

}  // namespace

// The markers' strip: paints them and turns the mouse into marker drags.
class TrimMarkerStrip : public QWidget {
public:
    explicit TrimMarkerStrip(TrimTrack* track) : QWidget(track), track_(track)
    {
        setObjectName(QStringLiteral("TrimMarkers"));
        // One pixel wider than kStripWidth to hold the shift that paintEvent applies.
        setFixedSize(kStripWidth + 1, kStripHeight);
        // Without tracking, move events arrive only while a button is held, so dragMarkerTo is
        // only reached during a press.
        setMouseTracking(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Drawn one pixel right so that the start marker's home (-1) shows.
        QPainter p(this);
        p.translate(1, 0);
        const TrackMarkers& m = track_->markers();
        // The grey groove runs the whole track. The coloured bar from BarBetween covers only the
        // span between the start and end markers and is skipped when that span is empty.
        p.fillRect(QRect(kTrackLeft, 2, kTrackWidth, 2), QColor(90, 90, 90));
        const TrackBar bar = BarBetween(m);
        if (bar.width > 0)
            p.fillRect(QRect(bar.left, 1, bar.width, 4), QColor(70, 150, 230));
        // Draws a triangular marker at left. The position marker uses the upward form, with its
        // apex at the top and its base along y = 8.
        auto marker = [&](int left, const QColor& c, bool pointDown) {
            QPolygon shape;
            if (pointDown)
                shape << QPoint(left, 6) << QPoint(left + kMarkerWidth - 1, 6) << QPoint(left + 4, kStripHeight - 1);
            else
                shape << QPoint(left + 4, 0) << QPoint(left + kMarkerWidth - 1, 8) << QPoint(left, 8);
            p.setPen(c.darker(160));
            p.setBrush(c);
            p.drawPolygon(shape);
        };
        marker(m.thumb, QColor(70, 70, 70), false);
        const QColor trim(60, 200, 90);
        // Start marker: a green block from y = 5 down, with a darker full-height stripe on its
        // right edge.
        p.fillRect(QRect(m.start, 5, kMarkerWidth, kStripHeight - 5), trim);
        p.fillRect(QRect(m.start + kMarkerWidth - 2, 0, 2, kStripHeight), trim.darker(150));
        const QColor end(230, 90, 60);
        // End marker: the same block in red, with its darker stripe on its left edge, so the two
        // stripes face the trimmed span.
        p.fillRect(QRect(m.end, 5, kMarkerWidth, kStripHeight - 5), end);
        p.fillRect(QRect(m.end, 0, 2, kStripHeight), end.darker(150));
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // Subtracting 1 undoes the paint translation, so x is in marker coordinates.
        const int x = int(e->position().x()) - 1;
        const TrackMarkers& m = track_->markers();
        // The trim markers lie over the track's ends; the position marker is taken last.
        auto hit = [&](int left) { return x >= left && x < left + kMarkerWidth; };
        // Markers are checked in the order start, end, thumb, so where they overlap the first hit
        // wins. The grab value is the pointer's offset inside the marker, which keeps that offset
        // during the drag.
        if (hit(m.start))
            track_->beginMarkerDrag(MarkerKind::Start, x - m.start);
        else if (hit(m.end))
            track_->beginMarkerDrag(MarkerKind::End, x - m.end);
        else if (hit(m.thumb))
            track_->beginMarkerDrag(MarkerKind::Thumb, x - m.thumb);
    }
    // Moves outside a drag reach dragMarkerTo but are ignored there.
    void mouseMoveEvent(QMouseEvent* e) override { track_->dragMarkerTo(int(e->position().x()) - 1); }
    // A release with no drag in progress emits nothing, because endMarkerDrag checks dragging_.
    void mouseReleaseEvent(QMouseEvent*) override { track_->endMarkerDrag(); }

private:
    TrimTrack* track_;
};

TrimTrack::TrimTrack(QWidget* parent) : QWidget(parent)
{
    // Registers MarkerKind with the meta-type system so the marker drag signals can carry it
    // across queued connections.
    qRegisterMetaType<MarkerKind>();
    setObjectName(QStringLiteral("TrimTrack"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    trcPreview = new QSlider(Qt::Horizontal, this);
    trcPreview->setObjectName(QStringLiteral("trcPreview"));
    // The groove spans the markers' track: 459 pixels starting 3 pixels in.
    trcPreview->setFixedWidth(kTrackLeft + kTrackWidth + kTrackLeft + 1);
    // A click on the slider goes to the clicked place, as the position it stands for.
    platform::ui::JumpToClicks(trcPreview);
    // A placeholder range until setLength sets the real maximum.
    trcPreview->setRange(0, 1);
    trcPreview->setTracking(true);
    layout->addWidget(trcPreview);
    strip_ = new TrimMarkerStrip(this);
    layout->addWidget(strip_);

    // A user press marks the slider as held, so position updates from the preview stop moving it.
    connect(trcPreview, &QSlider::sliderPressed, this, [this] {
        trackChanging_ = true;
        emit sliderHeld(true);
    });
    connect(trcPreview, &QSlider::sliderReleased, this, [this] {
        // The seek for the released value is sent before trackChanging_ is cleared, so the held
        // state still covers it.
        emit seekRequested(SliderSeek(duration_, trcPreview->value(), sliderMaximum()));
        trackChanging_ = false;
        emit sliderHeld(false);
    });
    // A move while held, a click or a key: the preview goes there and the thumb follows.
    connect(trcPreview, &QSlider::valueChanged, this, [this](int value) {
        // Runs only for changes that emit signals; setSliderQuietly blocks this path, so moves
        // made by code never seek or move the thumb here.
        TrackMarkers m = markers_;
        m.thumb = ThumbLeftForValue(value, sliderMaximum());
        setMarkers(m);
        emit seekRequested(SliderSeek(duration_, value, sliderMaximum()));
    });
}

int TrimTrack::sliderMaximum() const { return trcPreview->maximum(); }

void TrimTrack::setLength(int64_t duration)
{
    duration_ = duration;
    // duration is divided by 1,000,000 to get whole seconds. For example, 2,500,000 gives 2, and
    // 400,000 gives 0, which becomes a maximum of 1 so the slider keeps a range.
    const int64_t seconds = duration / 1000000;
    // Blocked so that a shrinking range which pulls the value down does not emit valueChanged and
    // seek.
    const QSignalBlocker quiet(trcPreview);
    trcPreview->setRange(0, seconds < 1 ? 1 : int(std::min<int64_t>(seconds, INT32_MAX)));
}

void TrimTrack::setSliderQuietly(int value)
{
    // The previous held state is restored afterwards, so a call made while the user holds the
    // slider leaves it held.
    const bool was = trackChanging_;
    trackChanging_ = true;
    {
        const QSignalBlocker quiet(trcPreview);
        trcPreview->setValue(value);
    }
    trackChanging_ = was;
}

void TrimTrack::showPosition(int sliderValue, int thumbLeft)
{
    // During a marker drag the drag owns both slider and thumb; preview updates would fight it.
    if (dragging_)
        return;
    // A negative argument leaves that part unchanged.
    if (sliderValue >= 0)
        setSliderQuietly(sliderValue);
    if (thumbLeft >= 0) {
        TrackMarkers m = markers_;
        m.thumb = thumbLeft;
        setMarkers(m);
    }
}

void TrimTrack::placeTrim(int64_t start, int64_t end)
{
    // PlaceTrimMarkers derives the new markers from the current ones, the two times and the
    // current slider maximum.
    setMarkers(PlaceTrimMarkers(markers_, start, end, sliderMaximum()));
}

void TrimTrack::reset()
{
    // Any drag in progress is dropped without emitting markerDragFinished.
    dragging_ = false;
    setSliderQuietly(0);
    // Default-constructed TrackMarkers hold the markers' home positions.
    setMarkers(TrackMarkers{});
}

void TrimTrack::setMarkers(const TrackMarkers& m)
{
    // Equal markers skip the repaint.
    if (m == markers_)
        return;
    markers_ = m;
    strip_->update();
}

void TrimTrack::beginMarkerDrag(MarkerKind kind, int grab)
{
    dragging_ = true;
    dragKind_ = kind;
    // The grab offset is reused by every dragMarkerTo call of this drag.
    grab_ = grab;
    emit markerDragStarted(kind);
}

void TrimTrack::dragMarkerTo(int x)
{
    if (!dragging_)
        return;
    // DragMarker returns the new markers, slider value, seek position and box text in one result.
    const MarkerDrag d = DragMarker(dragKind_, x, grab_, markers_, sliderMaximum(), duration_);
    setMarkers(d.markers);
    // Set quietly so the valueChanged handler does not move the thumb again or send a second seek.
    setSliderQuietly(d.sliderValue);
    emit seekRequested(d.seek);
    // Only trim-marker drags report box text; a position-marker drag sends only the seek.
    if (dragKind_ == MarkerKind::Start)
        emit startTextDragged(d.boxText);
    else if (dragKind_ == MarkerKind::End)
        emit endTextDragged(d.boxText);
}

void TrimTrack::endMarkerDrag()
{
    // Guards against a release with no matching press.
    if (!dragging_)
        return;
    dragging_ = false;
    emit markerDragFinished(dragKind_);
}

}  // namespace converter::editing
