/*
 * Computes where each frame places an enlarged picture and which bars to refill, then draws from a
 * prepared copy. pictureArea fits the original into the frame, and the zoom factor functions turn
 * frame progress into an enlargement. zoomPlacement and panPlacement turn that enlargement and a
 * direction into a rectangle plus bars. MotionSource sizes its copy once from motionMaxZoom.
 * drawLoaded, drawTransition and drawDisplay each pick the call for the mode, and every path ends
 * in drawPlacement.
 */
#include "album/render/motion/Motion.h"

#include "album/render/motion/ScaledDraw.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace album {

namespace {

int trunc(double v) { return static_cast<int>(std::trunc(v)); }
// Rounds toward zero to an even value, e.g. 541 → 540, so the picture area's sides stay even.
int even(int v) { return 2 * (v / 2); }
// Stands in 1 for a zero or negative rate, which would otherwise divide by zero.
double safeRate(double peRate) { return peRate > 0 ? peRate : 1.0; }

void fillBars(MotionPlacement& p, QSize frame, const PictureArea& a)
{
    p.bars = a.G > 0;
    if (!p.bars)
        return;
    const int FW = frame.width(), FH = frame.height();
    if (a.letterbox) {
        p.bar1 = QRect(0, 0, FW, a.g);
        p.bar2 = QRect(0, FH - a.g, FW, a.g);
    } else {
        p.bar1 = QRect(0, 0, a.g, FH);
        p.bar2 = QRect(FW - a.g, 0, a.g, FH);
    }
}

}  // namespace

QRect PictureArea::rect() const
{
    return letterbox ? QRect(0, g, PW, PH) : QRect(g, 0, PW, PH);
}

std::optional<PictureArea> pictureArea(QSize frame, QSize original)
{
    const int FW = frame.width(), FH = frame.height();
    const int OW = original.width(), OH = original.height();
    if (FW < 1 || FH < 1 || OW < 1 || OH < 1)
        return std::nullopt;
    PictureArea a;
    // Letterbox when the frame is no wider in proportion than the picture. Example: a 1920x1080
    // frame and a 4000x3000 photo give 1.78 > 1.33, so bars at the sides: pw =
    // trunc(4000×1080/3000) = 1440, G = 480, g = 240.
    a.letterbox = double(FW) / FH <= double(OW) / OH;
    if (a.letterbox) {
        const int ph = even(trunc(double(OH) * FW / OW));
        a.G = FH - ph;
        a.PW = FW;
        a.PH = ph;
    } else {
        const int pw = even(trunc(double(OW) * FH / OH));
        a.G = FW - pw;
        a.PW = pw;
        a.PH = FH;
    }
    a.g = a.G / 2;
    return a;
}

double zoomFactor(int flag, double progress, int repeats, int dir)
{
    // A tenth of the area per `repeats` frames: progress equal to repeats gives 0.1, and a push
    // adds 0.02. Example: repeats 100, progress 50, push, dir 4 gives (0.05 + 0.02) × 2 = 0.14.
    double z = progress / (10.0 * std::max(repeats, 1));
    if (flag != 0)
        z += 0.02;
    return dir >= 4 ? 2 * z : z;
}

double zoomFactorInTransition(int flag, double progress, int repeats, int dir, double peRate)
{
    // With 0 repeats it holds at 0.1. A push ends at 0.02 when progress equals repeats, where the
    // display's push starts. A pull, given ER − progress, falls from 0.1 + 1/(10×PERate) to 0.1,
    // where the display's pull starts.
    double z;
    if (repeats == 0)
        z = 0.1;
    else if (flag != 0)
        z = progress / (50.0 * repeats);
    else
        z = progress / (10.0 * repeats * safeRate(peRate)) + 0.1;
    return dir >= 4 ? 2 * z : z;
}

