#pragma once
// The facts of an added input written into its task settings: media facts first, the
// decoder's values for the gaps, defaults for what neither knows, and the container flags.

#include "converter/queue/model/OutFileSet.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace media {
struct FileStreamInfo;
}

namespace converter {

// "hh:mm:ss.zzz" in microseconds; a text that does not read gives 1 (one microsecond).
int64_t ParseTimeText(const QString& text);

// The rate of a picture stream as libavformat reads it, for the media facts' video stream of
// that number (they list no cover); nothing when it gives none.
std::optional<double> StreamFrameRate(const media::FileStreamInfo& decoder, int videoNumber);

// Reads the media-facts fields of the first general and audio stream and of the film's
// picture (the decoder's firstVideoStream; without the decoder's facts the first video
// stream) into set, with their defaults; a frame rate they lack is the decoder's. Gives false
// (and leaves the fields at 0) when the facts library cannot read the file, e.g. because it is
// not a local file.
bool GetMediaInfo(const QString& fileName, TOutFileSet& set, const media::FileStreamInfo* decoder = nullptr);

// Fills what the media facts left open from the decoder: frame size, stream numbers,
// duration (also where the file holds other than it states), forced format, frame rate and the caption (the file name without folder).
void FillDecoderGaps(const media::FileStreamInfo& decoder, const QString& fileName,
                     TOutFileSet& set);

// The container flags by the decoder's format name (first rule that matches) and the
// "libfaad" audio mark.
void SetContainerFlags(const media::FileStreamInfo& decoder, const QString& fileName,
                       TOutFileSet& set);

// The sizes and the display aspect as seen: a video meant to be shown turned a quarter (a
// phone's portrait clip) has its sides and aspect swapped, as its pictures are read upright.
void TurnToSeenSize(const media::FileStreamInfo& decoder, TOutFileSet& set);

// Every fact of an input, in the order above.
void ReadInputFacts(const media::FileStreamInfo& decoder, const QString& fileName,
                    TOutFileSet& set);

// The decoder reads a still picture: the picture-sequence demuxer, or one of the per-codec
// picture demuxers ("png_pipe", "bmp_pipe") this FFmpeg picks for single pictures.
bool IsPictureFormat(const QString& formatName);

}  // namespace converter
