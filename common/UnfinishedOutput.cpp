/*
 * Gives a finished output its final name through a scratch file. UnfinishedOutputName picks a free
 * scratch path beside the final one. PublishOutput renames the scratch file onto the final name,
 * either replacing or never replacing what is there. RemoveUnfinishedFile deletes a scratch file
 * that is not to be published. After a refused rename, the result tells a scratch file still on
 * disk from one that has vanished.
 */
#include "common/UnfinishedOutput.h"

#include "common/FileNameFit.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace common {

QString UnfinishedOutputName(const QString& finalPath, const PathTaken& taken)
{
    const qsizetype slash = finalPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = finalPath.left(slash + 1);
    const QString name = finalPath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 belongs to the name, not an extension: ".bashrc" gives
    // ".bashrc.unfinished", while "a.mp4" gives "a.unfinished.mp4".
    const QString base = dot <= 0 ? name : name.left(dot);
    const QString ext = dot <= 0 ? QString() : name.mid(dot);
    for (int n = 1;; ++n) {
        const QString mark = n == 1 ? QStringLiteral(".unfinished") : QStringLiteral(".unfinished-%1").arg(n);
        const QString path = folder + FitFileName(base, mark + ext);
        const QFileInfo info(path);
        // QFileInfo reports a dangling link as not existing, so isSymLink rejects it too. The loop
        // is unbounded and ends at the first free name.
        if (!info.exists() && !info.isSymLink() && !(taken && taken(path)))
            return path;
    }
}

Publish PublishOutput(const QString& scratch, const QString& finalPath, bool replace, QString* error)
{
    const QByteArray from = QFile::encodeName(scratch);
    const QByteArray to = QFile::encodeName(finalPath);
    int r = 0;
    if (replace) {
        r = ::rename(from.constData(), to.constData());
    } else {
        // RENAME_NOREPLACE checks and renames in one step, so a file that appears under the final
        // name is not overwritten.
        r = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        // A file system that cannot rename without replacing: look first.
        if (r != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            if (QFileInfo::exists(finalPath) || QFileInfo(finalPath).isSymLink())
                return Publish::NameTaken;
            r = ::rename(from.constData(), to.constData());
        }
        if (r != 0 && errno == EEXIST)
            return Publish::NameTaken;
    }
    if (r == 0)
        return Publish::Done;
    // errno is saved before the QFileInfo calls below can change it.
    const int refused = errno;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(refused));
    // Only a file that is there is kept: a folder removed under it took the file along.
    const QFileInfo kept(scratch);
    return kept.isFile() && !kept.isSymLink() ? Publish::Failed : Publish::Lost;
}

bool RemoveUnfinishedFile(const QString& scratch)
{
    const QFileInfo info(scratch);
    // Empty paths, links and anything other than a regular file are refused without touching the
    // disk.
    if (scratch.isEmpty() || info.isSymLink() || !info.isFile())
        return false;
    return QFile::remove(scratch);
}

}  // namespace common
