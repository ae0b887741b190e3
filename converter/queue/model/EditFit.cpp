/*
 * Fits edits copied from another picture to a task's own picture. FitCropMargins shrinks a crop
 * that would leave nothing of an axis, FitOverlayPosition clamps an overlay corner, and
 * OverlayTextSize measures the text overlay. FitCopiedEdits reads the task's fields, runs them
 * through these functions and flags what changed. ApplyCopiedEditFit writes back only the flagged
 * parts.
 */
#include "converter/queue/model/EditFit.h"

#include "converter/queue/model/OutFileSet.h"
#include "converter/queue/options/ProfileReaders.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace converter {

CropMargins FitCropMargins(CropMargins m, int extent, int madeOnExtent)
{
    // Negative margins count as zero in the test, but a crop that fits is returned exactly as
    // given.
    const int64_t a = std::max(0, m.first), b = std::max(0, m.second);
    if (extent <= 0 || a + b < extent)
        return m;
    // The share the margins took where they were made, else half the picture.
    int64_t num = extent, den = madeOnExtent;
    // Keeping the made-on share: 300 + 400 on 640 pixels, made on 1280, scale by 640/1280 to 150
    // and 200. When the made-on size is unknown (0) or no larger than the margins, 300 + 400 on
    // 640 scale by 320/700 to 137 and 182, then become 136 and 182 once made even. Both
    // denominators are above zero, and the 64-bit products cannot overflow.
    if (madeOnExtent <= a + b) {
        num = extent / 2;
        den = a + b;
    }
    // Halving and doubling in integers rounds an odd value down to the even one below it.
    const auto even = [](int64_t v) { return int(v / 2 * 2); };
    return {even(a * num / den), even(b * num / den)};
}

int FitOverlayPosition(int position, int size, int extent)
{
    if (extent <= 0 || (position >= 0 && position + size <= extent))
        return position;
    // For example, 600 with size 100 on 640 becomes 540, and a negative position becomes 0. An
    // overlay larger than the axis makes extent - size negative and ends up at 0.
    return std::max(0, std::min(position, extent - size));
}

QSize OverlayTextSize(const OverlayFont& f, const QString& text)
{
    QFont font(f.name);
    font.setPixelSize(std::max(1, int(std::lround(f.size * 96.0 / 72.0))));
    font.setBold(f.style.bold);
    font.setItalic(f.style.italic);
    // An empty text is measured as one space, and the result is never smaller than 8 x 8.
    const QString shown = text.isEmpty() ? QStringLiteral(" ") : text;
    return QFontMetrics(font).size(Qt::TextSingleLine, shown).expandedTo(QSize(8, 8));
}

CopiedEditFit FitCopiedEdits(const TOutFileSet& t, QSize madeOn)
{
    CopiedEditFit fit;
    fit.cropLeftRight = {IntOrZero(t.edtCropLeftText), IntOrZero(t.edtCropRightText)};
    fit.cropTopBottom = {IntOrZero(t.edtCropTopText), IntOrZero(t.edtCropBottomText)};
    fit.text = {t.sEdAddTextLeftValue, t.sEdAddTextTopValue};
    fit.image = {t.sEdAddImageLeftValue, t.sEdAddImageTopValue};
    const int w = t.IFP_VideoWidth, h = t.IFP_VideoHeight;
    // Without a probed picture size, the copied values come back unchanged with every flag false.
    if (w <= 0 || h <= 0)
        return fit;
    const CropMargins lr = FitCropMargins(fit.cropLeftRight, w, madeOn.width());
    const CropMargins tb = FitCropMargins(fit.cropTopBottom, h, madeOn.height());
    fit.cropShrunk = lr != fit.cropLeftRight || tb != fit.cropTopBottom;
    fit.cropLeftRight = lr;
    fit.cropTopBottom = tb;

    // Overlays lie on the source as the dialog shows it: turned.
    const bool quarter = t.RotateDegree == 1 || t.RotateDegree == 2;
    // A 1920 x 1080 source turned a quarter gives a 1080 x 1920 frame.
    const QSize frame = quarter ? QSize(h, w) : QSize(w, h);
    const auto place = [&frame](QPoint p, QSize size) {
        return QPoint(FitOverlayPosition(p.x(), size.width(), frame.width()),
                      FitOverlayPosition(p.y(), size.height(), frame.height()));
    };
    // Fonts are measured through the application's font database: without one (a program
    // with no screen) only the text's corner is brought inside.
    const bool fonts = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    const QPoint text = place(fit.text, fonts ? OverlayTextSize(t.TextFontDalog, t.edtAddTextText) : QSize(0, 0));
    const QPoint image = place(fit.image, t.AddBitmap.isNull() ? QSize(0, 0) : t.AddBitmap.size());
    fit.textMoved = text != fit.text;
    fit.imageMoved = image != fit.image;
    fit.text = text;
    fit.image = image;
    return fit;
}

void ApplyCopiedEditFit(TOutFileSet& t, const CopiedEditFit& fit)
{
    // All four texts are written when either axis shrank. The unchanged axis gets back the number
    // it was read as, in QString::number form.
    if (fit.cropShrunk) {
        t.edtCropLeftText = QString::number(fit.cropLeftRight.first);
        t.edtCropRightText = QString::number(fit.cropLeftRight.second);
        t.edtCropTopText = QString::number(fit.cropTopBottom.first);
        t.edtCropBottomText = QString::number(fit.cropTopBottom.second);
    }
    if (fit.textMoved) {
        t.sEdAddTextLeftValue = fit.text.x();
        t.sEdAddTextTopValue = fit.text.y();
    }
    if (fit.imageMoved) {
        t.sEdAddImageLeftValue = fit.image.x();
        t.sEdAddImageTopValue = fit.image.y();
    }
}

void FitCopiedEditsInto(TOutFileSet& task, QSize madeOn)
{
    ApplyCopiedEditFit(task, FitCopiedEdits(task, madeOn));
}

}  // namespace converter
