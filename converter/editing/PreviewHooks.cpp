/*
 * Builds the preview's overlay snapshot from the dialog's edits and runs the player hooks that
 * draw on each frame and sound block. OverlaysFromEdits copies the working copy into the
 * conversion's TMakerFields. setOverlays publishes the result as an immutable shared snapshot,
 * which videoHook takes under a short lock and draws through DrawPreviewPicture before the
 * subtitles. frameHook reads the crop fields under cropLock_ and draws the crop frame into the
 * luma plane, scaled from source pixels to the decoded frame. audioHook hands stereo 16-bit sound
 * to FilterChannel.
 */
#include "converter/editing/PreviewHooks.h"

#include "converter/editing/FinishedFrame.h"
#include "converter/editing/OptionEdits.h"
#include "converter/queue/setup/OverlayHooks.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>

namespace converter::editing {

PreviewOverlays OverlaysFromEdits(const OptionEdits& e, int frameWidth, int frameHeight)
{
    PreviewOverlays o;
    o.negate = e.negate;
    o.frameWidth = frameWidth;
    o.frameHeight = frameHeight;
    media::TMakerFields& f = o.fields;
    // The picture overlay is on only when it is checked, a file is named and its bitmap is loaded;
    // otherwise the fields are still copied, but the overlay stays disabled.
    f.AddImgEnabled = e.addImage && !e.imageFile.isEmpty() && !e.addBitmap.isNull();
    f.AddImageFileName = e.imageFile;
    f.AddImageLeft = e.imageLeft;
    f.AddImageTop = e.imageTop;
    f.AlphaBlendValue = e.alphaBlend;
    f.TransparentColor = e.transparentColor;
    f.FBitmapImg = e.addBitmap;
    f.AddImgStartTime = e.addImgStart;
    f.AddImgEndTime = e.addImgEnd;
    f.AddTxetEnabled = e.addText && !e.addTextText.isEmpty();
    f.AddTxet = e.addTextText;
    f.AddTextLeft = e.addTextLeft;
    f.AddTextTop = e.addTextTop;
    f.AddTextFontDalogName = e.textFont.name;
    f.AddTextFontDalogSize = e.textFont.size;
    f.AddTextFontDalogColor = static_cast<int>(e.textFont.color);
    const FontStyle& st = e.textFont.style;
    // The style becomes bit flags (bold 1, italic 2, underline 4, strike-out 8), so bold italic
    // gives 3.
    f.AddTextFontDalogStyle = (st.bold ? 1 : 0) | (st.italic ? 2 : 0) | (st.underline ? 4 : 0) | (st.strikeOut ? 8 : 0);
    f.AddTextStartTime = e.addTextStart;
    f.AddTextEndTime = e.addTextEnd;
    return o;
}

void DrawPreviewPicture(QImage& picture, const PreviewOverlays& o, int64_t pts)
{
    if (picture.isNull())
        return;
    // Negation happens even when the frame size is unknown; the overlays below need that size to
    // scale their positions, so they stop here without it.
    if (o.negate)
        picture.invertPixels(QImage::InvertRgb);
    if (o.frameWidth <= 0 || o.frameHeight <= 0)
        return;
    media::TMakerFields f = o.fields;
    f.OverlayFrameWidth = o.frameWidth;
    f.OverlayFrameHeight = o.frameHeight;
    // With an area set, the finished frame's rectangle is mapped from seen-picture pixels to this
    // picture's size, and an unset seen size falls back to the frame size. An empty area gives a
    // null QRectF.
    const QRectF area =
        o.area.isEmpty()
            ? QRectF()
            : AreaOnPicture({o.seen.isEmpty() ? QSize(o.frameWidth, o.frameHeight) : o.seen, o.area}, picture.size());
    ApplyOverlays(picture, f, pts, area);
}

PreviewHooks::PreviewHooks() : subtitles_(std::make_unique<PreviewSubtitles>()) {}

PreviewHooks::~PreviewHooks() = default;

QString PreviewHooks::setSubtitleDocument(const QString& path, double framesPerSecond)
{
    return subtitles_->setDocument(path, framesPerSecond);
}

void PreviewHooks::setOverlays(const PreviewOverlays& o)
{
    // The copy is built before the lock is taken, so the player thread waits only for the pointer
    // swap. A snapshot videoHook already holds stays alive through its own shared_ptr.
    auto copy = std::make_shared<const PreviewOverlays>(o);
    std::lock_guard<std::mutex> hold(overlaysLock_);
    overlays_ = std::move(copy);
}

bool PreviewHooks::videoHookWanted() const
{
    if (subtitles_->wanted())
        return true;
    std::lock_guard<std::mutex> hold(overlaysLock_);
    if (!overlays_)
        return false;
    return overlays_->negate || overlays_->fields.AddImgEnabled ||
           overlays_->fields.AddTxetEnabled;
}

void PreviewHooks::videoHook(QImage& picture, int64_t pts)
{
    std::shared_ptr<const PreviewOverlays> o;
    {
        std::lock_guard<std::mutex> hold(overlaysLock_);
        // Only the pointer is copied under the lock, which is released before drawing, so a
        // setOverlays call during a long draw is not blocked.
        o = overlays_;
    }
    if (o)
        DrawPreviewPicture(picture, *o, pts);
    // Subtitles are painted last, after negation and the overlays, so they are neither inverted
    // nor covered.
    subtitles_->paint(picture, pts);
}

void PreviewHooks::frameHook(AVFrame* frame)
{
    if (!cropping_ || !frame || !frame->data[0])
        return;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    // Only planar pictures with a luma plane of their own.
    if (!d || (d->flags & AV_PIX_FMT_FLAG_RGB) || !(d->flags & AV_PIX_FMT_FLAG_PLANAR))
        return;
    std::lock_guard<std::mutex> hold(cropLock_);
    const int fw = frame->width, fh = frame->height;
    // Without a known source size, the frame's own size stands in, and the amounts are used as
    // frame pixels without scaling.
    const QSize turned = sourceWidth > 0 && sourceHeight > 0
                             ? TurnedSize(sourceWidth + margins.left + margins.right,
                                          sourceHeight + margins.top + margins.bottom, turn)
                             : QSize(fw, fh);
    // Margins are added before turning, so the amounts are measured on the padded source in the
    // same orientation as the decoded frame.
    const CropAmounts c = TurnCrop(AddMargins(crop, margins), turn);
    // The preview's frame may be smaller than the source: the amounts scale with it.
    const auto x = [&](int v) { return static_cast<int>(int64_t(v) * fw / std::max(1, turned.width())); };
    const auto y = [&](int v) { return static_cast<int>(int64_t(v) * fh / std::max(1, turned.height())); };
    // The edges come from the scaled amounts. On a 640-wide frame of a 1280-wide turned picture, a
    // left crop of 100 becomes 50, and a right crop of 100 puts the right edge at 590.
    const EdgeRect r{x(c.left), y(c.top), fw - x(c.right), fh - y(c.bottom)};
    DrawCropFrame(frame->data[0], frame->linesize[0], fw, fh, r);
}

void PreviewHooks::audioHook(int16_t* samples, int frames, int channels)
{
    // The mode is read once, so a change made on the UI thread while a block is processed cannot
    // mix two modes.
    const uint8_t mode = audioChannels_;
    if (!samples || channels != 2 || mode == 0)
        return;
    // The byte length is frames times channels times 2; 1024 stereo frames make 4096 bytes.
    FilterChannel(reinterpret_cast<uint8_t*>(samples), frames * channels * int(sizeof(int16_t)), channels,
                  AV_SAMPLE_FMT_S16, mode);
}

}  // namespace converter::editing
