#pragma once
// The order in which the album's frames are made, one encoder request at a time: the header,
// then for every picture a transition into it and its display time, a last transition into
// the trailer picture, the background or black, the trailer, and the end of the stream.
//
// FrameSequence decides, for the time stamp of each request, what the renderer does and in
// which order (paint the start picture, load a picture, compose a transition percent, draw a
// motion frame) and which picture goes out; it draws nothing itself. The drawing side applies
// each FrameStep to its bitmaps. Times are 64-bit microseconds, counts whole frames, so
// nothing is lost to truncation and the trailer holds until the output length.
// Every frame moves on by the same share: frame k (1..ER) of a transition shows k / ER of it,
// so its last frame is the incoming picture as its display begins, and frame k (1..R) of a
// display time draws the motion k frames on; no frame repeats the one before it.
// Used on the thread that renders frames only; the making run builds a new one per run.

#include <QString>
#include <cstdint>

namespace album {

struct FrameSequenceSetup {
    int pictureCount = 0;    // pictures in the job table
    int vrTimes = 1;         // how often the picture sequence plays
    int pictureRepeats = 1;  // frames of one picture's display time
    int effectRepeats = 1;   // frames of one transition
    int64_t timeLength = 0;  // the output length, microseconds
    bool headerEnabled = false;
    int64_t headerDuration = 0;
    bool trailerEnabled = false;
    int64_t trailerDuration = 0;
    bool backgroundEnabled = false;
};

// What fills a picture slot when no album picture does.
enum class PlainPicture { None, Header, Trailer, Background, Black };

// The bitmap sent to the encoder.
enum class FrameBitmap { Header, Target, Destination, Trailer };

struct FrameStep {
    int result = 0;  // 0 a frame, -1 the end of the stream
    FrameBitmap output = FrameBitmap::Destination;

    // In this order:
    PlainPicture startSource = PlainPicture::None;  // the outgoing picture of the first transition
    bool sourceFromDestination = false;             // a transition starts from the shown frame
    int preparePicture = -1;                        // sequence index loaded into the destination
    bool prepareFromTrailer = false;                // trailer time: the trailer stands in for it
    PlainPicture endPicture = PlainPicture::None;   // the last transition's incoming picture
    bool blackDestination = false;                  // the frame after the end picture

    int composePercent = -1;       // a transition percent to compose, -1 none
    double composeExact = -1;      // the same between whole percents: the frame's exact share
    int transitionPicture = -1;    // sequence index of the incoming picture
    bool transitionMotion = false; // advance its motion before composing
    int effectProgress = 0;        // frames of the transition done with this one (its motion)

    bool displayMotion = false;    // draw the display motion into the output bitmap first
    int displayPicture = -1;       // sequence index of the picture shown
    int pictureProgress = 0;       // frames of its display time done with this one

    bool trailerShowing = false;
};

class FrameSequence {
public:
    explicit FrameSequence(const FrameSequenceSetup& setup);

    FrameStep next(int64_t timeStamp);

    int sequenceLength() const { return count_; }  // pictures times repeats
    // The job-table row of a sequence index: rows repeat with the number of pictures.
    int rowOf(int sequenceIndex) const { return rowOf(sequenceIndex, s_.pictureCount); }
    // The same for a table of pictureCount pictures, for those who hold no sequence (the
    // thread that decodes ahead).
    static int rowOf(int sequenceIndex, int pictureCount);
    bool trailerShowing() const { return trailerShowing_; }

private:
    bool trailerTime(int64_t ts) const;
    PlainPicture plainStart() const;
    PlainPicture plainEnd() const;

    FrameSequenceSetup s_;
    int count_ = 0;
    int lastFrameDrawn_ = 0;
    bool doTransition_ = true;
    int pictureIndex_ = -1;
    int pictureProgress_ = 0;
    int effectProgress_ = 0;
    bool lastImage_ = false;
    bool trailerShowing_ = false;
};

// A job-table cell read as a transition number (or motion mode): 1 when it is not a number.
int effectIndexFromCell(const QString& cell);

}  // namespace album
