/*
 * Shares subtitle tracks between a source and a painter through a registry of weak pointers keyed
 * by input text, with each track under its own mutex. holdSourceSubtitles finds or makes a track
 * and keeps it alive through its result; heldSourceSubtitles only finds a live one and never makes
 * one.
 */
#include "platform/media/SourceSubtitles.h"

namespace media {

namespace {

std::mutex registryLock;
std::map<std::string, std::weak_ptr<SourceSubtitleTrack>>& registry()
{
    static std::map<std::string, std::weak_ptr<SourceSubtitleTrack>> tracks;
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
    // With packets at 0 and 5000 ms, at(4999) gives the one at 0 and at(5000) the one at 5000;
    // before the first packet there is none.
    auto it = packets_.upper_bound(ms);
    if (it == packets_.begin())
        return false;
    --it;
    shown.ms = it->first;
    shown.data = it->second;
    return true;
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

std::shared_ptr<SourceSubtitleTrack> holdSourceSubtitles(const std::string& url)
{
    std::lock_guard hold(registryLock);
    auto& tracks = registry();
    // Tracks nobody holds any more go with the next look-up.
    for (auto it = tracks.begin(); it != tracks.end();)
        it = it->second.expired() ? tracks.erase(it) : std::next(it);
    // For a new url, operator[] inserts an empty weak pointer, whose lock gives null.
    std::shared_ptr<SourceSubtitleTrack> track = tracks[url].lock();
    if (!track) {
        track = std::make_shared<SourceSubtitleTrack>();
        tracks[url] = track;
    }
    return track;
}

std::shared_ptr<SourceSubtitleTrack> heldSourceSubtitles(const std::string& url)
{
    std::lock_guard hold(registryLock);
    auto it = registry().find(url);
    return it == registry().end() ? nullptr : it->second.lock();
}

}  // namespace media
