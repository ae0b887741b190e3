#pragma once
// The subtitle file that lies beside a video under the same name.

#include <QString>

namespace converter {

// name.srt, else name.ssa, else name.ass, else name.sub when name.idx lies beside it too;
// else empty. name is the video's path without its extension.
QString FindSubtitleBeside(const QString& videoFile);

}  // namespace converter
