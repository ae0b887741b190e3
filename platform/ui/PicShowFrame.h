#pragma once
// The frames the transition control runs between: its background, and its picture laid over the
// background. Kept apart from the widget so that they are tested without a window.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

namespace platform::ui {

// How the background picture fills the control; the background colour shows where it does not.
enum class TBgMode { None, Tile, Stretch, Center };

struct TPicShowLayout {
    TBgMode BgMode = TBgMode::Tile;
    QColor BgColor = Qt::black;
    bool Center = true;        // the picture in the middle, else at the top-left corner
    bool Stretch = false;      // the picture scaled to the frame
    bool Proportional = false; // with Stretch: keep the aspect, and only ever shrink
};

// Where a picture of pictureSize lands in a frame of frameSize.
QRect pictureRect(QSize frameSize, QSize pictureSize, const TPicShowLayout& layout);

// The background alone, as a 32-bit frame of the given size (at least 1 x 1).
QImage composeBackground(QSize frameSize, const QImage& background, const TPicShowLayout& layout);

// Whether an opaque picture fills a frame of frameSize exactly, hiding the background: then it
// is the frame itself.
bool pictureFillsFrame(QSize frameSize, const QImage& picture, const TPicShowLayout& layout);

// The picture laid over a background frame.
QImage composePicture(const QImage& backgroundFrame, const QImage& picture,
                      const TPicShowLayout& layout);

}  // namespace platform::ui
