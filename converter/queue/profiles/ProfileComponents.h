#pragma once
// Whether a profile can convert with the linked FFmpeg: the encoders, muxers and filters its
// output options name, checked without a window or a source. Safe on any thread.

#include "platform/media/conversion/ComponentCheck.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace converter {

// What the profile line needs that this FFmpeg lacks ("encoder libopencore_amrnb", for the
// log); empty when it can convert.
QString ProfileMissingComponents(const QString& profileLine);
// The same in the interface language, for the hint and the run's messages.
QString ProfileMissingText(const QString& profileLine);

// Missing components in the interface language: each kind in words of the text table, the
// components' own names as the detail in brackets ("an encoder (libopencore_amrnb)").
QString ComponentsText(const media::MediaComponents& components);

// The frame sizes a profile's video encoder takes: libavcodec's bound on any picture, the
// largest sides its format carries, and even sides for an encoder of 4:2:0 pictures (its
// first pixel format has its colour at half the width or height).
struct FrameSizeRule {
    QString encoder;            // as the profile names it; empty: nothing bounds the size
    int largestWidth = 0, largestHeight = 0;  // each side while the other is small
    int largestSquare = 0;      // the side of the largest square picture
    bool evenWidth = false, evenHeight = false;
    bool takes(int width, int height) const;
};
FrameSizeRule ProfileFrameSizeRule(const QString& profileLine);

// Whether the encoders the profile line names take its frame size; a profile that keeps the
// source's size is not checked here.
bool ProfileFrameSizeFits(const QString& profileLine);

struct UnavailableProfile {
    QString title;
    QString missing;       // for the log
    QString missingText;   // in the interface language
};
// Every line of lines that cannot convert here, in order.
std::vector<UnavailableProfile> UnavailableProfiles(const QStringList& lines);

// What the script reader opens by name and this FFmpeg lacks ("demuxer vobsub"); empty when
// it has everything.
QString ScriptReaderMissingComponents();

}  // namespace converter
