/*
 * Looks for a subtitle file beside a video by swapping its extension, trying the text kinds first
 * and a VobSub pair last.
 */
#include "converter/queue/sources/SubtitleBeside.h"

#include "common/FileNameBytes.h"

#include <QFileInfo>

namespace converter {

QString FindSubtitleBeside(const QString& videoFile)
{
    const QFileInfo fi(videoFile);
    // "/v/a.b.mkv" gives "/v/a.b". The first file found among .srt, .ssa and .ass wins.
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    for (const char* ext : {".srt", ".ssa", ".ass"}) {
        const QString candidate = base + QLatin1String(ext);
        if (common::isFileAt(candidate))
            return candidate;
    }
    // A VobSub pair is only usable with both halves.
    if (common::isFileAt(base + QStringLiteral(".idx")) && common::isFileAt(base + QStringLiteral(".sub")))
        return base + QStringLiteral(".sub");
    return {};
}

}  // namespace converter
