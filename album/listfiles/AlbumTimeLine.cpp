#include "album/listfiles/AlbumTimeLine.h"

#include <algorithm>

namespace album {

int64_t AlbumTimeLine::musicWithPictures(int64_t audioDuration) const
{
    if (audioDuration <= 0)
        return audioDuration;
    return std::max<int64_t>(0, audioDuration - (header - musicBegins));
}

AlbumTimeLine albumTimeLine(const AlbumExtras& extras)
{
    AlbumTimeLine t;
    t.header = extras.HeaderEnabled ? std::max<int64_t>(0, extras.HeaderDuration) : 0;
    t.trailer = extras.TrailerEnabled ? std::max<int64_t>(0, extras.TrailerDuration) : 0;
    // The offset is minus the header's time or nothing; a stored value beyond that is held to it.
    t.musicBegins = t.header + (extras.HeaderEnabled ? std::clamp<int64_t>(extras.AudioStartOffset, -t.header, 0) : 0);
    return t;
}

}  // namespace album
