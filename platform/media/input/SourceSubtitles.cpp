/*
 * Stores a source's subtitle packets by time, with one mutex per track, and maps the painter's
 * time onto the source's time through optional places. A process-wide table of weak pointers lets
 * a source find, by key, the track a painter made, but only while the painter still holds it.
 */
#include "platform/media/input/SourceSubtitles.h"

#include <climits>
#include <random>

namespace media {

namespace {

std::mutex handOverLock;
// Guarded by handOverLock. Keys start at a random place: a script written by an earlier run
// names a key of its own, never one of this run's by chance.
int lastKey = int(std::random_device{}() % (INT_MAX / 2));
// The table holds weak pointers, so it never keeps a track alive, and looking up a dropped track
// gives null.
std::map<int, std::weak_ptr<SourceSubtitleTrack>>& handOvers()
{
    static std::map<int, std::weak_ptr<SourceSubtitleTrack>> tracks;
    return tracks;
}

}  // namespace

void SourceSubtitleTrack::add(int64_t ms, std::vector<uint8_t> data)
{
    std::lock_guard hold(lock_);
    packets_[ms] = std::move(data);
}

bool SourceSubtitleTrack::at(int64_t ms, Packet& shown) const
{
    std::lock_guard hold(lock_);
    int64_t sourceMs = ms, shift = 0, until = INT64_MAX;
    if (!places_.empty()) {
        // Example: one place from 1000 until 5000 that shows source time 200 gives a shift of 800.
        // Painter time 3000 then looks up source time 2200, and a packet added at 2000 comes back
        // at 2800 with untilMs 5000. Times before 1000, or from 5000 on, give false.
        auto place = places_.upper_bound(ms);
        if (place == places_.begin())
            return false;
        --place;
        if (ms >= place->second.untilMs)
            return false;
        shift = place->first - place->second.sourceMs;
        sourceMs = ms - shift;
        until = place->second.untilMs;
    }
    // Takes the last packet at or before the source time. A packet from before the place's
    // sourceMs is still taken, and it is then stamped before fromMs.
    auto it = packets_.upper_bound(sourceMs);
    if (it == packets_.begin())
        return false;
    --it;
    shown.ms = it->first + shift;
    shown.untilMs = until;
    shown.data = it->second;
    return true;
}

void SourceSubtitleTrack::place(int64_t fromMs, int64_t untilMs, int64_t sourceMs)
{
    std::lock_guard hold(lock_);
    places_[fromMs] = {untilMs, sourceMs};
}

void SourceSubtitleTrack::setCanvas(int width, int height)
{
    std::lock_guard hold(lock_);
    width_ = width;
    height_ = height;
}

void SourceSubtitleTrack::canvas(int& width, int& height) const
{
    std::lock_guard hold(lock_);
    width = width_;
    height = height_;
}

void SourceSubtitleTrack::setPalette(std::vector<uint32_t> ycrcb)
{
    std::lock_guard hold(lock_);
    palette_ = std::move(ycrcb);
}

std::vector<uint32_t> SourceSubtitleTrack::palette() const
{
    std::lock_guard hold(lock_);
    return palette_;
}

SourceSubtitleHandOver newSourceSubtitles()
{
    std::lock_guard hold(handOverLock);
    auto& tracks = handOvers();
    // Tracks nobody holds any more go with the next one made.
    for (auto it = tracks.begin(); it != tracks.end();)
        it = it->second.expired() ? tracks.erase(it) : std::next(it);
    SourceSubtitleHandOver h;
    // Wraps to 1 once INT_MAX has been used, rather than overflowing.
    lastKey = lastKey == INT_MAX ? 1 : lastKey + 1;
    h.key = lastKey;
    h.track = std::make_shared<SourceSubtitleTrack>();
    tracks[h.key] = h.track;
    return h;
}

std::shared_ptr<SourceSubtitleTrack> heldSourceSubtitles(int key)
{
    std::lock_guard hold(handOverLock);
    auto it = handOvers().find(key);
    return it == handOvers().end() ? nullptr : it->second.lock();
}

}  // namespace media
