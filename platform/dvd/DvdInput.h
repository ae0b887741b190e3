#pragma once
// The "opendvd:" input: a DVD input text (DvdInputText.h) opened as a source like any media
// file. The title's cells for the chapter range are read through libdvdread and demuxed as
// an MPEG program stream; the source offers the video (unless DisableVideo), only the chosen
// audio stream (none for AudioID 0) in AudioChannels channels (mixed down or spread; 0 keeps
// the disc's count), the exact length of the chapter range from the disc's
// cell times, deinterlaced pictures when Deinterlace is set (interlaced frames only), and the
// chosen subtitle stream burnt into the pictures (none for SubtitleID 0).
//
// registerDvdInput() registers the source with the engine (media::registerInputScheme) and
// the same facts with the probe decoder (media::registerDecoderScheme). Idempotent,
// thread-safe.

#include "platform/dvd/DvdInputText.h"
#include "platform/media/Decoder.h"
#include "platform/media/InputSource.h"

#include <memory>
#include <string>

namespace dvd {

std::unique_ptr<media::InputSource> openDvdSource(const media::InputRequest& request, std::string& error);

// The decoder's facts of a DVD input text: the title's video and chosen audio stream, its
// exact duration and byte size. False with error set when it cannot be read.
bool describeDvdInput(const std::string& text, media::FileStreamInfo& info, std::string& error);

void registerDvdInput();

}  // namespace dvd
