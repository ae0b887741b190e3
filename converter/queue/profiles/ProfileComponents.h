#pragma once
// Whether a profile can convert with the linked FFmpeg: the encoders, muxers and filters its
// output options name, checked without a window or a source. Safe on any thread.

#include <QString>
#include <QStringList>

#include <vector>

namespace converter {

// What the profile line needs that this FFmpeg lacks ("encoder libopencore_amrnb"); empty
// when it can convert.
QString ProfileMissingComponents(const QString& profileLine);

// Whether the encoders the profile line names take its frame size; a profile that keeps the
// source's size is not checked here.
bool ProfileFrameSizeFits(const QString& profileLine);

struct UnavailableProfile {
    QString title;
    QString missing;
};
// Every line of lines that cannot convert here, in order.
std::vector<UnavailableProfile> UnavailableProfiles(const QStringList& lines);

// What the script reader opens by name and this FFmpeg lacks ("demuxer vobsub"); empty when
// it has everything.
QString ScriptReaderMissingComponents();

}  // namespace converter
