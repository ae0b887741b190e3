/*
 * Reads and checks data files by path through POSIX calls. readRegularFile stats the path, opens
 * it without blocking, checks the opened descriptor and reads it in 64 KiB chunks under a byte
 * limit; it gives the bytes only together with the Read status. mayReplaceFile and keepAside serve
 * writers: the first tells whether a path may be overwritten, the second moves what is there out
 * of the way.
 */
#include "common/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

FileReadResult readRegularFile(const QString& path, qint64 maxBytes)
{
    FileReadResult result;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        // A missing file or a missing folder on the way counts as Missing; any other stat failure,
        // such as no permission, counts as Unreadable.
        result.status = errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Unreadable;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.status = FileReadStatus::NotRegular;
        return result;
    }
    // The path may have been swapped since stat: the opened file itself is checked again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.status = FileReadStatus::Unreadable;
        return result;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result.status = FileReadStatus::NotRegular;
        return result;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        result.status = FileReadStatus::TooLarge;
        return result;
    }
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            result.status = FileReadStatus::Unreadable;
            return result;
        }
        bytes.append(buffer, n);
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() > maxBytes) {
            ::close(fd);
            result.status = FileReadStatus::TooLarge;
            return result;
        }
    }
    ::close(fd);
    result.status = FileReadStatus::Read;
    result.bytes = std::move(bytes);
    return result;
}

bool mayReplaceFile(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

QString keepAside(const QString& path)
{
    struct stat st {};
    // lstat, not stat: a dangling link is still there to be moved.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    QString target = path + QStringLiteral(".damaged");
    // A name is taken only when neither a file nor a link, even a dangling one, sits there. With
    // .damaged and .damaged-2 taken, the file moves to .damaged-3.
    for (int n = 2; QFileInfo(target).exists() || QFileInfo(target).isSymLink(); ++n)
        target = path + QStringLiteral(".damaged-") + QString::number(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return {};
    return target;
}

std::optional<qint64> GetFileSizeOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.size();
}

}  // namespace common
