/*
 * Measures the free space for an output folder and probes whether a file can be created there.
 */
#include "platform/os/DiskSpace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <cmath>

namespace platform::os {

int64_t GetDiskFreeSize(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'@'))
        return 0;
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Walks up to the nearest existing ancestor; when even the root is missing, parent equals
    // existing and the result is 0.
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return 0;
        existing = parent;
    }
    const QStorageInfo storage(existing);
    if (!storage.isValid() || !storage.isReady())
        return 0;
    // Bytes are turned into MiB, rounded to the nearest: 1.5 MiB available gives 2.
    return std::llround(double(storage.bytesAvailable()) / 1048576.0);
}

bool CanCreateFileIn(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".norvel-write-XXXXXX")));
    // The temporary file is removed again when probe goes out of scope.
    return probe.open();
}

}  // namespace platform::os
