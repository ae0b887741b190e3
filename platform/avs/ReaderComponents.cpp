/*
 * Builds a fresh component list naming the VobSub demuxer and the DVD subtitle decoder.
 */
#include "platform/avs/ReaderComponents.h"

namespace avs {

media::MediaComponents ScriptReaderComponents()
{
    media::MediaComponents c;
    c.demuxers << QStringLiteral("vobsub");
    c.decoders << QStringLiteral("dvdsub");
    return c;
}

}  // namespace avs
