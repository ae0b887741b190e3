/*
 * Builds the script's clip filters as lazy wrappers over the pull model. Each factory at the end
 * checks its arguments and returns the input unchanged when the operation would do nothing;
 * otherwise it wraps the input in a private Clip subclass. Most of these derive from FilterClip,
 * which copies the child's picture and sound description and passes frame and sample requests
 * through, so each subclass changes only the description fields and calls it alters. SpliceClip,
 * BlankClip and DubClip hold their sources themselves. ResizeClip, ColourClip and ResampleClip
 * keep swscale or swresample state from one call to the next.
 */
#include "platform/avs/ClipFilters.h"

#include "platform/avs/ScriptError.h"
#include "platform/media/conversion/FileTags.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace avs {

namespace {

// Base for one-input filters: the child's description is copied once here, and a subclass edits
// vi_ and ai_ in its own constructor after this one has run.
class FilterClip : public Clip {
public:
    explicit FilterClip(ClipPtr child) : child_(std::move(child))
    {
        vi_ = child_->video();
        ai_ = child_->audio();
    }
    media::FramePtr frame(int64_t n) override { return child_->frame(n); }
    void samples(int64_t start, int64_t count, AudioBlock& out) override { child_->samples(start, count, out); }

protected:
    ClipPtr child_;
};

// Throws with the script function's name in front, so the message names the call that failed.
void needPicture(const Clip& c, const char* fn)
{
    if (!c.video().present())
        throw ScriptError(std::string(fn) + ": the clip has no picture");
}

void needSound(const Clip& c, const char* fn)
{
    if (!c.audio().present())
        throw ScriptError(std::string(fn) + ": the clip has no sound");
}

// Copies a w x h rectangle between YV12 frames; chroma follows at half resolution.
void blit(const AVFrame* s, int sx, int sy, AVFrame* d, int dx, int dy, int w, int h)
{
    // Luma rows are copied without any clipping, so the w x h rectangle must lie inside both
    // frames at the given offsets.
    for (int y = 0; y < h; ++y)
        std::memcpy(d->data[0] + (dy + y) * d->linesize[0] + dx, s->data[0] + (sy + y) * s->linesize[0] + sx, w);
    const int scw = (s->width + 1) / 2, sch = (s->height + 1) / 2;
    const int dcw = (d->width + 1) / 2, dch = (d->height + 1) / 2;
    // Chroma offsets are halved rounding down and the size halved rounding up, then limited to
    // what is left of each chroma plane. For example, sx 3 with w 5 in a 7-wide source gives csx
    // 1, (5+1)/2 = 3 and scw - csx = 3, so 3 chroma columns are copied.
    const int csx = sx / 2, csy = sy / 2, cdx = dx / 2, cdy = dy / 2;
    const int cw = std::min({(w + 1) / 2, scw - csx, dcw - cdx});
    const int ch = std::min({(h + 1) / 2, sch - csy, dch - cdy});
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < ch; ++y)
            std::memcpy(d->data[p] + (cdy + y) * d->linesize[p] + cdx, s->data[p] + (csy + y) * s->linesize[p] + csx,
                        std::max(cw, 0));
}

class CropClip final : public FilterClip {
public:
    // Only the size changes; frame rate, length and sound pass through from the child.
    CropClip(ClipPtr c, int l, int t, int w, int h) : FilterClip(std::move(c)), l_(l), t_(t)
    {
        vi_.width = w;
        vi_.height = h;
    }
    media::FramePtr frame(int64_t n) override
    {
        media::FramePtr src = child_->frame(n);
        media::FramePtr out = newPicture(vi_.width, vi_.height);
        // Reads the area starting at (l_, t_); cropClip has already checked that it fits inside
        // the source.
        blit(src.get(), l_, t_, out.get(), 0, 0, vi_.width, vi_.height);
        out->sample_aspect_ratio = src->sample_aspect_ratio;
        return out;
    }

private:
    int l_, t_;
};

