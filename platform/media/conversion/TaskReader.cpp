/*
 * Hands a task run its inputs' decoded frames and subtitle packets, one at a time. read uses
 * readJoined when join_ is set, which plays the parts one after another with each part's stamps
 * shifted to start where the earlier ones ended. Otherwise it uses readMerged, which keeps one
 * pending item for each part and gives out the earliest. read then takes the start (startUs_) off
 * every stamp and drops frames that lie before it.
 */
#include "platform/media/conversion/TaskReader.h"

#include <algorithm>

namespace media {

namespace {

// Where a decoded frame or a subtitle packet lies on the time line.
int64_t stampOf(const MediaFrame& f)
{
    // Frames are placed by their pts and subtitle packets by theirs; an item with neither counts
    // as 0.
    return f.frame ? f.frame->pts : f.packet ? f.packet->pts : 0;
}

}  // namespace

const TaskReader::Part* TaskReader::partOf(int input) const
{
    // When joining, the input number is used directly as the index into parts_.
    if (join_)
        return input >= 0 && size_t(input) < parts_.size() ? &parts_[size_t(input)].part : nullptr;
    for (const Reading& r : parts_)
        if (r.part.input == input)
            return &r.part;
    return nullptr;
}

std::string TaskReader::error() const
{
    for (const Reading& r : parts_)
        if (std::string why = r.part.source->error(); !why.empty())
            return why;
    return {};
}

int TaskReader::readJoined(MediaFrame& out, int& input)
{
    while (joinPos_ < parts_.size()) {
        const Part& p = parts_[joinPos_].part;
        fileIndex_ = p.input;
        input = p.input;
        int r = p.source->read(out);
        if (r == AVERROR_EOF) {
            // The next part starts at the latest end seen so far. Example: a last picture at
            // 9,960,000 µs with pictureUs_ 40,000 gives joinEnd_ 10,000,000, so the next part's 0
            // plays at 10 s.
            joinOffset_ = std::max(joinOffset_, joinEnd_);
            ++joinPos_;
            continue;
        }
        if (r < 0)
            return r;
        out.frame->pts += joinOffset_;
        // A sound frame's length comes from its samples (1024 at 48,000 Hz gives 21,333 µs); any
        // other frame counts as one picture of pictureUs_.
        int64_t dur = out.type == AVMEDIA_TYPE_AUDIO && out.frame->sample_rate > 0
                          ? av_rescale(out.frame->nb_samples, 1000000, out.frame->sample_rate)
                          : pictureUs_;
        joinEnd_ = std::max(joinEnd_, out.frame->pts + dur);
        return 0;
    }
    return AVERROR_EOF;
}

int TaskReader::readMerged(MediaFrame& out, int& input)
{
    Reading* best = nullptr;
    for (auto& p : parts_) {
        if (p.ended)
            continue;
        if (!p.hasPending) {
            int r = p.part.source->read(p.pending);
            if (r == AVERROR_EOF) {
                p.ended = true;
                // An input that ends ends its streams: a live audio adapter next to a
                // finished picture stream must not keep the task running.
                videoEnded_ = videoEnded_ || p.part.video;
                audioEnded_ = audioEnded_ || p.part.audio;
                continue;
            }
            if (r < 0)
                return r;
            p.hasPending = true;
        }
        // The comparison is strict, so on equal stamps the earlier part in parts_ goes first.
        if (!best || stampOf(p.pending) < stampOf(best->pending))
            best = &p;
    }
    if (!best)
        return AVERROR_EOF;
    out = std::move(best->pending);
    // This part reads anew on the next call, while the other parts keep their pending items.
    best->hasPending = false;
    input = best->part.input;
    return 0;
}

int TaskReader::read(MediaFrame& out, int& input)
{
    while (true) {
        int r = join_ ? readJoined(out, input) : readMerged(out, input);
        if (r < 0)
            return r;
        if (startUs_ != AV_NOPTS_VALUE) {
            // A subtitle packet is only shifted here; its track cuts a cue that runs across the
            // start.
            if (out.packet) {  // a cue across the start is cut by its track
                out.packet->pts -= startUs_;
                out.packet->dts = out.packet->pts;
                return 0;
            }
            // A frame before the start is skipped and the next one is read.
            if (out.frame->pts < startUs_)
                continue;
            out.frame->pts -= startUs_;
        }
        return 0;
    }
}

}  // namespace media
