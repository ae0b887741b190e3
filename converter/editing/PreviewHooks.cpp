#include "converter/editing/PreviewHooks.h"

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
    o.horiFlip = e.horiFlip;
    o.negate = e.negate;
    o.frameWidth = frameWidth;
    o.frameHeight = frameHeight;
    media::TMakerFields& f = o.fields;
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
    f.AddTextFontDalogStyle = (st.bold ? 1 : 0) | (st.italic ? 2 : 0) | (st.underline ? 4 : 0) | (st.strikeOut ? 8 : 0);
    f.AddTextStartTime = e.addTextStart;
    f.AddTextEndTime = e.addTextEnd;
    return o;
}

void DrawPreviewPicture(QImage& picture, const PreviewOverlays& o, int64_t pts)
{
    if (picture.isNull())
        return;
    if (o.horiFlip)
        picture = picture.mirrored(true, false);
    if (o.negate)
        picture.invertPixels(QImage::InvertRgb);
    if (o.frameWidth <= 0 || o.frameHeight <= 0)
        return;
    const double sx = double(picture.width()) / o.frameWidth;
    const double sy = double(picture.height()) / o.frameHeight;
    media::TMakerFields f = o.fields;
    f.AddImageLeft = static_cast<int>(std::nearbyint(f.AddImageLeft * sx));
    f.AddImageTop = static_cast<int>(std::nearbyint(f.AddImageTop * sy));
    f.AddTextLeft = static_cast<int>(std::nearbyint(f.AddTextLeft * sx));
    f.AddTextTop = static_cast<int>(std::nearbyint(f.AddTextTop * sy));
    f.AddTextFontDalogSize = std::max(1, static_cast<int>(std::nearbyint(f.AddTextFontDalogSize * sy)));
    const bool imageShown = f.AddImgEnabled && f.AddImgStartTime < pts && pts < f.AddImgEndTime;
    if (imageShown && (sx != 1.0 || sy != 1.0)) {
        const int w = std::max(1, static_cast<int>(f.FBitmapImg.width() * sx));
        const int h = std::max(1, static_cast<int>(f.FBitmapImg.height() * sy));
        // Nearest pixels: the transparent colour stays exact.
        f.FBitmapImg = f.FBitmapImg.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    ApplyOverlays(picture, f, pts);
}

void PreviewHooks::setOverlays(const PreviewOverlays& o)
{
    auto copy = std::make_shared<const PreviewOverlays>(o);
    std::lock_guard<std::mutex> hold(overlaysLock_);
    overlays_ = std::move(copy);
}

bool PreviewHooks::videoHookWanted() const
{
    std::lock_guard<std::mutex> hold(overlaysLock_);
    if (!overlays_)
        return false;
    return overlays_->horiFlip || overlays_->negate || overlays_->fields.AddImgEnabled ||
           overlays_->fields.AddTxetEnabled;
}

void PreviewHooks::videoHook(QImage& picture, int64_t pts)
{
    std::shared_ptr<const PreviewOverlays> o;
    {
        std::lock_guard<std::mutex> hold(overlaysLock_);
        o = overlays_;
    }
    if (o)
        DrawPreviewPicture(picture, *o, pts);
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
    const EdgeRect r = DisplayRectToFrame(cropDisplay, videoR, frame->width, frame->height);
    if (mouseCropping && cropFollowed && !r.empty())
        cropFollowed(CropFromFrameRect(r, frame->width, frame->height));
    DrawCropFrame(frame->data[0], frame->linesize[0], frame->width, frame->height, r);
}

void PreviewHooks::audioHook(int16_t* samples, int frames, int channels)
{
    const uint8_t mode = audioChannels_;
    if (!samples || channels != 2 || mode == 0)
        return;
    FilterChannel(reinterpret_cast<uint8_t*>(samples), frames * channels * int(sizeof(int16_t)), channels,
                  AV_SAMPLE_FMT_S16, mode);
}

}  // namespace converter::editing
