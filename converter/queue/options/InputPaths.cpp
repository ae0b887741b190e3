/*
 * Keys every path by its resolved form so that adding and looking up compare actual files; an
 * empty path is neither added nor found.
 */
#include "converter/queue/options/InputPaths.h"

#include <QDir>
#include <QFileInfo>

namespace converter {

QString InputPaths::key(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // A file not yet on disk has no canonical path, so its cleaned absolute path is used as the
    // key instead.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

void InputPaths::add(const QString& path)
{
    if (!path.isEmpty())
        keys_.insert(key(path));
}

bool InputPaths::contains(const QString& path) const
{
    return !path.isEmpty() && keys_.contains(key(path));
}

}  // namespace converter