MotionPlacement zoomPlacement(QSize frame, QSize original, double z, int dir)
{
    MotionPlacement p;
    const auto area = pictureArea(frame, original);
    if (!area)
        return p;
    const PictureArea& a = *area;
    const double FW = frame.width(), FH = frame.height();
    const double g = a.g, pw = a.PW, ph = a.PH;
    // Exact sizes and places: whole pixels would move the picture in uneven jumps.
    const double zw = (1 + z) * a.PW;
    const double zh = (1 + z) * a.PH;
    double x = 0, y = 0;
    if (a.letterbox) {
        switch (dir) {
        // Anchors: 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right, 4 centre, 5 left
        // middle, 6 bottom middle, 7 right middle, 8 top middle. The enlarged picture grows away
        // from the anchor; the pillarbox branch uses the same anchors.
        case 0: x = 0; y = g; break;
        case 1: x = 0; y = g + ph - zh; break;
        case 2: x = FW - zw; y = g + ph - zh; break;
        case 3: x = FW - zw; y = g; break;
        case 4: x = (FW - zw) / 2; y = g - (zh - ph) / 2; break;
        case 5: x = 0; y = g - (zh - ph) / 2; break;
        case 6: x = (FW - zw) / 2; y = g + ph - zh; break;
        case 7: x = FW - zw; y = g - (zh - ph) / 2; break;
        case 8: x = (FW - zw) / 2; y = g; break;
        // An unknown direction draws no picture, only the bars.
        default: fillBars(p, frame, a); return p;
        }
    } else {
        switch (dir) {
        case 0: x = g; y = 0; break;
        case 1: x = g; y = FH - zh; break;
        case 2: x = g + pw - zw; y = FH - zh; break;
        case 3: x = FW - g - zw; y = 0; break;
        case 4: x = g - (zw - pw) / 2; y = (FH - zh) / 2; break;
        case 5: x = g; y = (FH - zh) / 2; break;
        case 6: x = g - (zw - pw) / 2; y = FH - zh; break;
        case 7: x = FW - g - zw; y = (FH - zh) / 2; break;
        case 8: x = g - (zw - pw) / 2; y = 0; break;
        default: fillBars(p, frame, a); return p;
        }
    }
    // A factor at or below −1 gives no positive size, and then no picture is drawn.
    p.drawPicture = zw > 0 && zh > 0;
    p.picture = QRectF(x, y, zw, zh);
    fillBars(p, frame, a);
    return p;
}

MotionPlacement panPlacement(QSize frame, QSize original, int repeats, double progress, int dir,
                             bool inTransition, double peRate)
{
    MotionPlacement p;
    const auto area = pictureArea(frame, original);
    if (!area)
        return p;
    const PictureArea& a = *area;
    const double FW = frame.width(), FH = frame.height();
    const double PW = a.PW, PH = a.PH;
    const double zw = 1.1 * PW;
    const double zh = 1.1 * PH;
    const double steps = 10.0 * std::max(repeats, 1);
    const double dx = PW * progress / steps;
    const double dy = PH * progress / steps;
    // ox equals the dx that the transition's last frame reaches: PW×ER/(10×R) = 0.1×PW/PERate. For
    // L, x therefore starts at PX + ox and reaches PX when the transition ends. During display it
    // falls to PX − 0.1×PW at progress R, which puts the copy's right edge on the area's right
    // edge.
    const double ox = inTransition ? PW * 0.1 / safeRate(peRate) : 0;
    const double oy = inTransition ? PH * 0.1 / safeRate(peRate) : 0;
    const double PX = a.letterbox ? 0 : a.g;
    const double PR = a.letterbox ? FW : a.g + a.PW;
    const double PY = a.letterbox ? a.g : 0;
    const double PB = a.letterbox ? FH - a.g : FH;
    const double L = PX + ox - dx, R = PR - zw + dx - ox, C = PX - (zw - PW) / 2;
    const double U = PY + oy - dy, D = PB - zh + dy - oy, M = (FH - zh) / 2;
    double x = 0, y = 0;
    switch (dir) {
    case 1: x = R; y = D; break;
    case 2: x = R; y = M; break;
    case 3: x = R; y = U; break;
    case 4: x = C; y = U; break;
    case 5: x = L; y = U; break;
    case 6: x = L; y = M; break;
    case 7: x = L; y = D; break;
    case 8: x = C; y = D; break;
    // Direction 0 and unknown directions draw bars only.
    default: fillBars(p, frame, a); return p;
    }
    p.drawPicture = zw > 0 && zh > 0;
    p.picture = QRectF(x, y, zw, zh);
    fillBars(p, frame, a);
    return p;
}

double motionMaxZoom(const MotionParams& m, const MotionTiming& t)
{
    // Matches the factor functions at their peaks. A push peaks at 0.1 + 0.02 at the display's
    // end, and a pull peaks at 0.1 + 1/(10×PERate) at the transition's start.
    const double doubled = m.LenDirection >= 4 ? 2.0 : 1.0;
    switch (m.PushPullLen) {
    case MotionPush:
        return doubled * 0.12;
    case MotionPull:
        return doubled * (0.1 + 1.0 / (10.0 * safeRate(t.PERate())));
    case MotionPan:
        return 0.1;
    default:
        return 0.0;
    }
}

MotionSource::MotionSource(const QImage& original, QSize frame, const MotionParams& m,
                           const MotionTiming& t)
    : originalSize_(original.size()), frame_(frame), params_(m), timing_(t)
{
    const auto area = pictureArea(frame, original.size());
    if (!area || area->PW < 1 || area->PH < 1)
        return;
    // Enough pixels for the largest frame of the motion, capped at twice the area: beyond
    // that a smooth scale from the copy is as good as from the photograph.
    const double grow = 1.0 + std::clamp(motionMaxZoom(m, t), 0.0, 1.0);
    // Example: a 1440x1080 area with push dir 0 gives grow 1.12. ceil(1612.8) + 1 = 1614 and
    // ceil(1209.6) + 1 = 1211. An original no larger than that on both sides is only converted,
    // never enlarged.
    const QSize needed(int(std::ceil(grow * area->PW)) + 1, int(std::ceil(grow * area->PH)) + 1);
    if (original.width() <= needed.width() && original.height() <= needed.height())
        copy_ = original.convertToFormat(QImage::Format_RGB32);
    else
        copy_ = original.scaled(needed, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB32);
}

