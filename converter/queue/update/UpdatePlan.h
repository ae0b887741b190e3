#pragma once
// The pieces of an update download that need no network: the byte range of each part, the
// part files, how a part resumes, the file the parts join into, the speed text, and the join
// that checks every part and the whole before anything is offered for installation.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <vector>

namespace converter {

struct PartRange {
    qint64 first = 0;
    qint64 last = 0;  // inclusive
    qint64 length() const { return last - first + 1; }
};

// count parts of size / count bytes each; the last one takes the rest. size 10 in 3 parts:
// 0-2, 3-5, 6-9. Never more parts than bytes, so no part is empty: size 3 in 5 parts is 3
// parts of one byte. None when size or count is not positive.
std::vector<PartRange> PartRanges(qint64 size, int count);

// The update folder's file for part index (from 1): the size, the index, ".tmp".
QString PartFileName(const QString& updateFolder, qint64 size, int index);

// All part files of an earlier attempt of this size and part count exist.
bool CanResumeDown(const QString& updateFolder, qint64 size, int count);

// Where a part's request starts and where its file is written. A resumed part with n bytes
// on disk fetches its last byte again (request and file position one back), a part longer
// than its range starts over, and a part that does not resume starts over from nothing.
struct PartStart {
    qint64 requestFirst = 0;
    qint64 filePosition = 0;
    qint64 resumeOffset = 0;  // bytes kept from the earlier attempt
    bool truncate = true;     // drop what the file held
};
PartStart PlanPartStart(const PartRange& range, bool resume, qint64 bytesOnDisk);

// The last part of the download address when it is a plain file name, else "update.bin".
QString UpdateFileName(const QUrl& address);

// Label text while downloading: downloading + "  - %s [ %.2f MB/s ]" from 1054729 bytes a
// second on, else "  - %s [ %3d KB/s ]" (divisors 1027 and 1027 * 1027).
QString SpeedText(const QString& downloading, const QString& resumeText, qint64 bytesPerSecond);

enum class JoinResult {
    Verified,     // the update file holds the announced bytes and checksum
    PartsBroken,  // a part does not hold exactly its range: parts stay for a resume
    NotVerified,  // no checksum, or the joined bytes do not match it: parts removed
    WriteFailed,
    Cancelled,    // parts stay for a resume
};

// Copies bytes from one file to another inside the kernel at the given offsets; the bytes
// copied, or -1 (errno set) where it cannot.
using FastCopy = std::function<qint64(int from, qint64 fromOffset, int to, qint64 toOffset, qint64 bytes)>;
qint64 KernelCopy(int from, qint64 fromOffset, int to, qint64 toOffset, qint64 bytes);

// What a join or a check may be told from another thread while it runs.
struct JoinControl {
    const std::atomic<bool>* cancel = nullptr;  // ends it at the next block
    FastCopy fastCopy = KernelCopy;             // empty: plain reads and writes only
};

// Joins the parts into updateFile when each holds exactly its range and the joined bytes have
// the announced size and SHA-256. One pass, block by block: each block is copied (inside the
// kernel where it can, else read and written) and the bytes written are what is hashed, so
// the file kept is the file checked. The join is written beside the file and renamed, so a
// failed or cancelled join never leaves a file under the final name. Joined parts are deleted.
JoinResult MergeFiles(const QString& updateFolder, const QString& updateFile, qint64 size,
                      const std::vector<PartRange>& ranges, const QByteArray& sha256,
                      const JoinControl& control = {});

// The file the join writes before it is renamed.
QString JoinFileName(const QString& updateFile);

// A file already in place counts when it has the size and checksum; a cancel ends the check
// with false.
bool UpdateFileVerified(const QString& updateFile, qint64 size, const QByteArray& sha256,
                        const std::atomic<bool>* cancel = nullptr);

}  // namespace converter
