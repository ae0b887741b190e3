#pragma once
// The FFmpeg components the script reader opens by name, whatever its sources hold: the VobSub
// demuxer and the DVD subtitle decoder of picture subtitles. The start-up check looks for them.

#include "platform/media/conversion/ComponentCheck.h"

namespace avs {

media::MediaComponents ScriptReaderComponents();

}  // namespace avs
