#include "platform/media/player/PlayerClock.h"

#include <algorithm>

namespace media {

namespace {

// The clock waits this long for the first sound after an open or a seek, then runs anyway.
constexpr int64_t kClockHoldUs = 500000;
// After an open or a seek the sound waits, this long at most, for the first picture and a few
// decoded ones behind it, so both start together however slowly the decoder gets going.
constexpr int64_t kPictureHoldUs = 2000000;
constexpr size_t kStartPictures = kMaxQueuedPictures / 2;
// Sound that goes on within this of where the last ended continues it: containers round its times
// (Matroska to the millisecond), and a click of silence put in for that would be heard.
constexpr int64_t kSoundJitterUs = 10000;

}  // namespace

int64_t PlayerClock::now(int64_t wall) const
{
    if (session_.paused || held_)
        return std::max(pts_, from_);
    return std::max({from_, pts_, std::min(pts_ + (wall - wall_), limit_)});
}

void PlayerClock::set(int64_t pts, int64_t wall, int64_t limit)
{
    pts_ = pts;
    wall_ = wall;
    limit_ = limit;
    held_ = false;
}

void PlayerClock::releaseHeld(int64_t wall)
{
    if (held_)
        set(pts_, wall);
}

void PlayerClock::restartAt(int64_t at, int64_t wall)
{
    const bool hasVideo = session_.streams.hasVideo;
    pts_ = at;
    from_ = at;
    wall_ = wall;
    limit_ = INT64_MAX;
    soundOut_ = false;
    soundLeads_ = false;
    held_ = true;
    heldSince_ = wall;
    pictureReady_ = !hasVideo;
    soundStarted_ = !hasVideo;
}

int64_t PlayerClock::untilDue(int64_t pts, int64_t wall)
{
    if (held_ && wall - heldSince_ > kClockHoldUs)
        releaseHeld(wall);
    return held_ ? kClockHoldUs : pts - now(wall);
}

void PlayerClock::firstPictureShown(int64_t pts)
{
    if (!session_.streams.hasAudio && !session_.paused)
        set(pts, nowUs());  // without sound the wall clock starts with the first picture
    if (!pictureReady_) {
        // The sound starts now: the clock's wait for it starts again.
        pictureReady_ = true;
        heldSince_ = nowUs();
    }
}

bool PlayerClock::soundMayStart(int64_t wall)
{
    const PlayerSession& s = session_;
    // The reader may be held up by a full sound buffer: then the pictures wait for the sound.
    const bool soundFull = s.streams.soundRate > 0 && s.sound.queuedUs(s.streams.soundRate) >= s.sound.capUs / 2;
    if (!soundStarted_)
        soundStarted_ = (pictureReady_ && (s.pictures.frames.size() >= kStartPictures || s.readerDone || soundFull))
                        || wall - heldSince_ >= kPictureHoldUs;
    return soundStarted_;
}

SoundCursor PlayerClock::soundCursor(int64_t wall, int64_t leadUs) const
{
    if (soundLeads_)
        return {soundEnd_, 0, SoundCursor::Mode::Continues};
    if (held_)
        return {from_, 0, SoundCursor::Mode::Starts};
    return {now(wall) + leadUs, 0, SoundCursor::Mode::Joins};
}

int64_t PlayerClock::soundGap(SoundCursor& cursor, int64_t pts) const
{
    const SoundQueue& sound = session_.sound;
    const int rate = session_.streams.soundRate;
    const int64_t gap = pts - cursor.at(rate);
    const bool continues = cursor.mode == SoundCursor::Mode::Continues;
    // Sound that waits for its time must not hold the reader up: with the sound queue at its cap
    // no picture is read on, so a gap that long is no hole but times out of line, and the sound
    // plays at once.
    const bool readerHeld = sound.queuedUs(rate) >= sound.capUs;
    const int64_t slack = continues ? kSoundJitterUs : 0;
    if (gap > slack && !readerHeld)
        return gap;
    if (gap < 0 && cursor.mode == SoundCursor::Mode::Joins)
        return gap;
    if (gap > slack || gap < -slack) {
        // A sound that begins before the place (the clock stays there until it is reached), or
        // whose times go back or jump: the clock follows it, as it follows the sound.
        cursor.base = pts;
        cursor.frames = 0;
    }
    return 0;
}

void PlayerClock::soundPlayed(int64_t endPts, int64_t latencyUs, int64_t wall, bool holdAtEnd)
{
    soundOut_ = false;
    soundLeads_ = true;
    soundEnd_ = endPts;
    set(endPts - latencyUs, wall, holdAtEnd ? endPts : INT64_MAX);
}

void PlayerClock::soundEnded(int64_t wall)
{
    releaseHeld(wall);
    soundLeads_ = false;
    set(now(wall), wall);
}

// No sound waits while the pictures queued are all there is room for, or while they are read
// well past the last sound: a sound device would hold the clock where the sound stopped and the
// pictures would wait for it for ever (Matroska puts a short sound's end far before the file's).
// Only once the first picture is up: the clock waits for the sound at a start.
void PlayerClock::handOverIfSoundOut(int64_t wall, int64_t picturePts)
{
    PlayerSession& s = session_;
    if (soundOut_ || s.audioDone || !pictureReady_ || !s.sound.chunks.empty())
        return;
    const bool queueFull = s.pictures.full();
    const bool readPast = picturePts != AV_NOPTS_VALUE && picturePts - s.sound.readEnd > kMaxBufferedSoundUs;
    if (!queueFull && !readPast)
        return;
    soundOut_ = true;
    soundLeads_ = false;
    set(now(wall), wall);
    s.cv.notify_all();
}

}  // namespace media