void MotionSource::drawPlacement(QImage& bitmap, const MotionPlacement& p) const
{
    // The picture is drawn first so that the bars painted after it cover any part of the enlarged
    // copy that reaches into them.
    if (!copy_.isNull() && p.drawPicture)
        drawScaledPicture(bitmap, p.picture, copy_);
    if (!copy_.isNull() && !p.bars)
        return;
    QPainter painter(&bitmap);
    // Source mode replaces the pixels, so earlier frame content never blends through the bars.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QBrush brush = background_ && !background_->isNull() ? QBrush(*background_) : QBrush(Qt::black);
    if (copy_.isNull()) {
        // No picture area: nothing but the brush.
        painter.fillRect(bitmap.rect(), brush);
        return;
    }
    painter.fillRect(p.bar1, brush);
    painter.fillRect(p.bar2, brush);
}

void MotionSource::ApplyZoomMotion(int flag, QImage& bitmap, double progress, int repeats, int dir) const
{
    drawPlacement(bitmap, zoomPlacement(frame_, originalSize_, zoomFactor(flag, progress, repeats, dir), dir));
}

void MotionSource::ApplyZoomMotionInTransition(int flag, QImage& bitmap, double progress, int repeats,
                                               int dir) const
{
    const double z = zoomFactorInTransition(flag, progress, repeats, dir, timing_.PERate());
    drawPlacement(bitmap, zoomPlacement(frame_, originalSize_, z, dir));
}

void MotionSource::ApplyPanMotion(QImage& bitmap, int repeats, double progress, int dir, int inTransition) const
{
    // The pan's copy can leave part of the area uncovered, e.g. x = PX + ox at the transition's
    // start, so the frame is cleared first.
    bitmap.fill(Qt::black);
    drawPlacement(bitmap, panPlacement(frame_, originalSize_, repeats, progress, dir, inTransition != 0,
                                       timing_.PERate()));
}

bool MotionSource::drawLoaded(QImage& bitmap) const
{
    const int dir = params_.LenDirection;
    switch (params_.PushPullLen) {
    case MotionPull:
        // With 0 repeats the transition factor holds at 0.1 (0.2 for directions 4 and above). A
        // push and a static picture return false.
        ApplyZoomMotionInTransition(0, bitmap, timing_.PictureRepeats, 0, dir);
        return true;
    case MotionPan:
        ApplyPanMotion(bitmap, timing_.PictureRepeats, 0, dir, 0);
        return true;
    default:
        return false;
    }
}

void MotionSource::drawTransition(QImage& bitmap, double effectProgress) const
{
    const int dir = params_.LenDirection;
    const int ER = timing_.EffectRepeats;
    switch (params_.PushPullLen) {
    case MotionPush: ApplyZoomMotionInTransition(-1, bitmap, effectProgress, ER, dir); break;
    // Both pull calls count progress backwards, so the zoom shrinks as time advances. The
    // transition pan uses the display's repeats so that its step per frame matches the display.
    case MotionPull: ApplyZoomMotionInTransition(0, bitmap, ER - effectProgress, ER, dir); break;
    case MotionPan: ApplyPanMotion(bitmap, timing_.PictureRepeats, effectProgress, dir, 1); break;
    default: break;
    }
}

void MotionSource::drawDisplay(QImage& bitmap, double pictureProgress) const
{
    const int dir = params_.LenDirection;
    const int R = timing_.PictureRepeats;
    switch (params_.PushPullLen) {
    case MotionPush: ApplyZoomMotion(-1, bitmap, pictureProgress, R, dir); break;
    case MotionPull: ApplyZoomMotion(0, bitmap, R - pictureProgress, R, dir); break;
    case MotionPan: ApplyPanMotion(bitmap, R, pictureProgress, dir, 0); break;
    default: break;
    }
}

bool MotionSource::displayCoversFrame() const
{
    // Pan clears the frame first; a zoom covers the picture area and its bars, which meet
    // without a gap only when the frame's sides are even like the picture area's.
    const int dir = params_.LenDirection;
    const bool even = frame_.width() % 2 == 0 && frame_.height() % 2 == 0;
    switch (params_.PushPullLen) {
    case MotionPan: return !copy_.isNull();
    case MotionPush:
    // Directions outside 0..8 paint only the bars, so they are not counted as covering the frame.
    case MotionPull: return !copy_.isNull() && even && dir >= 0 && dir <= 8;
    default: return false;
    }
}

}  // namespace album
