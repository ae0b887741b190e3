#include "converter/queue/setup/OverlayHooks.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace converter {

void BlendOverlayBitmap(QImage& frame, const QImage& overlayIn, int left, int top, int alpha, uint32_t keyColour)
{
    if (frame.isNull() || overlayIn.isNull())
        return;
    if (frame.depth() != 32)
        frame = frame.convertToFormat(QImage::Format_RGB32);
    const QImage overlay = overlayIn.depth() == 32 ? overlayIn : overlayIn.convertToFormat(QImage::Format_RGB32);
    const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
    const uint32_t keyR = keyColour & 0xFF, keyG = (keyColour >> 8) & 0xFF, keyB = (keyColour >> 16) & 0xFF;

    // The overlap of the overlay with the frame, in overlay coordinates.
    const int u0 = std::max(0, -left), v0 = std::max(0, -top);
    const int u1 = std::min(overlay.width(), frame.width() - left);
    const int v1 = std::min(overlay.height(), frame.height() - top);
    if (u0 >= u1 || v0 >= v1)
        return;
    for (int v = v0; v < v1; ++v) {
        const auto* o = reinterpret_cast<const uint32_t*>(overlay.constScanLine(v));
        auto* f = reinterpret_cast<uint32_t*>(frame.scanLine(top + v)) + left;
        for (int u = u0; u < u1; ++u) {
            const uint32_t op = o[u];
            const uint32_t ob = op & 0xFF, og = (op >> 8) & 0xFF, orr = (op >> 16) & 0xFF;
            if (ob == keyB && og == keyG && orr == keyR)
                continue;
            const uint32_t fp = f[u];
            const uint32_t fb = fp & 0xFF, fg = (fp >> 8) & 0xFF, fr = (fp >> 16) & 0xFF;
            const uint32_t nb = (a * ob + (255 - a) * fb) / 255;
            const uint32_t ng = (a * og + (255 - a) * fg) / 255;
            const uint32_t nr = (a * orr + (255 - a) * fr) / 255;
            f[u] = (fp & 0xFF000000u) | (nr << 16) | (ng << 8) | nb;
        }
    }
}

void DrawOverlayText(QImage& frame, const media::TMakerFields& t, double stretch)
{
    if (frame.isNull() || t.AddTxet.isEmpty())
        return;
    QFont font(t.AddTextFontDalogName);
    // Sizes are points of a 96 dpi screen.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(t.AddTextFontDalogSize * 96.0 / 72.0))));
    font.setBold(t.AddTextFontDalogStyle & 1);
    font.setItalic(t.AddTextFontDalogStyle & 2);
    font.setUnderline(t.AddTextFontDalogStyle & 4);
    font.setStrikeOut(t.AddTextFontDalogStyle & 8);
    font.setStyleStrategy(QFont::PreferAntialias);
    const uint32_t c = static_cast<uint32_t>(t.AddTextFontDalogColor);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font);
    painter.setPen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    const QFontMetrics metrics(font);
    // A frame whose pixels are shown wider or narrower than tall gets its text as wide as it
    // will look on the screen.
    if (stretch > 0 && stretch != 1.0)
        painter.scale(stretch, 1.0);
    // The position is the top-left corner of the text line.
    painter.drawText(QPointF(t.AddTextLeft / (stretch > 0 ? stretch : 1.0), t.AddTextTop + metrics.ascent()),
                     t.AddTxet);
}

void ApplyOverlays(QImage& frame, const media::TMakerFields& given, int64_t pts)
{
    const bool imageShown = given.AddImgEnabled && given.AddImgStartTime < pts && pts < given.AddImgEndTime;
    const bool textShown = given.AddTxetEnabled && given.AddTextStartTime < pts && pts < given.AddTextEndTime;
    if (frame.isNull() || (!imageShown && !textShown))
        return;
    media::TMakerFields t = given;
    // Positions, the picture and the font scale from the picture they were given on.
    const int fw = t.OverlayFrameWidth > 0 ? t.OverlayFrameWidth : frame.width();
    const int fh = t.OverlayFrameHeight > 0 ? t.OverlayFrameHeight : frame.height();
    const double sx = double(frame.width()) / fw, sy = double(frame.height()) / fh;
    if (sx != 1.0 || sy != 1.0) {
        t.AddImageLeft = static_cast<int>(std::nearbyint(t.AddImageLeft * sx));
        t.AddImageTop = static_cast<int>(std::nearbyint(t.AddImageTop * sy));
        t.AddTextLeft = static_cast<int>(std::nearbyint(t.AddTextLeft * sx));
        t.AddTextTop = static_cast<int>(std::nearbyint(t.AddTextTop * sy));
        t.AddTextFontDalogSize = std::max(1, static_cast<int>(std::nearbyint(t.AddTextFontDalogSize * sy)));
        if (imageShown && !t.FBitmapImg.isNull()) {
            const int w = std::max(1, static_cast<int>(t.FBitmapImg.width() * sx));
            const int h = std::max(1, static_cast<int>(t.FBitmapImg.height() * sy));
            // Nearest pixels: the transparent colour stays exact.
            t.FBitmapImg = t.FBitmapImg.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
    }
    if (imageShown)
        BlendOverlayBitmap(frame, t.FBitmapImg, t.AddImageLeft, t.AddImageTop, t.AlphaBlendValue,
                           t.TransparentColor);
    if (textShown)
        DrawOverlayText(frame, t, sx / sy);
}

void FilterChannel(uint8_t* buffer, int sizeBytes, int channels, AVSampleFormat format, uint8_t mode)
{
    if (!buffer || channels != 2 || format != AV_SAMPLE_FMT_S16 || mode == 0)
        return;
    auto* s = reinterpret_cast<int16_t*>(buffer);
    const int frames = sizeBytes / 2 / 2;
    const int silenced = mode == 2 ? 0 : 1;
    for (int i = 0; i < frames; ++i)
        s[2 * i + silenced] = 0;
}

void FFVCLVideoOutputHook(media::TFFEncoder* sender, media::THookInfo& info)
{
    if (!sender || !info.Bitmap)
        return;
    const media::TEncoderTask* task = sender->Task(info.TaskIndex);
    if (!task)
        return;
    ApplyOverlays(*info.Bitmap, *task, info.PTS);
    if (task->PaintSubtitles)
        task->PaintSubtitles(*info.Bitmap, info.PTS);
}

void FFVCLAudioOutputHook(media::TFFEncoder* sender, int taskIndex, int64_t, uint8_t* buffer, int sizeBytes, int,
                          int channels, AVSampleFormat format)
{
    if (!sender)
        return;
    const media::TEncoderTask* task = sender->Task(taskIndex);
    if (!task)
        return;
    FilterChannel(buffer, sizeBytes, channels, format, task->AudioFilterChennls);
}

void InstallHooks(media::TFFEncoder& encoder)
{
    encoder.OnVideoOutputHook = &FFVCLVideoOutputHook;
    encoder.OnAudioOutputHook = &FFVCLAudioOutputHook;
}

}  // namespace converter
