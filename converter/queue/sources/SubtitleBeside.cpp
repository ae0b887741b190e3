#include "converter/queue/sources/SubtitleBeside.h"

#include "common/FileNameBytes.h"

#include <QFileInfo>

namespace converter {

QString FindSubtitleBeside(const QString& videoFile)
{
    const QFileInfo fi(videoFile);
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    auto exists = [](const QString& path) { return QFileInfo(common::openablePath(path)).isFile(); };
    for (const char* ext : {".srt", ".ssa", ".ass"}) {
        const QString candidate = base + QLatin1String(ext);
        if (exists(candidate))
            return candidate;
    }
    // A VobSub pair is only usable with both halves.
    if (exists(base + QStringLiteral(".idx")) && exists(base + QStringLiteral(".sub")))
        return base + QStringLiteral(".sub");
    return {};
}

}  // namespace converter
