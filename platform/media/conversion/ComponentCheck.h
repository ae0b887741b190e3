#pragma once
// Which FFmpeg components an output option string needs, and which of them the linked FFmpeg
// lacks. Encoders are looked up the way the encoder opens them (old names map to their
// successors); decoders, muxers and demuxers by short name; filters of -vf/-af chains by name.

#include <QString>
#include <QStringList>

#include <string>

namespace media {

struct MediaComponents {
    QStringList encoders;
    QStringList decoders;
    QStringList muxers;
    QStringList demuxers;
    QStringList filters;
    bool empty() const
    {
        return encoders.isEmpty() && decoders.isEmpty() && muxers.isEmpty() && demuxers.isEmpty() && filters.isEmpty();
    }
};

// The components an output option string names (-vcodec, -acodec, -c:v, -c:a, -f, -target,
// -vf, -af).
MediaComponents componentsOfOutputOptions(const std::string& options);

// The part of needed this FFmpeg does not have.
MediaComponents missingComponents(const MediaComponents& needed);

// "encoder libopencore_amrnb, muxer amr": for the log.
QString describeComponents(const MediaComponents& components);

// Whether the encoder (named as in option strings) takes pictures of width x height:
// libavcodec's bound on any picture, and the largest sides its format can carry. Sound
// encoders take any.
bool encoderTakesFrameSize(const QString& encoder, int width, int height);

}  // namespace media
