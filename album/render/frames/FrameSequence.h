#pragma once
// The order in which the album's frames are made, one encoder request at a time: the header,
// then for every picture a transition into it and its display time, the trailer, and the end
// of the stream where the video's length ends.
//
// FrameSequence decides, for the time stamp of each request, what the renderer does and in
// which order (paint the start picture, load a picture, compose a transition share, draw a
// motion frame) and which picture goes out; it draws nothing itself. The drawing side applies
// each FrameStep to its bitmaps.
// Every part keeps its time on the video's time line: a part that begins at t microseconds
// begins on frame round(t x rate), the rate taken as its exact fraction (30000/1001), so the
// pictures keep the music's time over any length and no part runs past its plan. A part's
// frames are those up to the next part's first frame: a slot of 4 s at 29.97 has 120 frames or
// 119, as its times fall. The trailer takes over on its first frame, also in the middle of a
// picture; the stream ends on the first frame at the video's length.
// Within a part every frame moves on by the same share: frame k (1..ER) of a transition shows
// k / ER of it, so its last frame is the incoming picture as its display begins, and frame k
// (1..R) of a display time draws the motion k frames on; no frame repeats the one before it.
// Used on the thread that renders frames only, every request in order from the first frame;
// the making run builds a new one per run.

#include <QString>
#include <cstdint>

namespace album {

struct FrameSequenceSetup {
    int pictureCount = 0;          // pictures in the job table
    int vrTimes = 1;               // how often the picture sequence plays
    double pictureTime = 0;        // one picture's display time, microseconds
    double transitionTime = 0;     // one transition, microseconds
    int64_t timeLength = 0;        // the video's length, header and trailer included
    bool headerEnabled = false;
    int64_t headerDuration = 0;
    bool trailerEnabled = false;
    int64_t trailerDuration = 0;
    bool backgroundEnabled = false;
    int rateNum = 25, rateDen = 1; // the frame rate, exactly
};

// The first frame at or after time t on the rate's frame grid: round(t x num / den), t in
// microseconds, halves up.
int64_t firstFrameAt(int64_t microseconds, int rateNum, int rateDen);

// A picture's frames: its transition's, then its display time's.
struct SlotFrames {
    int64_t begins = 0;     // the transition's first frame
    int effect = 0;         // frames of the transition (0: shorter than half a frame)
    int picture = 0;        // frames of the display time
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
    PlainPicture endPicture = PlainPicture::None;   // the destination when there is no picture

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
    // The frames of picture sequenceIndex: where its transition begins and how many frames its
    // transition and display time take. The motion of a picture is timed by them.
    SlotFrames slot(int sequenceIndex) const;
    // The job-table row of a sequence index: rows repeat with the number of pictures.
    int rowOf(int sequenceIndex) const { return rowOf(sequenceIndex, s_.pictureCount); }
    // The same for a table of pictureCount pictures, for those who hold no sequence (the
    // thread that decodes ahead).
    static int rowOf(int sequenceIndex, int pictureCount);
    bool trailerShowing() const { return trailerShowing_; }

private:
    int64_t frameAt(double microseconds) const;
    int64_t slotBegins(int64_t sequenceIndex) const;  // the first frame of a picture's transition
    int64_t displayBegins(int64_t sequenceIndex) const;
    int slotOfFrame(int64_t frame) const;             // the picture whose time holds frame
    PlainPicture plainStart() const;
    PlainPicture plainEnd() const;

    FrameSequenceSetup s_;
    int count_ = 0;
    int64_t headerEnd_ = 0;    // first frame after the header
    int64_t trailerBegins_ = 0;// first frame of the trailer (the end when it is off)
    int64_t end_ = 0;          // first frame past the video
    int started_ = -1;         // the last picture whose slot has begun
    bool plainShown_ = false;  // no picture: the end picture is in the destination
    bool trailerShowing_ = false;
};

// A job-table cell read as a transition number (or motion mode): 1 when it is not a number.
int effectIndexFromCell(const QString& cell);

}  // namespace album
