#pragma once
// Which of a source's picture streams is its film: the one the list describes, the previews
// show and every kind of task writes. The film is the first picture stream that moves; a
// cover is never taken for it, whether marked as an attached picture or a lone picture whose
// mark was lost. Only a source whose pictures are all single ones (a photo) is its first.

#include <vector>

struct AVStream;

namespace media {

// A stream of one picture only: its container counts one, or its own length is no more than
// one picture's. Streams that say neither are taken to move.
bool holdsOnePicture(const AVStream* st);

struct PictureStreamMarks {
    bool attached = false;     // marked as an attached picture (a cover)
    bool onePicture = false;   // holdsOnePicture
};

// The position of the film among picture streams given in file order; -1 for none (no
// picture stream, or covers only).
int filmPicture(const std::vector<PictureStreamMarks>& pictures);

}  // namespace media
