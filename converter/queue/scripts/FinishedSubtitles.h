#pragma once
// The painter of a task's subtitles on the finished picture (after the crop, bars, turn, flips
// and colour), for the output and both previews alike. A DVD title's own subtitle comes from
// the one reader that opens the title for this painter: the painter makes a hand-over of its
// own (media/SourceSubtitles.h) and that reader opens the title's text naming it, so a title
// read for two tasks at once, alone and inside a merge, keeps its subtitle in both.
// Window-free; the painter is used by one thread at a time.

#include "converter/queue/model/TaskTree.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace avs {
class SubtitlePainter;
}

namespace converter {

struct FinishedSubtitles {
    std::shared_ptr<avs::SubtitlePainter> painter;   // null: nothing to draw
    // A DVD title's own subtitle: the title's text naming the hand-over, which the reader must
    // open (directly or in the task's script); empty otherwise.
    QString source;
    int handOver = 0;   // its key, 0 for none
};

// document: what FinishedFrameSubtitles gives (empty: none). Throws std::exception when the
// document cannot be read. framesPerSecond: the video's rate, for MicroDVD frames.
FinishedSubtitles PaintFinishedSubtitles(const QString& document, double framesPerSecond = 0);

// Whether a piece of a join is a DVD title (source: its input text) whose own chosen subtitle
// is drawn on the joined output: no subtitle file of the piece's takes its place.
bool HandsOwnSubtitleOver(const TOutFileSet& piece, const QString& source);

// The painter of the joined output: one hand-over per piece whose DVD title hands its own
// subtitle over (the merge's inputs; for merged clips the item itself with its source text).
struct JoinedSubtitles {
    std::shared_ptr<avs::SubtitlePainter> painter;     // null: no piece hands one over
    std::map<const TOutFileSet*, int> handOvers;       // the pieces' keys
};
JoinedSubtitles PaintJoinedSubtitles(const std::vector<std::pair<const TOutFileSet*, QString>>& pieces);

}  // namespace converter
