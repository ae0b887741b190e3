#pragma once
// The decisions of a making run, window-free: how long the album runs under the chosen length
// policy, the frame size and rate and the progress texts (what follows the end of a run is
// platform/os/AfterDone.h, shared with the converter). Each rule is one function returning a
// struct; the run and the windows apply the result. Times are 64-bit microseconds.

#include <QSize>
#include <QString>
#include <cstdint>

namespace album::making {

// The length policy chosen in the start dialog (its Tag).
enum OutputMode : int {
    ModeCancelled = 0,
    ModeLoopMusic = 1,       // pictures longer: repeat the music until the pictures end
    ModeEndWithMusic = 2,    // pictures longer: end with the music
    ModeShortenPictures = 3, // pictures longer: shorten the picture time to the music
    ModeLeaveAsIs = 4,       // pictures longer: the end of the video has no music
    ModeEndWithPictures = 5, // music longer: end with the pictures
    ModeRepeatPictures = 6,  // music longer: repeat the pictures until the music ends
    ModeLengthenPictures = 7,// music longer: lengthen the picture time to the music
    ModeNoChoice = 8,        // no choice ticked
};

struct LengthInputs {
    int outputMode = ModeNoChoice;
    int picCount = 0;
    int64_t videoDuration = 0;       // (picture + transition time) x pictures
    int64_t audioDuration = 0;       // summed length of the checked music; 0: none or unknown
    double pictureDelayTime = 0;     // microseconds
    double transitionDelayTime = 0;  // microseconds
};

struct LengthPlan {
    bool ok = true;
    QString problem;             // why the run cannot start, when !ok
    int64_t timeLength = 0;      // the album part (header and trailer come on top)
    int64_t outputDuration = 0;  // FOutputDuration: where the music part ends; set for every run
    int vrTimes = 1;             // plays of the picture sequence
    int arTimes = 1;             // plays of the music sequence
    bool loopMusic = false;
    int64_t videoDuration = 0;   // the album length after the policy
    double pictureDelayTime = 0;
    double transitionDelayTime = 0;
    bool delaysChanged = false;  // the display (and perhaps transition) time was fitted
};

// AutoChangeVideoDuration: fits the picture time to the music. Shortening halves the
// transition time once when the pictures cannot fit otherwise; when they still cannot,
// fits is false and nothing changes.
struct DurationChange {
    bool fits = true;
    int64_t videoDuration = 0;
    double pictureDelayTime = 0;
    double transitionDelayTime = 0;
};
DurationChange AutoChangeVideoDuration(bool lengthen, int picCount, int64_t audioDuration,
                                       double pictureDelayTime, double transitionDelayTime);

LengthPlan planLength(const LengthInputs& in);

// Frame size. frameSize is the profile's "W*H" ("" or without "*": from the picture);
// reference is the reference picture's size; screen the primary screen's size. A profile
// size larger than the pictures gives the pictures' size, unless the size is fixed.
struct FrameSizeInputs {
    QString frameSize;
    QSize reference;
    QSize screen;
    int checkedPictures = 0;
    bool fixedSize = false;  // the profile's encoder or disc takes only its own size
};
struct FrameSizePlan {
    bool ok = true;
    QString problem;
    int width = 0, height = 0;
    int fitMode = 0;  // 0 the profile's size, 1 the picture's, 2 the picture's turned
    QString text;     // "W*H"
};
FrameSizePlan planFrameSize(const FrameSizeInputs& in);

// A screen's size in device pixels, which the automatic frame size follows: a display scaled
// to 200 % has twice the pixels of its logical size.
QSize devicePixels(QSize logical, double devicePixelRatio);

// The size the frames are drawn at: the output's own, or for a display aspect ("4:3") the
// square-pixel size of that aspect at the output's height (even width). The encoder scales it
// to the output size and writes the aspect, so pictures keep their shape on non-square pixels.
QSize drawingSize(QSize output, const QString& displayAspect);

// A frame rate as a fraction, read once from the profile: the frame input is told it and the
// album's frames are counted in it (a picture's frames from its time on the time line), so the
// two never part and no frame count comes from a rounded rate.
struct FrameRateFraction {
    int num = 25;
    int den = 1;
    QString text() const;  // "30000/1001", for the frame input's options
};
// The profile's rate ("30000/1001", "25/1"); fallback whole frames a second when it is empty
// or not a positive rate.
FrameRateFraction frameRateFraction(const QString& rate, int fallback = 25);

// The run's own clock for the progress display: the time it has been running, its pauses
// left out. Times are milliseconds of one steady clock.
struct RunClock {
    int64_t startedMs = -1;  // -1: not started
    int64_t pausedAtMs = -1; // -1: running
    int64_t pausedMs = 0;    // the pauses that have ended
    void start(int64_t nowMs);
    void pause(int64_t nowMs);
    void resume(int64_t nowMs);
    int64_t elapsedMs(int64_t nowMs) const;
};

// MM:SS below an hour ("00:00" for nothing yet), else H:MM:SS.
QString FormatProgressTime(int64_t seconds);
// Elapsed and remaining time, "MM:SS / MM:SS": the remaining time is the pace so far applied to
// what is left, rounded up so it reads 00:00 only at the end; 00:00 before the first output.
QString FormatProgressPair(int64_t total, int64_t current, int64_t elapsedMs);

}  // namespace album::making
