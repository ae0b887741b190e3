#include "converter/queue/profiles/UniqueOutputName.h"

#include "common/FileNameFit.h"

#include <QFileInfo>

namespace converter {
namespace {

bool isFree(const QString& path, const OutputNameInUse& inUse) {
    return !QFileInfo::exists(path) && !(inUse && inUse(path));
}

}  // namespace

QString MakeUniqueOutputName(const QString& fullPath, const OutputNameInUse& inUse) {
    // Split at the last "/" and the last "." of the file name (a leading dot is the
    // extension, as the program always did).
    const qsizetype slash = fullPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = fullPath.left(slash + 1);
    const QString name = fullPath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);

    const QString first = folder + common::FitFileName(base, ext);
    if (isFree(first, inUse)) return first;
    for (qint64 n = 1;; ++n) {
        const QString candidate =
            folder + common::FitFileName(base, QLatin1Char('_') + QString::number(n) + ext);
        if (isFree(candidate, inUse)) return candidate;
    }
}

}  // namespace converter
