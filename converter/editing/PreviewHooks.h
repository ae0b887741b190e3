#pragma once
// What the editing dialog's preview does to each frame and sound block: the crop rectangle
// drawn into the picture's luma plane (frame hook), negation, the picture and text overlays
// in their time windows and the text subtitles, upright on the turned and mirrored picture
// (video hook), and one channel of stereo sound silenced (audio hook).
//
// Threads: the set...() calls and the crop fields are written on the UI thread; the hook
// bodies run on the player's threads. The crop fields and videoR are guarded by cropLock()
// (the UI's drags only try it and skip a move while the frame hook holds it); the overlay
// values are a snapshot swapped under their own short lock; the switches are atomics.
// The crop amounts of the source are the truth: the frame hook draws them on the turned
// picture (the source with the preview's margins around it), and the rectangle on the screen is
// placed from them (a drag writes them).

#include "converter/editing/CropFrame.h"
#include "converter/queue/preview/PreviewSubtitles.h"
#include "platform/media/conversion/Encoder.h"

#include <QImage>
#include <QRectF>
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
    bool negate = false;
    media::TMakerFields fields;   // the picture and text overlays as the conversion gets them
    int frameWidth = 0, frameHeight = 0;
    // The part of the shown picture the conversion's finished frame covers (FinishedFrame), in
    // pixels of the whole seen picture of size seen (the frame and the margins the preview adds
    // around it); empty: all of the frame.
    QRectF area;
    QSize seen;
};
// The overlay values of the dialog's working copy; the picture is the one browsed.
PreviewOverlays OverlaysFromEdits(const OptionEdits& e, int frameWidth, int frameHeight);

// The video hook body: negate, picture, text, on a picture of any size showing a frame of
// frameWidth x frameHeight (positions, sizes and the font scale with it); the overlays are drawn
// by the conversion's routine into the area, where the conversion draws them.
void DrawPreviewPicture(QImage& picture, const PreviewOverlays& o, int64_t pts);

class PreviewHooks {
public:
    PreviewHooks();
    ~PreviewHooks();

    // UI thread.
    void setOverlays(const PreviewOverlays& o);
    // The subtitles drawn last, upright, on the shown picture (PreviewSubtitles::setDocument:
    // returns what to open instead of a DVD title's text, or empty).
    QString setSubtitleDocument(const QString& path, double framesPerSecond = 0);
    void setAudioChannels(uint8_t mode) { audioChannels_ = mode; }
    void setCropping(bool on) { cropping_ = on; }
    bool cropping() const { return cropping_; }

    // Which hooks the player needs on.
    bool videoHookWanted() const;
    bool frameHookWanted() const { return cropping_; }
    bool audioHookWanted() const { return audioChannels_ > 0; }

    // The crop rectangle and where the picture is shown (display pixels), the source's crop
    // amounts, its size and how the preview turns it.
    std::mutex& cropLock() { return cropLock_; }
    EdgeRect cropDisplay;    // guarded by cropLock()
    EdgeRect videoR;         // guarded by cropLock()
    CropAmounts crop;        // guarded by cropLock()
    PictureTurn turn;        // guarded by cropLock()
    int sourceWidth = 0, sourceHeight = 0;   // guarded by cropLock()
    // The black the preview adds around the source so that the output's bars show (source
    // pixels): the rectangle lies on the source with these around it.
    CropAmounts margins;                     // guarded by cropLock()

    // Player threads.
    void videoHook(QImage& picture, int64_t pts);
    void frameHook(AVFrame* frame);
    void audioHook(int16_t* samples, int frames, int channels);

private:
    std::unique_ptr<PreviewSubtitles> subtitles_;
    mutable std::mutex overlaysLock_;
    std::shared_ptr<const PreviewOverlays> overlays_;   // guarded by overlaysLock_
    std::mutex cropLock_;
    std::atomic<bool> cropping_{false};
    std::atomic<uint8_t> audioChannels_{0};
};

}  // namespace converter::editing
