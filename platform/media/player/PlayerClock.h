#pragma once
// The master clock of a playing session.
//
// Contract:
// - Owns the clock's time, its hold after an open or a seek, and whether the sound runs it.
// - Called with the session's lock held, from every thread of the session: the sound output
//   moves it, the picture thread and the reader wait for it and hand it over, the main thread
//   reads the position, pauses and seeks.
// - Hands on: nothing but its time; a hand-over wakes the threads waiting on the session.
// - Sound is the master: each block the sound output hands over sets the clock to the time it is
//   heard. Between blocks the clock runs on the system clock, but never past the end of the sound
//   the device has been given: an underrun holds it instead of letting it run ahead and jump back
//   at the next block, whatever the device's buffer size.
// - After an open or a seek the clock is held at the place until the first picture and sound
//   arrive (the sound waits for the first picture and a few behind it), and never goes back
//   behind that place.
// - Where the sound has nothing to play (before its first sample, in a hole, after its end) under
//   pictures that go on, the clock runs on its own at the pictures' pace: from the place of an
//   open or a seek, or from where the sound stopped. A source without sound runs on the wall
//   clock from its first picture.
// - The sound joins at its own time, as if silence filled the gap (SoundCursor, soundGap): sound
//   that begins later than the place where the output stands is preceded by silence, which runs
//   the clock as sound does; sound that comes back behind a clock running on its own leaves out
//   what is already past. So the clock never leaps, and each picture is shown at its time. A gap
//   is believed only while the reader can read on: sound that waits with the sound queue at its
//   cap has times out of line and plays at once.

#include "platform/media/player/PlayerSession.h"

#include <cstdint>

namespace media {

// Where the sound output stands in the block it fills: the time of the next sample it writes.
struct SoundCursor {
    enum class Mode {
        Continues,  // after the sound handed over last: small jitter in the sound's times is ignored
        Starts,     // the first sound after an open or a seek, the clock held at the place for it
        Joins,      // the clock runs on its own: the sound joins it where it is
    };
    int64_t base = 0;    // microseconds
    int64_t frames = 0;  // samples per channel written since base
    Mode mode = Mode::Continues;

    int64_t at(int rate) const { return base + frames * 1000000 / rate; }
};

class PlayerClock {
public:
    explicit PlayerClock(PlayerSession& session) : session_(session) {}
    PlayerClock(const PlayerClock&) = delete;
    PlayerClock& operator=(const PlayerClock&) = delete;

    // The clock at the system time `wall`.
    int64_t now(int64_t wall) const;
    bool held() const { return held_; }
    void set(int64_t pts, int64_t wall, int64_t limit = INT64_MAX);
    void releaseHeld(int64_t wall);
    // An open or a seek at `at`: held there until the first picture and sound arrive.
    void restartAt(int64_t at, int64_t wall);
    // Main thread, before the session's paused flag changes.
    void pauseAt(int64_t wall) { pts_ = now(wall); }
    void resumeAt(int64_t wall) { wall_ = wall; }

    // --- the picture side ---
    // How long the picture of `pts` still waits; a hold that lasted long enough is let go.
    int64_t untilDue(int64_t pts, int64_t wall);
    // The first picture of an open or a seek is up: the sound may start, and a source without
    // sound starts its wall clock there.
    void firstPictureShown(int64_t pts);

    // --- the sound side ---
    // Whether the sound may start: once the first picture is up and a few wait behind it, or
    // after a while in any case.
    bool soundMayStart(int64_t wall);
    // Where the block handed over at wall begins, heard leadUs later: where the last block ended,
    // the place of an open or a seek while the clock waits there, or the clock's time then.
    SoundCursor soundCursor(int64_t wall, int64_t leadUs) const;
    // What goes before the sound of pts at the cursor, in microseconds: silence where it begins
    // later (> 0), or the part of it a clock running on its own has passed, to be left out (< 0).
    // Sound that goes back behind the cursor otherwise moves the cursor there.
    int64_t soundGap(SoundCursor& cursor, int64_t pts) const;
    // The sound output handed over sound (silence it put in a gap included) up to endPts, heard
    // latencyUs after wall; a device stops the clock there (holdAtEnd), the end it was given.
    void soundPlayed(int64_t endPts, int64_t latencyUs, int64_t wall, bool holdAtEnd);
    // The sound ended for good: a picture track longer than the sound goes on by the system clock.
    void soundEnded(int64_t wall);
    // Hands the clock over when no sound comes while pictures do. picturePts: a picture just read.
    void handOverIfSoundOut(int64_t wall, int64_t picturePts = AV_NOPTS_VALUE);

private:
    PlayerSession& session_;
    // Microseconds at wall_, running unless paused or held; never past limit_.
    int64_t pts_ = 0, wall_ = 0;
    int64_t limit_ = INT64_MAX;
    // The place of the last open or seek. The first sound from there may begin a little before
    // it and reaches the ear only after what the device holds, but the clock never goes back
    // behind it: the first picture is shown there already.
    int64_t from_ = 0;
    // The sound ran out under pictures that go on: the clock is the player's own.
    bool soundOut_ = false;
    // The sound output runs the clock since the last open or seek, and where its last block ended.
    bool soundLeads_ = false;
    int64_t soundEnd_ = 0;
    bool held_ = true;
    int64_t heldSince_ = 0;
    bool pictureReady_ = true;  // the session's first picture is handed over (or there is none)
    bool soundStarted_ = true;  // the sound has begun after the wait for the first picture
};

}  // namespace media
