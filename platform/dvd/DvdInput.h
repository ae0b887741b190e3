#pragma once
// The "opendvd:" input: a DVD input text (DvdInputText.h) opened as a source like any media
// file. The title's cells for the chapter range are read through libdvdread and demuxed as
// an MPEG program stream; the source offers the video (unless DisableVideo), only the chosen
// audio stream (none for AudioID 0) in AudioChannels channels (mixed down or spread; 0 keeps
// the disc's count) with the disc's language (as containers keep it) and title, the exact
// length of the chapter range from the disc's cell times with all its sound (read on into the
// cells after the range, where a VOB carries the sound of the range's end), deinterlaced
// pictures when Deinterlace is set (interlaced frames only), and the
// chosen subtitle stream (none for SubtitleID 0) handed to the painter whose track the text's
// SubtitleHandOver names while it holds it (media/SourceSubtitles.h), else burnt into the
// pictures. A reader of the sound alone does neither. A seek moves the open title on its time
// line: the disc stays open, the title's stream and demuxer begin anew at the place as an open
// there would (interrupt() from any thread reaches the one being opened).
//
// registerDvdInput() registers the source with the engine (media::registerInputScheme) and
// the same facts with the probe decoder (media::registerDecoderScheme). Idempotent,
// thread-safe.

#include "platform/dvd/DvdInputText.h"
#include "platform/media/input/Decoder.h"
#include "platform/media/input/InputSource.h"

#include <functional>
#include <memory>
#include <string>

namespace dvd {

class DvdTitleStream;

// What a source reads its title's cells through: the title stream itself (none given), or a
// stand-in around it that watches what is read.
using TitleStreamTap = std::function<std::unique_ptr<media::ByteStream>(std::unique_ptr<DvdTitleStream> title)>;

// A start (-ss) beyond the first cell begins reading at the cell holding it, and inside the
// cell a few seconds before it at the navigation unit the packs' playing times place there:
// the clock may start again between VOBs or jump inside one, so a time is found in the
// lengths from the disc, never by searching stamps across the title.
std::unique_ptr<media::InputSource> openDvdSource(const media::InputRequest& request, std::string& error,
                                                  const TitleStreamTap& tap = {});

// The decoder's facts of a DVD input text: the title's video and chosen audio stream, its
// exact duration and byte size. False with error set when it cannot be read.
bool describeDvdInput(const std::string& text, media::FileStreamInfo& info, std::string& error);
// The same over a disc already open (the text's path is not opened again).
class DvdDisc;
bool describeDvdTitle(const std::shared_ptr<DvdDisc>& disc, const std::string& text, media::FileStreamInfo& info,
                      std::string& error);

void registerDvdInput();

}  // namespace dvd
