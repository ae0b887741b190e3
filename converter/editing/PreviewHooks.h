#pragma once
// What the editing dialog's preview does to each frame and sound block: the crop rectangle
// drawn into the picture's luma plane (frame hook), horizontal flip, negation and the picture
// and text overlays in their time windows (video hook), and one channel of stereo sound
// silenced (audio hook).
//
// Threads: the set...() calls and the crop fields are written on the UI thread; the hook
// bodies run on the player's threads. The crop rectangle, videoR and the frame size are
// guarded by cropLock() (the UI's drags only try it and skip a move while the frame hook holds
// it); the overlay values are a snapshot swapped under their own short lock; the switches are
// atomics. cropFollowed is set before playing and called on the player's thread.

#include "converter/editing/CropFrame.h"
#include "platform/media/Encoder.h"

#include <QImage>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

struct AVFrame;

namespace converter::editing {

struct OptionEdits;

// The overlay values of the video hook, in frame pixels.
struct PreviewOverlays {
    bool horiFlip = false;
    bool negate = false;
    media::TMakerFields fields;   // the picture and text overlays as the conversion gets them
    int frameWidth = 0, frameHeight = 0;
};
// The overlay values of the dialog's working copy; the picture is the one browsed.
PreviewOverlays OverlaysFromEdits(const OptionEdits& e, int frameWidth, int frameHeight);

// The video hook body: flip, negate, picture, text, on a picture of any size showing a frame of
// frameWidth x frameHeight (positions, sizes and the font scale with it).
void DrawPreviewPicture(QImage& picture, const PreviewOverlays& o, int64_t pts);

class PreviewHooks {
public:
    // UI thread.
    void setOverlays(const PreviewOverlays& o);
    void setAudioChannels(uint8_t mode) { audioChannels_ = mode; }
    void setCropping(bool on) { cropping_ = on; }
    bool cropping() const { return cropping_; }

    // Which hooks the player needs on.
    bool videoHookWanted() const;
    bool frameHookWanted() const { return cropping_; }
    bool audioHookWanted() const { return audioChannels_ > 0; }

    // The crop rectangle and where the picture is shown (display pixels), the frame's size.
    std::mutex& cropLock() { return cropLock_; }
    EdgeRect cropDisplay;    // guarded by cropLock()
    EdgeRect videoR;         // guarded by cropLock()
    // The crop boxes follow the rectangle while the mouse drags it.
    std::atomic<bool> mouseCropping{false};
    std::function<void(const CropAmounts&)> cropFollowed;

    // Player threads.
    void videoHook(QImage& picture, int64_t pts);
    void frameHook(AVFrame* frame);
    void audioHook(int16_t* samples, int frames, int channels);

private:
    mutable std::mutex overlaysLock_;
    std::shared_ptr<const PreviewOverlays> overlays_;   // guarded by overlaysLock_
    std::mutex cropLock_;
    std::atomic<bool> cropping_{false};
    std::atomic<uint8_t> audioChannels_{0};
};

}  // namespace converter::editing
