/*
 * Runs inside the encoder's video and audio output hooks. InstallHooks points the encoder at two
 * handlers. Each handler looks up its task by the index the encoder passes and leaves the frame or
 * buffer alone when there is no such task. The video handler calls ApplyOverlays, which rescales
 * the overlay positions, picture and font size from the overlay frame to the target area on a copy
 * of the fields, blends the picture, and draws the text through DrawOverlayText; the task's own
 * subtitle painter then draws on top. The audio handler zeroes one channel of interleaved stereo
 * 16-bit samples through FilterChannel.
 */
#include "converter/queue/setup/OverlayHooks.h"

#include "platform/media/pictures/PictureBlend.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace converter {

namespace {

// Colours are stored with red in the low byte, green next and blue in the third, so 0x0000FF
// becomes pure red; the top byte is dropped.
QRgb keyOf(uint32_t windowsColour)
{
    return qRgb(int(windowsColour & 0xFF), int((windowsColour >> 8) & 0xFF), int((windowsColour >> 16) & 0xFF));
}

}  // namespace

void BlendOverlayBitmap(QImage& frame, const QImage& overlay, int left, int top, int alpha, uint32_t keyColour)
{
    // The overlay is placed at its own size; unlike ApplyOverlays, no scaling is asked for here.
    media::blendPicture(frame, overlay, QRect(QPoint(left, top), overlay.size()), alpha, keyOf(keyColour));
}

void DrawOverlayText(QImage& frame, const media::TMakerFields& t, double stretch)
{
    if (frame.isNull() || t.AddTxet.isEmpty())
        return;
    QFont font(t.AddTextFontDalogName);
    // Sizes are points of a 96 dpi screen.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(t.AddTextFontDalogSize * 96.0 / 72.0))));
    // The style is a bit set (1 bold, 2 italic, 4 underline, 8 strike-out), and any combination
    // applies.
    font.setBold(t.AddTextFontDalogStyle & 1);
    font.setItalic(t.AddTextFontDalogStyle & 2);
    font.setUnderline(t.AddTextFontDalogStyle & 4);
    font.setStrikeOut(t.AddTextFontDalogStyle & 8);
    font.setStyleStrategy(QFont::PreferAntialias);
    // The colour is read the same way as in keyOf: low byte red, then green, then blue.
    const uint32_t c = static_cast<uint32_t>(t.AddTextFontDalogColor);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font);
    painter.setPen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    // The ascent turns the given top edge into the baseline that drawText expects. The x position
    // is divided by stretch because the painter's horizontal scale multiplies it back: with
    // stretch 2 and left 100, the text is drawn at 50 and lands at 100.
    const QFontMetrics metrics(font);
    // A frame whose pixels are shown wider or narrower than tall gets its text as wide as it
    // will look on the screen.
    if (stretch > 0 && stretch != 1.0)
        painter.scale(stretch, 1.0);
    // The position is the top-left corner of the text line.
    painter.drawText(QPointF(t.AddTextLeft / (stretch > 0 ? stretch : 1.0), t.AddTextTop + metrics.ascent()),
                     t.AddTxet);
}

void ApplyOverlays(QImage& frame, const media::TMakerFields& given, int64_t pts, const QRectF& area)
{
    // Both windows are open at both ends, so a frame whose pts equals the start or end time shows
    // nothing.
    const bool imageShown = given.AddImgEnabled && given.AddImgStartTime < pts && pts < given.AddImgEndTime;
    const bool textShown = given.AddTxetEnabled && given.AddTextStartTime < pts && pts < given.AddTextEndTime;
    if (frame.isNull() || (!imageShown && !textShown))
        return;
    // The scaled positions and font size are written to this copy; given stays as the task holds
    // it.
    media::TMakerFields t = given;
    // Positions, the picture and the font scale from the picture they were given on to the
    // area it covers.
    const QRectF a = area.isEmpty() ? QRectF(0, 0, frame.width(), frame.height()) : area;
    // A zero or negative overlay frame size means the positions are already in frame pixels, so
    // without an area the scale is 1.
    const int fw = t.OverlayFrameWidth > 0 ? t.OverlayFrameWidth : frame.width();
    const int fh = t.OverlayFrameHeight > 0 ? t.OverlayFrameHeight : frame.height();
    // An overlay frame of 640x360 drawn onto a 1280x720 area gives sx = sy = 2, so position (10,
    // 20) maps to (20, 40) from the area's corner.
    const double sx = a.width() / fw, sy = a.height() / fh;
    const auto x = [&](int v) { return static_cast<int>(std::nearbyint(a.left() + v * sx)); };
    const auto y = [&](int v) { return static_cast<int>(std::nearbyint(a.top() + v * sy)); };
    if (imageShown && !t.FBitmapImg.isNull()) {
        // The picture's size truncates toward zero but never drops below one pixel.
        const QSize size(std::max(1, static_cast<int>(t.FBitmapImg.width() * sx)),
                         std::max(1, static_cast<int>(t.FBitmapImg.height() * sy)));
        // Nearest pixels: the transparent colour stays exact.
        media::blendPicture(frame, t.FBitmapImg, QRect(QPoint(x(t.AddImageLeft), y(t.AddImageTop)), size),
                            t.AlphaBlendValue, keyOf(t.TransparentColor), media::PictureScaling::Nearest);
    }
    if (textShown) {
        t.AddTextLeft = x(t.AddTextLeft);
        t.AddTextTop = y(t.AddTextTop);
        // The font follows the vertical scale only; the horizontal difference is passed on as
        // stretch.
        if (sy != 1.0)
            t.AddTextFontDalogSize = std::max(1, static_cast<int>(std::nearbyint(t.AddTextFontDalogSize * sy)));
        // With sx 2 and sy 1, the font keeps its size and the text is drawn twice as wide.
        DrawOverlayText(frame, t, sx / sy);
    }
}

void FilterChannel(uint8_t* buffer, int sizeBytes, int channels, AVSampleFormat format, uint8_t mode)
{
    // Anything other than interleaved stereo signed 16-bit, or mode 0, passes through unchanged.
    if (!buffer || channels != 2 || format != AV_SAMPLE_FMT_S16 || mode == 0)
        return;
    auto* s = reinterpret_cast<int16_t*>(buffer);
    // Bytes divided by 2 bytes per sample and 2 channels: 4000 bytes are 1000 sample pairs, and a
    // trailing partial pair is left alone.
    const int frames = sizeBytes / 2 / 2;
    // Left samples sit at even indexes and right samples at odd ones. Mode 2 zeroes index 0 of
    // each pair (left); any other non-zero mode zeroes index 1 (right).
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
    // Overlays go first so the subtitle painter draws over them. No area is passed, so the whole
    // frame is the target.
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
    // These are plain function pointers; the handlers find their task through the sender on each
    // call.
    encoder.OnVideoOutputHook = &FFVCLVideoOutputHook;
    encoder.OnAudioOutputHook = &FFVCLAudioOutputHook;
}

}  // namespace converter
