#pragma once
// What the encoder hooks do to a task's frames and sound: picture and text overlays inside
// their time windows, drawn upright on the finished picture (after the crop, bars, turn,
// flips and colour, as the preview draws them), and one channel of a stereo stream silenced.
// The hooks run on the encoder's threads and read only their own task's fields.

#include "platform/media/conversion/Encoder.h"

#include <QImage>
#include <QRectF>
#include <cstdint>

namespace converter {

// Blends overlay into frame with its top-left corner at (left, top): alpha 0..255 (values
// outside are clamped) times each pixel's own transparency; overlay pixels of the key colour
// (a Windows colour value, low byte red) are not drawn; only the part inside the frame is
// touched (media::blendPicture).
void BlendOverlayBitmap(QImage& frame, const QImage& overlay, int left, int top, int alpha, uint32_t keyColour);

// Draws the task's overlay text at its position, anti-aliased, without a background;
// stretch widens it (a frame stored narrower or wider than it is shown).
void DrawOverlayText(QImage& frame, const media::TMakerFields& task, double stretch = 1.0);

// The video hook body for one frame of a task: picture then text, each only while
// start < pts < end, scaled from OverlayFrameWidth x OverlayFrameHeight (the turned source, as
// the preview shows it) to the area of the frame they lie on (empty: the whole frame, as the
// output has it; the preview gives the part of its picture the output's frame shows), the text
// as wide as it will look.
void ApplyOverlays(QImage& frame, const media::TMakerFields& task, int64_t pts, const QRectF& area = QRectF());

// The audio output hook body: with 2 channels of 16-bit samples, channel mode 2 silences the
// left channel, any other mode the right one. Other layouts are left alone.
void FilterChannel(uint8_t* buffer, int sizeBytes, int channels, AVSampleFormat format, uint8_t mode);

// The handlers the slot encoders get (OnVideoOutputHook, OnAudioOutputHook).
void FFVCLVideoOutputHook(media::TFFEncoder* sender, media::THookInfo& info);
void FFVCLAudioOutputHook(media::TFFEncoder* sender, int taskIndex, int64_t pts, uint8_t* buffer, int sizeBytes,
                          int sampleRate, int channels, AVSampleFormat format);
void InstallHooks(media::TFFEncoder& encoder);

}  // namespace converter