class BorderClip final : public FilterClip {
public:
    BorderClip(ClipPtr c, int l, int t, int r, int b, uint32_t rgb) : FilterClip(std::move(c)), l_(l), t_(t)
    {
        // The picture grows by the borders on each side, while the number of frames and the sound
        // stay the child's.
        vi_.width += l + r;
        vi_.height += t + b;
        // The 0xRRGGBB colour is converted once to limited-range BT.601 YUV. White gives Y = 16 +
        // 219.859 * 255 / 256 = 235 and U = V = 128.
        const double R = (rgb >> 16) & 255, G = (rgb >> 8) & 255, B = rgb & 255;
        yuv_[0] = static_cast<uint8_t>(std::lround(16 + (65.738 * R + 129.057 * G + 25.064 * B) / 256));
        yuv_[1] = static_cast<uint8_t>(std::lround(128 + (-37.945 * R - 74.494 * G + 112.439 * B) / 256));
        yuv_[2] = static_cast<uint8_t>(std::lround(128 + (112.439 * R - 94.154 * G - 18.285 * B) / 256));
    }
    media::FramePtr frame(int64_t n) override
    {
        media::FramePtr src = child_->frame(n);
        media::FramePtr out = newPicture(vi_.width, vi_.height);
        // The whole frame is painted in the border colour first, and the source is then copied
        // over it at (l_, t_).
        for (int p = 0; p < 3; ++p) {
            const int w = p ? (vi_.width + 1) / 2 : vi_.width, h = p ? (vi_.height + 1) / 2 : vi_.height;
            for (int y = 0; y < h; ++y)
                std::memset(out->data[p] + y * out->linesize[p], yuv_[p], w);
        }
        // With an odd left or top border, the source's chroma lands at the halved offset rounded
        // down.
        blit(src.get(), 0, 0, out.get(), l_, t_, src->width, src->height);
        return out;
    }

private:
    int l_, t_;
    uint8_t yuv_[3];
};

