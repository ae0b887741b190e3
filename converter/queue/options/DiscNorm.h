#pragma once
// The TV norm of a disc written from a task, and what the norm fixes: the "-target", the frame
// size and the frame rate. The task's norm choice (PAL, NTSC) stands; "Original" takes the
// norm of the source's own picture, read from its frame rate. A VCD or DVD follows its norm in
// shape and rate; an SVCD keeps the shape and rate its profile gives, and "Original" writes
// its target as PAL.

#include <QString>

namespace converter {

enum class TvNorm { Pal, Ntsc };

// NTSC for a picture at 30000/1001, 24000/1001 or 60000/1001 fps, or at 30, 24 or 60 (within
// half a percent, as measured rates drift); PAL for 25 and 50, and for no picture or a rate of
// neither family.
TvNorm SourceNorm(bool hasPicture, double frameRate);

struct DiscPlan {
    TvNorm norm = TvNorm::Pal;
    QString target;      // the "-target" value, e.g. "ntsc-dvd"
    QString size;        // "W*H" to write; empty: the profile's own
    QString frameRate;   // to write; empty: the profile's own
};

// The disc of kind "vcd", "svcd" or "dvd" for the task's norm choice (0 Original, 1 PAL,
// 2 NTSC), the source (whether it has a picture, at which rate) and the profile's own size
// ("W*H"): a DVD keeps a width and a half height the standard allows, a VCD is always SIF.
DiscPlan PlanDisc(const QString& kind, int normChoice, bool hasPicture, double frameRate,
                  const QString& profileSize);

}  // namespace converter
