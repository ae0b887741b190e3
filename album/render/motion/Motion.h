#pragma once
// Pan and zoom motion of an album picture while it is shown and while the transition into it
// runs: push (zoom in), pull (zoom out) or a pan across a 10 % enlarged copy.
//
// - The geometry (picture area, zoom factor, where the enlarged picture lands, the bars) is
//   computed by pure functions, so every placement is tested without drawing.
// - Placements are exact (fractions of a pixel): a motion advances evenly from frame to
//   frame instead of in whole-pixel jumps, and the picture is drawn filtered at that place.
// - Drawing never stretches the photograph itself per frame: MotionSource makes one copy of
//   it per picture, at the largest size its motion needs and never above twice the picture
//   area, and every frame is drawn from that copy with smooth filtering. The per-frame cost
//   follows the frame size, not the photograph's.
// - Directions 0..8: for zooms the anchor that stays fixed, for pans where the view travels;
//   a pan with direction 0 draws no picture. Unknown modes and directions draw no motion.
// Everything runs on the thread that renders frames; nothing here is shared.

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <optional>

namespace album {

enum MotionMode : int { MotionStatic = 0, MotionPull = 1, MotionPush = 2, MotionPan = 3 };

// A picture's motion as the job table gives it.
struct MotionParams {
    int PushPullLen = MotionStatic;  // 0 static, 1 pull, 2 push, 3 pan
    int LenDirection = 0;            // 0..8
};

// The renderer's counts the motion follows.
struct MotionTiming {
    int PictureRepeats = 1;  // frames of the display time (at least 1)
    int EffectRepeats = 1;   // frames of the transition (at least 1)
    double PERate() const { return double(PictureRepeats) / double(EffectRepeats); }
};

// The aspect-fitted place of an OW x OH picture in an FW x FH frame.
struct PictureArea {
    bool letterbox = true;  // bars above and below; else at the sides
    int G = 0;              // total bar size
    int g = 0;              // one bar
    int PW = 0, PH = 0;     // the area's size
    QRect rect() const;     // the area in frame coordinates
};
std::optional<PictureArea> pictureArea(QSize frame, QSize original);

// Zoom factors; flag -1 push, 0 pull.
double zoomFactor(int flag, double progress, int repeats, int dir);
double zoomFactorInTransition(int flag, double progress, int repeats, int dir, double peRate);

// Where the enlarged picture lands and which bars are refilled.
struct MotionPlacement {
    bool drawPicture = false;
    QRectF picture;    // target of the enlarged copy (may reach outside the frame)
    bool bars = false;
    QRect bar1, bar2;  // refilled with the background brush when bars is set
};
MotionPlacement zoomPlacement(QSize frame, QSize original, double z, int dir);
MotionPlacement panPlacement(QSize frame, QSize original, int repeats, double progress, int dir,
                             bool inTransition, double peRate);

// The largest zoom a motion reaches over its transition and display (pan: 0.1).
double motionMaxZoom(const MotionParams& m, const MotionTiming& t);

// One picture's motion, drawn from a copy prepared once.
class MotionSource {
public:
    MotionSource() = default;
    // original: the loaded picture; its size sets the picture area. The prepared copy is at
    // most (1 + motionMaxZoom) times the picture area, at most twice it, never larger than
    // the original.
    MotionSource(const QImage& original, QSize frame, const MotionParams& m, const MotionTiming& t);

    bool isNull() const { return copy_.isNull(); }
    QSize originalSize() const { return originalSize_; }
    QSize preparedSize() const { return copy_.size(); }

    // The frame's bars show this picture as a tiled pattern when set, else black.
    void setBackground(const QImage* background) { background_ = background; }

    // The three drawing calls, each drawing the whole frame into bitmap (frame sized).
    void ApplyZoomMotion(int flag, QImage& bitmap, double progress, int repeats, int dir) const;
    void ApplyZoomMotionInTransition(int flag, QImage& bitmap, double progress, int repeats,
                                     int dir) const;
    void ApplyPanMotion(QImage& bitmap, int repeats, double progress, int dir, int inTransition) const;

    // The renderer's calls by mode: when the picture is loaded for its transition (false when
    // the mode wants the plainly fitted picture instead), at each new transition percent and
    // at each display frame.
    bool drawLoaded(QImage& bitmap) const;
    // Progress counts frames and may fall between them.
    void drawTransition(QImage& bitmap, double effectProgress) const;
    void drawDisplay(QImage& bitmap, double pictureProgress) const;
    // Whether drawDisplay paints every pixel of the frame, whatever the bitmap held before.
    bool displayCoversFrame() const;

private:
    void drawPlacement(QImage& bitmap, const MotionPlacement& p) const;

    QImage copy_;
    QSize originalSize_;
    QSize frame_;
    MotionParams params_;
    MotionTiming timing_;
    const QImage* background_ = nullptr;
};

}  // namespace album