class ResizeClip final : public FilterClip {
public:
    ResizeClip(ClipPtr c, int w, int h) : FilterClip(std::move(c))
    {
        vi_.width = w;
        vi_.height = h;
    }
    ~ResizeClip() override { sws_freeContext(sws_); }
    media::FramePtr frame(int64_t n) override
    {
        media::FramePtr src = child_->frame(n);
        // sws_getCachedContext keeps the existing context while the sizes and formats stay the
        // same, so one context serves every frame until the destructor frees it.
        sws_ = sws_getCachedContext(sws_, src->width, src->height, AV_PIX_FMT_YUV420P, vi_.width, vi_.height,
                                    AV_PIX_FMT_YUV420P, SWS_LANCZOS | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (!sws_)
            throw ScriptError("LanczosResize: cannot scale to " + std::to_string(vi_.width) + "x" + std::to_string(vi_.height));
        media::FramePtr out = newPicture(vi_.width, vi_.height);
        sws_scale(sws_, src->data, src->linesize, 0, src->height, out->data, out->linesize);
        return out;
    }

private:
    SwsContext* sws_ = nullptr;
};

class RatioClip final : public FilterClip {
public:
    // Changes only the described sample aspect ratio; the pixels are untouched.
    RatioClip(ClipPtr c, AVRational sar) : FilterClip(std::move(c)) { vi_.sar = sar; }
};

// Sample position of a frame boundary.
int64_t sampleAt(const VideoInfo& v, const AudioInfo& a, int64_t frame)
{
    // Frame index to sample index, rounded to nearest. Frame 1 at 30000/1001 fps and 48000 Hz is
    // 1001 * 48000 / 30000 = 1601.6, which becomes 1602.
    return av_rescale_q_rnd(frame, av_inv_q(v.fps), AVRational{1, a.rate},
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

class TrimClip final : public FilterClip {
public:
    TrimClip(ClipPtr c, int64_t first, int64_t count) : FilterClip(std::move(c)), first_(first)
    {
        // The chapters are cut using the kept stretch's start time and the time its count of
        // frames lasts.
        vi_.frames = count;
        vi_.chapters = media::cutChapters(vi_.chapters, vi_.frameTimeUs(first), vi_.frameTimeUs(count), 0);
        if (ai_.present()) {
            // Sound is cut at the sample positions of the frame boundaries. Frames 10 to 19 at 25
            // fps and 48000 Hz start at sample 19200 and hold 19200 samples.
            firstSample_ = sampleAt(vi_, ai_, first);
            ai_.samples = std::max<int64_t>(sampleAt(vi_, ai_, first + count) - firstSample_, 0);
        }
    }
    media::FramePtr frame(int64_t n) override
    {
        // Frame numbers outside the trim are clamped to its first or last frame, never reaching
        // beyond them into the source.
        return child_->frame(first_ + std::clamp<int64_t>(n, 0, vi_.frames - 1));
    }
    void samples(int64_t start, int64_t count, AudioBlock& out) override
    {
        // Nothing past the cut end: the source's later sound must not leak in.
        const int64_t end = std::min(start + count, ai_.samples);
        // A request lying wholly before sample 0 or wholly past the cut end gets silence without
        // reading the child.
        if (start >= end || start + count <= 0) {
            out.reset(ai_.channels, count);
            return;
        }
        // A negative start reads the child before firstSample_; those leading samples are zeroed
        // below.
        child_->samples(firstSample_ + start, count, out);
        for (int c = 0; c < out.channels; ++c) {
            float* p = out.plane(c);
            // Zeroes the tail past the cut end. For example, start 900 and count 200 with 1000
            // samples zeroes indices 100 to 199.
            for (int64_t i = std::max<int64_t>(end - start, 0); i < count; ++i)
                p[i] = 0.0f;
            // Zeroes the head before sample 0. For example, start -100 and count 300 zeroes
            // indices 0 to 99.
            for (int64_t i = 0; i < std::min<int64_t>(-start, count); ++i)
                p[i] = 0.0f;
        }
    }

private:
    int64_t first_;
    int64_t firstSample_ = 0;
};

// Pictures whose values are read in one matrix and range, converted to be read in another's.
class ColourClip final : public FilterClip {
public:
    // from_ is read after FilterClip has copied the child's description, so it holds the child's
    // colours. Only matrix and range are replaced; other colour facts carry over.
    ColourClip(ClipPtr c, const media::ColourFacts& to) : FilterClip(std::move(c)), from_(vi_.colour)
    {
        vi_.colour.matrix = to.matrix;
        vi_.colour.range = to.range;
    }
    ~ColourClip() override { sws_freeContext(sws_); }
    media::FramePtr frame(int64_t n) override
    {
        media::FramePtr src = child_->frame(n);
        sws_ = sws_getCachedContext(sws_, src->width, src->height, AV_PIX_FMT_YUV420P, src->width, src->height,
                                    AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        // Size stays the same, so the context only converts values between the two matrices and
        // ranges. Brightness 0 and contrast and saturation 1 << 16 (1.0 in 16.16) leave the
        // picture otherwise as it is.
        if (!sws_ || sws_setColorspaceDetails(sws_, sws_getCoefficients(from_.matrix), from_.range == AVCOL_RANGE_JPEG,
                                              sws_getCoefficients(vi_.colour.matrix),
                                              vi_.colour.range == AVCOL_RANGE_JPEG, 0, 1 << 16, 1 << 16) < 0)
            throw ScriptError("Splice: cannot convert the colours of a part");
        media::FramePtr out = newPicture(src->width, src->height);
        sws_scale(sws_, src->data, src->linesize, 0, src->height, out->data, out->linesize);
        out->sample_aspect_ratio = src->sample_aspect_ratio;
        return out;
    }

private:
    media::ColourFacts from_;
    SwsContext* sws_ = nullptr;
};

// Whether pictures read as from must be converted to be read as to: both known, and their
// matrix or range differs.
bool otherColours(const media::ColourFacts& from, const media::ColourFacts& to)
{
    // An unspecified matrix or range, or the RGB matrix, counts as unknown, and unknown colours
    // are never converted.
    auto known = [](const media::ColourFacts& c) {
        return c.matrix != AVCOL_SPC_UNSPECIFIED && c.matrix != AVCOL_SPC_RGB && c.range != AVCOL_RANGE_UNSPECIFIED;
    };
    return known(from) && known(to) && (from.matrix != to.matrix || from.range != to.range);
}

// A clip whose last picture stays on until its sound ends.
class HoldClip final : public FilterClip {
public:
    HoldClip(ClipPtr c, int64_t frames) : FilterClip(std::move(c)) { vi_.frames = frames; }
    // Frames past the child's last one repeat that last picture; the sound passes through
    // unchanged.
    media::FramePtr frame(int64_t n) override { return child_->frame(std::min(n, child_->video().frames - 1)); }
};

// The frames a clip's sound lasts, when it outlasts the pictures by more than a frame; else
// its frame count.
int64_t framesWithSound(const Clip& c)
{
    const VideoInfo& v = c.video();
    const AudioInfo& a = c.audio();
    if (!v.present() || !a.present())
        return v.frames;
    // Sound length in frames, rounded up. 100000 samples at 48000 Hz and 25 fps is 52.08, so 53
    // frames; with 50 picture frames 53 > 51 and 53 is returned, whereas 51 frames of sound would
    // leave the answer at 50.
    const int64_t sound = av_rescale_q_rnd(a.samples, AVRational{1, a.rate}, av_inv_q(v.fps), AV_ROUND_UP);
    return sound > v.frames + 1 ? sound : v.frames;
}

class SpliceClip final : public Clip {
public:
    SpliceClip(ClipPtr a, ClipPtr b) : a_(std::move(a)), b_(std::move(b))
    {
        // The first clip lasts as long as its sound: its last picture stays on to its end.
        if (const int64_t frames = framesWithSound(*a_); frames != a_->video().frames)
            a_ = std::make_shared<HoldClip>(a_, frames);
        // The joined clip is read in its first part's colours: a later part of others is
        // converted into them, so it looks as it does alone.
        if (a_->video().present() && b_->video().present() && otherColours(b_->video().colour, a_->video().colour))
            b_ = std::make_shared<ColourClip>(b_, a_->video().colour);
        // Copied after a_ may have been wrapped, so the joined clip takes the held length and the
        // first part's colours, tags and chapters.
        vi_ = a_->video();
        ai_ = a_->audio();
        const VideoInfo& va = a_->video();
        const VideoInfo& vb = b_->video();
        // The checks run on the possibly wrapped parts, so a part converted to the first part's
        // colours is compared as converted.
        if (va.present() != vb.present())
            throw ScriptError("Splice: one clip has a picture and the other has none");
        if (va.present()) {
            if (va.width != vb.width || va.height != vb.height)
                throw ScriptError("Splice: the picture sizes differ (" + std::to_string(va.width) + "x" +
                                  std::to_string(va.height) + " and " + std::to_string(vb.width) + "x" +
                                  std::to_string(vb.height) + ")");
            if (av_cmp_q(va.fps, vb.fps) != 0)
                throw ScriptError("Splice: the frame rates differ");
            // The second part's frames follow the first part's, counting any frames the hold
            // added.
            vi_.frames = va.frames + vb.frames;
            // The second clip's chapters come where it begins.
            for (const media::ChapterFacts& c :
                 media::cutChapters(vb.chapters, 0, AV_NOPTS_VALUE, va.frameTimeUs(va.frames)))
                vi_.chapters.push_back(c);
        }
        const AudioInfo& aa = a_->audio();
        const AudioInfo& ab = b_->audio();
        if (aa.present() != ab.present())
            throw ScriptError("Splice: one clip has sound and the other has none");
        if (aa.present()) {
            if (aa.rate != ab.rate || aa.channels != ab.channels)
                throw ScriptError("Splice: the sound formats differ (" + std::to_string(aa.rate) + " Hz " +
                                  std::to_string(aa.channels) + " ch and " + std::to_string(ab.rate) + " Hz " +
                                  std::to_string(ab.channels) + " ch)");
            // The second part's sound starts at the sample of the first part's last frame
            // boundary, not where its sound ends, so sound stays in step with the pictures. With
            // no picture, it starts where the first sound ends.
            splitSample_ = va.present() ? sampleAt(va, aa, va.frames) : aa.samples;
            ai_.samples = splitSample_ + ab.samples;
        }
    }
    media::FramePtr frame(int64_t n) override
    {
        const int64_t fa = a_->video().frames;
        return n < fa ? a_->frame(n) : b_->frame(n - fa);
    }
    void samples(int64_t start, int64_t count, AudioBlock& out) override
    {
        // Reset fills with zeros, so any samples neither part supplies stay silent.
        out.reset(ai_.channels, count);
        const int64_t split = splitSample_;
        if (start < split) {
            // The first clip's sound ends where its picture ends.
            const int64_t n = std::min(count, split - start);
            AudioBlock part;
            // First-part sound past splitSample_ is never asked for; it is dropped when it
            // outlasts the pictures by up to a frame.
            a_->samples(start, n, part);
            // Samples of the first part past its own sound length are written as zeros.
            const int64_t realEnd = a_->audio().samples;
            for (int c = 0; c < ai_.channels; ++c)
                for (int64_t i = 0; i < n; ++i)
                    out.plane(c)[i] = start + i < realEnd ? part.plane(c)[i] : 0.0f;
        }
        if (start + count > split) {
            // The second part is read from its own sample 0 at splitSample_, and its samples are
            // copied in at their offset within the request.
            const int64_t from = std::max(start, split);
            AudioBlock part;
            b_->samples(from - split, start + count - from, part);
            for (int c = 0; c < ai_.channels; ++c)
                std::memcpy(out.plane(c) + (from - start), part.plane(c), sizeof(float) * static_cast<size_t>(part.count));
        }
    }

private:
    ClipPtr a_, b_;
    int64_t splitSample_ = 0;
};

class FpsClip final : public FilterClip {
public:
    FpsClip(ClipPtr c, AVRational fps) : FilterClip(std::move(c)), old_(vi_.fps)
    {
        vi_.fps = fps;
        // Keeps the duration and at least one frame: 250 frames at 25 fps become 250 * (1/25) /
        // (1/30) = 300 frames at 30 fps. Sound is left untouched.
        vi_.frames = std::max<int64_t>(av_rescale_q(child_->video().frames, av_inv_q(old_), av_inv_q(fps)), 1);
    }
    media::FramePtr frame(int64_t n) override
    {
        // The source frame shown at the new frame's start time.
        const int64_t src = av_rescale_q_rnd(n, av_inv_q(vi_.fps), av_inv_q(old_), AV_ROUND_DOWN);
        return child_->frame(std::min(src, child_->video().frames - 1));
    }

private:
    AVRational old_;
};

class BlankClip final : public Clip {
public:
    BlankClip(const VideoInfo& v, int rate, int channels)
    {
        vi_ = v;
        vi_.tags.clear();  // black is no part of the film
        vi_.chapters.clear();
        ai_.rate = rate;
        ai_.channels = channels;
        // Silence lasts as long as the picture: 250 frames at 25 fps and 48000 Hz give 480000
        // samples. With no picture there are no samples.
        ai_.samples = v.present() ? av_rescale_q(v.frames, av_inv_q(v.fps), AVRational{1, rate}) : 0;
    }
    media::FramePtr frame(int64_t) override
    {
        media::FramePtr f = newPicture(vi_.width, vi_.height);
        fillBlack(f.get());
        return f;
    }
    // Every range is silence, and every frame is a new black picture whatever the index.
    void samples(int64_t, int64_t count, AudioBlock& out) override { out.reset(ai_.channels, count); }
};

class DubClip final : public Clip {
public:
    DubClip(ClipPtr v, ClipPtr a) : v_(std::move(v)), a_(std::move(a))
    {
        // The picture description and frames come from v_, the sound description and samples from
        // a_; each keeps its own length.
        vi_ = v_->video();
        ai_ = a_->audio();
    }
    media::FramePtr frame(int64_t n) override { return v_->frame(n); }
    void samples(int64_t start, int64_t count, AudioBlock& out) override { a_->samples(start, count, out); }

private:
    ClipPtr v_, a_;
};

class ChannelClip final : public FilterClip {
public:
    // map_ holds zero-based source channel indices checked by getChannels. Output channel c copies
    // source channel map_[c], so an index may repeat.
    ChannelClip(ClipPtr c, std::vector<int> channels) : FilterClip(std::move(c)), map_(std::move(channels))
    {
        ai_.channels = static_cast<int>(map_.size());
    }
    void samples(int64_t start, int64_t count, AudioBlock& out) override
    {
        AudioBlock in;
        child_->samples(start, count, in);
        out.reset(ai_.channels, count);
        for (int c = 0; c < ai_.channels; ++c)
            std::memcpy(out.plane(c), in.plane(map_[static_cast<size_t>(c)]), sizeof(float) * static_cast<size_t>(count));
    }

private:
    std::vector<int> map_;
};

class MixClip final : public FilterClip {
public:
    MixClip(ClipPtr a, ClipPtr b, double fa, double fb) : FilterClip(std::move(a)), b_(std::move(b)), fa_(fa), fb_(fb)
    {
        // The mix lasts as long as the longer input; past the shorter one's end its samples come
        // back as zeros, as the Clip contract says.
        ai_.samples = std::max(ai_.samples, b_->audio().samples);
    }
    void samples(int64_t start, int64_t count, AudioBlock& out) override
    {
        AudioBlock x;
        // The first clip's samples are read straight into out and then weighted in place: out = a
        // * fa + b * fb.
        child_->samples(start, count, out);
        b_->samples(start, count, x);
        for (int c = 0; c < out.channels; ++c) {
            float* o = out.plane(c);
            const float* y = x.plane(c);
            for (int64_t i = 0; i < count; ++i)
                o[i] = static_cast<float>(o[i] * fa_ + y[i] * fb_);
        }
    }

private:
    ClipPtr b_;
    double fa_, fb_;
};

class MergeClip final : public FilterClip {
public:
    // Picture, rate and sound tags come from the first clip, so the list must not be empty.
    explicit MergeClip(std::vector<ClipPtr> clips) : FilterClip(clips.front()), clips_(std::move(clips))
    {
        ai_.channels = 0;
        for (const auto& c : clips_) {
            ai_.channels += c->audio().channels;
            ai_.samples = std::max(ai_.samples, c->audio().samples);
        }
    }
    void samples(int64_t start, int64_t count, AudioBlock& out) override
    {
        out.reset(ai_.channels, count);
        // Channels are laid out in clip order: a stereo clip followed by a mono one gives output
        // channels 0 and 1 from the first and 2 from the second.
        int at = 0;
        for (const auto& c : clips_) {
            AudioBlock in;
            c->samples(start, count, in);
            for (int k = 0; k < in.channels; ++k)
                std::memcpy(out.plane(at++), in.plane(k), sizeof(float) * static_cast<size_t>(count));
        }
    }

private:
    std::vector<ClipPtr> clips_;
};

class AmplifyClip final : public FilterClip {
public:
    AmplifyClip(ClipPtr c, std::vector<double> f) : FilterClip(std::move(c)), f_(std::move(f)) {}
    void samples(int64_t start, int64_t count, AudioBlock& out) override
    {
        child_->samples(start, count, out);
        for (int c = 0; c < out.channels; ++c) {
            // Channels beyond the factor list reuse its last factor. Factors {0.5, 2} on 6
            // channels give 0.5 to channel 0 and 2 to channels 1 to 5.
            const double f = f_[std::min<size_t>(static_cast<size_t>(c), f_.size() - 1)];
            float* p = out.plane(c);
            for (int64_t i = 0; i < count; ++i)
                p[i] = static_cast<float>(p[i] * f);
        }
    }

private:
    std::vector<double> f_;
};

// Sample-rate conversion read forward; a jump starts a new converter at the matching input.
class ResampleClip final : public FilterClip {
public:
    ResampleClip(ClipPtr c, int rate) : FilterClip(std::move(c)), inRate_(ai_.rate)
    {
        ai_.rate = rate;
        // Length scales with the rate, rounded to nearest: 44100 samples at 44100 Hz become 48000
        // at 48000 Hz.
        ai_.samples = av_rescale(child_->audio().samples, rate, inRate_);
        pending_.resize(static_cast<size_t>(ai_.channels));
    }
    ~ResampleClip() override { swr_free(&swr_); }

    void samples(int64_t start, int64_t count, AudioBlock& out) override
    {
        out.reset(ai_.channels, count);
        // A new converter starts when none is open, when the request begins before the buffered
        // output (output is only produced forward), or when it begins more than one second of
        // output (ai_.rate samples) past the buffer.
        if (!swr_ || start < pendingStart_ || start > pendingEnd() + ai_.rate)
            reset(start);
        // Input is fed until the buffer covers the request or the converter has been drained at
        // the end of the input.
        while (pendingEnd() < start + count && !flushed_)
            feed();
        for (int c = 0; c < ai_.channels; ++c) {
            const auto& p = pending_[static_cast<size_t>(c)];
            // Only the overlap of request and buffer is copied; anything outside it stays zero
            // from the reset above.
            for (int64_t i = std::max(start, pendingStart_); i < std::min(start + count, pendingEnd()); ++i)
                out.plane(c)[i - start] = p[static_cast<size_t>(i - pendingStart_)];
        }
        // Buffered samples before start are dropped, and those from start on are kept, so a
        // repeated or following request is served without feeding again.
        const int64_t drop = std::clamp<int64_t>(start - pendingStart_, 0, pendingEnd() - pendingStart_);
        for (auto& p : pending_)
            p.erase(p.begin(), p.begin() + drop);
        pendingStart_ += drop;
    }

private:
    int64_t pendingEnd() const { return pendingStart_ + static_cast<int64_t>(pending_.empty() ? 0 : pending_[0].size()); }

    void reset(int64_t start)
    {
        swr_free(&swr_);
        AVChannelLayout layout{};
        // Both sides use the default layout for the same channel count, so only the rate changes.
        av_channel_layout_default(&layout, ai_.channels);
        int r = swr_alloc_set_opts2(&swr_, &layout, AV_SAMPLE_FMT_FLTP, ai_.rate, &layout, AV_SAMPLE_FMT_FLTP, inRate_,
                                    0, nullptr);
        av_channel_layout_uninit(&layout);
        if (r < 0 || swr_init(swr_) < 0)
            throw ScriptError("ResampleAudio: cannot convert " + std::to_string(inRate_) + " Hz to " +
                              std::to_string(ai_.rate) + " Hz");
        // The input position is the request start mapped back to the input rate. The buffer starts
        // at that position mapped forward again: 1000 at 44100 to 48000 gives input 919 (918.75
        // rounded) and buffer start 1000 (1000.27 rounded).
        inPos_ = av_rescale(start, inRate_, ai_.rate);
        pendingStart_ = av_rescale(inPos_, ai_.rate, inRate_);
        for (auto& p : pending_)
            p.clear();
        flushed_ = false;
    }

    void feed()
    {
        constexpr int kChunk = 4096;
        const int64_t inTotal = child_->audio().samples;
        AudioBlock in;
        int n = 0;
        // Reads at most 4096 input samples per call; once the input is used up, n stays 0.
        if (inPos_ < inTotal) {
            n = static_cast<int>(std::min<int64_t>(kChunk, inTotal - inPos_));
            child_->samples(inPos_, n, in);
            inPos_ += n;
        }
        std::vector<const uint8_t*> src;
        for (int c = 0; c < in.channels; ++c)
            src.push_back(reinterpret_cast<const uint8_t*>(in.plane(c)));
        // swr_get_out_samples bounds the output for n more input samples, and 16 is added as
        // slack.
        const int cap = swr_get_out_samples(swr_, n) + 16;
        std::vector<std::vector<float>> dst(static_cast<size_t>(ai_.channels), std::vector<float>(static_cast<size_t>(cap)));
        std::vector<uint8_t*> dp;
        for (auto& d : dst)
            dp.push_back(reinterpret_cast<uint8_t*>(d.data()));
        // With n 0, the null input drains what the converter still holds; that call then sets
        // flushed_.
        const int got = swr_convert(swr_, dp.data(), cap, n ? src.data() : nullptr, n);
        if (got < 0)
            throw ScriptError("ResampleAudio: conversion failed");
        for (int c = 0; c < ai_.channels; ++c)
            pending_[static_cast<size_t>(c)].insert(pending_[static_cast<size_t>(c)].end(), dst[static_cast<size_t>(c)].begin(),
                                                    dst[static_cast<size_t>(c)].begin() + got);
        if (n == 0)
            flushed_ = true;
    }

    int inRate_;
    SwrContext* swr_ = nullptr;
    // inPos_ is the next input sample to read, and pendingStart_ is the output index of pending_'s
    // first sample.
    int64_t inPos_ = 0;
    int64_t pendingStart_ = 0;
    std::vector<std::vector<float>> pending_;
    bool flushed_ = false;
};

}  // namespace

ClipPtr cropClip(ClipPtr c, int left, int top, int width, int height)
{
    needPicture(*c, "Crop");
    const VideoInfo& v = c->video();
    // As in the script language: a width or height of 0 or less counts from the far edge.
    if (width <= 0)
        width = v.width - left + width;
    if (height <= 0)
        height = v.height - top + height;
    // For example, left 8 with width -8 on a 720-wide picture gives width 704; the resulting area
    // must then lie wholly inside the picture.
    if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > v.width || top + height > v.height)
        throw ScriptError("Crop: the area " + std::to_string(left) + "," + std::to_string(top) + " " +
                          std::to_string(width) + "x" + std::to_string(height) + " is outside the " +
                          std::to_string(v.width) + "x" + std::to_string(v.height) + " picture");
    // An area covering the whole picture returns the same clip, with no wrapper.
    if (left == 0 && top == 0 && width == v.width && height == v.height)
        return c;
    return std::make_shared<CropClip>(std::move(c), left, top, width, height);
}

ClipPtr addBorders(ClipPtr c, int left, int top, int right, int bottom, uint32_t rgb)
{
    needPicture(*c, "AddBorders");
    // Zero borders are allowed and still produce a wrapper that copies every frame.
    if (left < 0 || top < 0 || right < 0 || bottom < 0)
        throw ScriptError("AddBorders: the border sizes must not be negative");
    return std::make_shared<BorderClip>(std::move(c), left, top, right, bottom, rgb);
}

ClipPtr lanczosResize(ClipPtr c, int width, int height)
{
    needPicture(*c, "LanczosResize");
    // Each side is limited to 1 to 16384 pixels; the source's own size returns the clip unchanged.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        throw ScriptError("LanczosResize: the size " + std::to_string(width) + "x" + std::to_string(height) +
                          " is not usable");
    if (width == c->video().width && height == c->video().height)
        return c;
    return std::make_shared<ResizeClip>(std::move(c), width, height);
}

ClipPtr displayRatio(ClipPtr c, double ratio)
{
    needPicture(*c, "DisplayRatio");
    if (!(ratio > 0) || !std::isfinite(ratio))
        throw ScriptError("DisplayRatio: the ratio must be a positive number");
    const VideoInfo& v = c->video();
    // SAR = display ratio * height / width, reduced to a fraction with terms up to 100000. 16/9 on
    // 720x576 gives 16 * 576 / (9 * 720) = 64/45.
    AVRational sar = av_d2q(ratio * v.height / v.width, 100000);
    return std::make_shared<RatioClip>(std::move(c), sar);
}

ClipPtr blankClip(const VideoInfo& like, int rate, int channels)
{
    // The rate and channel count are checked here; the picture comes from like as given, and with
    // no picture the silence has no samples.
    if (rate <= 0 || rate > 768000)
        throw ScriptError("BlankClip: the sample rate " + std::to_string(rate) + " is not usable");
    if (channels < 1 || channels > 64)
        throw ScriptError("BlankClip: " + std::to_string(channels) + " channels are not usable");
    return std::make_shared<BlankClip>(like, rate, channels);
}

ClipPtr trimClip(ClipPtr c, int64_t first, int64_t count)
{
    needPicture(*c, "Trim");
    const int64_t frames = c->video().frames;
    // first and count are clamped into the clip, so a range running past the end is shortened and
    // only an empty result throws. First 90 with count 50 on 100 frames keeps 10 frames.
    first = std::clamp<int64_t>(first, 0, frames);
    count = std::clamp<int64_t>(count, 0, frames - first);
    if (count <= 0)
        throw ScriptError("Trim: the range holds no frame of the " + std::to_string(frames) + "-frame clip");
    return std::make_shared<TrimClip>(std::move(c), first, count);
}

// Every check, and any hold or colour wrapper, happens in SpliceClip's constructor.
ClipPtr spliceClips(ClipPtr a, ClipPtr b) { return std::make_shared<SpliceClip>(std::move(a), std::move(b)); }

ClipPtr changeFps(ClipPtr c, AVRational fps)
{
    needPicture(*c, "ChangeFPS");
    // A rate equal to the clip's own returns the clip unchanged.
    if (fps.num <= 0 || fps.den <= 0)
        throw ScriptError("ChangeFPS: the frame rate must be positive");
    if (av_cmp_q(fps, c->video().fps) == 0)
        return c;
    return std::make_shared<FpsClip>(std::move(c), fps);
}

ClipPtr audioDub(ClipPtr video, ClipPtr audio)
{
    // Only the sound side is checked; the picture clip may itself have no picture.
    needSound(*audio, "AudioDub");
    return std::make_shared<DubClip>(std::move(video), std::move(audio));
}

ClipPtr getChannels(ClipPtr c, const std::vector<int>& channels)
{
    needSound(*c, "GetChannel");
    // Channels are zero-based here, and the message shows them one-based.
    for (int ch : channels)
        if (ch < 0 || ch >= c->audio().channels)
            throw ScriptError("GetChannel: channel " + std::to_string(ch + 1) + " does not exist in " +
                              std::to_string(c->audio().channels) + "-channel sound");
    return std::make_shared<ChannelClip>(std::move(c), channels);
}

ClipPtr mixAudio(ClipPtr a, ClipPtr b, double factorA, double factorB)
{
    needSound(*a, "MixAudio");
    needSound(*b, "MixAudio");
    if (a->audio().channels != b->audio().channels || a->audio().rate != b->audio().rate)
        throw ScriptError("MixAudio: both clips need the same number of channels and sample rate");
    return std::make_shared<MixClip>(std::move(a), std::move(b), factorA, factorB);
}

ClipPtr mergeChannels(const std::vector<ClipPtr>& clips)
{
    for (const auto& c : clips) {
        needSound(*c, "MergeChannels");
        // Rates are compared with the first clip's; channel counts may differ.
        if (c->audio().rate != clips.front()->audio().rate)
            throw ScriptError("MergeChannels: the sample rates differ");
    }
    return std::make_shared<MergeClip>(clips);
}

ClipPtr amplify(ClipPtr c, const std::vector<double>& factors)
{
    needSound(*c, "Amplify");
    return std::make_shared<AmplifyClip>(std::move(c), factors);
}

ClipPtr resampleAudio(ClipPtr c, int rate)
{
    needSound(*c, "ResampleAudio");
    if (rate <= 0 || rate > 768000)
        throw ScriptError("ResampleAudio: the sample rate " + std::to_string(rate) + " is not usable");
    // The same rate returns the clip unchanged, without a converter.
    if (rate == c->audio().rate)
        return c;
    return std::make_shared<ResampleClip>(std::move(c), rate);
}

}  // namespace avs
