/*
 * Tells whether two paths name one file: canonical paths when both exist, cleaned absolute paths
 * otherwise.
 */
#include "common/SameFile.h"

#include <QDir>
#include <QFileInfo>

namespace common {

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    // A missing file has no canonical path, so the cleaned absolute paths are compared instead.
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

}  // namespace common
