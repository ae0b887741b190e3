#pragma once
// Reading the files our programs keep (settings, language, profile data, list files): only a
// regular file is read, and only up to a size limit, so that a FIFO, a device or a link to one
// in place of such a file can neither hang nor exhaust the start. Writers check the same way
// before they replace a file, so a link to a device is never written through.

#include <QByteArray>
#include <QString>

#include <optional>

namespace common {

// The size in bytes of the file at path, opened for reading (64-bit); nothing when it cannot be
// opened.
std::optional<qint64> GetFileSizeOf(const QString& path);

// Larger than any file of ours (the profile data file is well under a megabyte).
inline constexpr qint64 kMaxDataFileBytes = 16 * 1024 * 1024;

enum class FileReadStatus {
    Read,          // the bytes are the file's
    Missing,       // nothing at the path (a dangling link counts as missing)
    NotRegular,    // a folder, FIFO, socket or device, or a link to one
    TooLarge,      // over the limit
    Unreadable,    // no permission or an I/O error
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Missing;
    QByteArray bytes;
    bool ok() const { return status == FileReadStatus::Read; }
};

// Opens without blocking (a FIFO never waits for a writer), checks the opened file itself
// and reads at most maxBytes.
FileReadResult readRegularFile(const QString& path, qint64 maxBytes = kMaxDataFileBytes);

// True when nothing is at the path or it is a regular file (links followed): a writer may
// replace it.
bool mayReplaceFile(const QString& path);

// Renames whatever is at the path (a link itself, not its target) to a free name beside it,
// "<name>.damaged", "<name>.damaged-2", ...; gives the new path, empty when nothing was moved.
QString keepAside(const QString& path);

}  // namespace common
