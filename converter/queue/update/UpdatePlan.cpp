/*
 * Plans and finishes an update download without the network. It splits the size into inclusive
 * byte ranges, names one part file per range, chooses where each part resumes, and joins the parts
 * while hashing them with SHA-256. The join and the in-place check both read in 1 MiB blocks with
 * pread and poll an optional cancel flag between blocks. A join writes a side file, syncs it, and
 * renames it over the update file only when the hash matches.
 */
#include "converter/queue/update/UpdatePlan.h"

#include "common/RegularFile.h"
#include "platform/net/Addresses.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <cerrno>
#include <unistd.h>

namespace converter {

std::vector<PartRange> PartRanges(qint64 size, int count)
{
    std::vector<PartRange> ranges;
    if (size <= 0 || count < 1)
        return ranges;
    // Clamping to size keeps every part at least one byte long. Example: size 7 in 2 parts gives
    // partSize 3 and the ranges 0-2 and 3-6.
    count = int(qMin<qint64>(count, size));
    const qint64 partSize = size / count;
    for (int i = 1; i <= count; ++i)
        ranges.push_back({(i - 1) * partSize, i == count ? size - 1 : i * partSize - 1});
    return ranges;
}

QString PartFileName(const QString& updateFolder, qint64 size, int index)
{
    // The folder text is joined as it stands, with no separator added: size 500 and index 2 give
    // the folder text followed by 5002.tmp.
    return updateFolder + QString::number(size) + QString::number(index) + QStringLiteral(".tmp");
}

bool CanResumeDown(const QString& updateFolder, qint64 size, int count)
{
    for (int i = 1; i <= count; ++i)
        if (!QFileInfo(PartFileName(updateFolder, size, i)).isFile())
            return false;
    // With count 0 the loop finds nothing missing, so this line keeps a zero-part download from
    // counting as a resume.
    return count > 0;
}

PartStart PlanPartStart(const PartRange& range, bool resume, qint64 bytesOnDisk)
{
    // An empty file, or one longer than its range, restarts the part from the range's first byte,
    // with the file truncated.
    if (!resume || bytesOnDisk <= 0 || bytesOnDisk > range.length())
        return {range.first, 0, 0, true};
    // The last byte on disk is not counted as kept, so it is fetched again with the rest.
    const qint64 kept = bytesOnDisk - 1;
    return {range.first + kept, kept, kept, false};
}

QString UpdateFileName(const QUrl& address)
{
    const QString name = address.fileName();
    return platform::net::isPlainFileName(name) ? name : QStringLiteral("update.bin");
}

QString SpeedText(const QString& downloading, const QString& resumeText, qint64 bytesPerSecond)
{
    constexpr qint64 kMB = 1027 * 1027;
    if (bytesPerSecond >= kMB)
        return downloading + QStringLiteral("  - %1 [ %2 MB/s ]").arg(resumeText).arg(double(bytesPerSecond) / kMB, 0, 'f', 2);
    return downloading + QStringLiteral("  - %1 [ %2 KB/s ]").arg(resumeText).arg(bytesPerSecond / 1027, 3);
}

namespace {

// SHA-256 through OpenSSL (hardware-accelerated where the processor has it): the join hashes
// hundreds of megabytes.
class Sha256 {
public:
    // ok_ latches the first OpenSSL failure. result then returns an empty array, which never
    // equals a 32-byte checksum.
    Sha256() : ctx_(EVP_MD_CTX_new()) { ok_ = ctx_ && EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) == 1; }
    ~Sha256() { EVP_MD_CTX_free(ctx_); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(const char* data, qint64 n) { ok_ = ok_ && EVP_DigestUpdate(ctx_, data, size_t(n)) == 1; }
    QByteArray result()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // EVP_DigestFinal_ex ends the digest, so result serves once per object.
        if (!ok_ || EVP_DigestFinal_ex(ctx_, digest, &length) != 1)
            return {};
        return QByteArray(reinterpret_cast<const char*>(digest), int(length));
    }

private:
    EVP_MD_CTX* ctx_;
    bool ok_ = false;
};

constexpr qint64 kBlock = 1024 * 1024;

bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load();
}

// n bytes at offset, read whole; false on an error or an early end.
bool readFully(int fd, char* data, qint64 n, qint64 offset)
{
    while (n > 0) {
        // pread reads at an explicit offset and does not move the descriptor's position. A read
        // interrupted by a signal is retried, and a zero return (end of file) fails.
        const ssize_t got = ::pread(fd, data, size_t(n), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        n -= got;
        offset += got;
    }
    return true;
}

bool writeFully(int fd, const char* data, qint64 n, qint64 offset)
{
    while (n > 0) {
        const ssize_t put = ::pwrite(fd, data, size_t(n), off_t(offset));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        n -= put;
        offset += put;
    }
    return true;
}

// Appends length bytes of in to out at outOffset and hashes the bytes written, block by block.
// After the first failed fast copy the rest goes through plain reads and writes.
bool appendHashed(int in, qint64 length, int out, qint64 outOffset, Sha256& hash, QByteArray& buffer,
                  const JoinControl& control, bool& fast, bool& stopped)
{
    for (qint64 done = 0; done < length;) {
        if (cancelled(control.cancel)) {
            stopped = true;
            return false;
        }
        const qint64 n = qMin(kBlock, length - done);
        // The kernel copy may move fewer bytes than asked. done advances by what it reports, so
        // the next pass picks up the rest.
        qint64 copied = fast ? control.fastCopy(in, done, out, outOffset + done, n) : -1;
        if (copied > 0) {
            // What the kernel wrote, read back from the file kept.
            if (!readFully(out, buffer.data(), copied, outOffset + done))
                return false;
        } else {
            // A zero or negative result turns fast copying off for the rest of the join, later
            // parts included, because fast is shared by reference.
            fast = false;
            if (!readFully(in, buffer.data(), n, done) || !writeFully(out, buffer.constData(), n, outOffset + done))
                return false;
            copied = n;
        }
        hash.add(buffer.constData(), copied);
        done += copied;
    }
    return true;
}

}  // namespace

qint64 KernelCopy(int from, qint64 fromOffset, int to, qint64 toOffset, qint64 bytes)
{
    // Local offset copies are passed, so neither descriptor's file position moves.
    loff_t inAt = fromOffset;
    loff_t outAt = toOffset;
    return ::copy_file_range(from, &inAt, to, &outAt, size_t(bytes), 0);
}

QString JoinFileName(const QString& updateFile)
{
    return updateFile + QStringLiteral(".join");
}

JoinResult MergeFiles(const QString& updateFolder, const QString& updateFile, qint64 size,
                      const std::vector<PartRange>& ranges, const QByteArray& sha256, const JoinControl& control)
{
    qint64 total = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        // Sizes are checked before anything is written or removed, so a short part ends the join
        // with the parts still on disk.
        if (QFileInfo(PartFileName(updateFolder, size, int(i) + 1)).size() != ranges[i].length())
            return JoinResult::PartsBroken;
        total += ranges[i].length();
    }
    const auto removeParts = [&] {
        for (size_t i = 0; i < ranges.size(); ++i)
            QFile::remove(PartFileName(updateFolder, size, int(i) + 1));
    };
    if (total != size || ranges.empty() || sha256.size() != 32) {
        removeParts();
        return JoinResult::NotVerified;
    }
    // Any earlier update file is removed before joining, so a failed join leaves nothing under the
    // final name.
    QFile::remove(updateFile);
    const QString joinName = JoinFileName(updateFile);
    QFile out(joinName);
    // Read and written through its descriptor: the bytes copied are read back for the hash.
    if (!out.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return JoinResult::WriteFailed;
    const auto drop = [&](JoinResult result) {
        out.close();
        QFile::remove(joinName);
        return result;
    };
    Sha256 hash;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    bool fast = bool(control.fastCopy);
    qint64 written = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        QFile part(PartFileName(updateFolder, size, int(i) + 1));
        bool stopped = false;
        if (!part.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
            || !appendHashed(part.handle(), ranges[i].length(), out.handle(), written, hash, buffer, control, fast,
                             stopped))
            return drop(stopped ? JoinResult::Cancelled : JoinResult::WriteFailed);
        written += ranges[i].length();
    }
    // A mismatch deletes the parts as well as the join file, so the next attempt finds no parts to
    // resume and downloads from nothing.
    if (hash.result() != sha256) {
        removeParts();
        return drop(JoinResult::NotVerified);
    }
    // The join file is synced before the rename, so its bytes reach the disk before it takes the
    // final name.
    if (::fsync(out.handle()) != 0)
        return drop(JoinResult::WriteFailed);
    out.close();
    if (::rename(QFile::encodeName(joinName).constData(), QFile::encodeName(updateFile).constData()) != 0) {
        QFile::remove(joinName);
        return JoinResult::WriteFailed;
    }
    removeParts();
    return JoinResult::Verified;
}

bool UpdateFileVerified(const QString& updateFile, qint64 size, const QByteArray& sha256,
                        const std::atomic<bool>* cancel)
{
    QFile in(updateFile);
    // The size is compared first, so a file of the wrong size is rejected without being read.
    if (sha256.size() != 32 || common::GetFileSizeOf(updateFile) != size
        || !in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    Sha256 hash;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const qint64 n = qMin(kBlock, size - done);
        if (cancelled(cancel) || !readFully(in.handle(), buffer.data(), n, done))
            return false;
        hash.add(buffer.constData(), n);
        done += n;
    }
    return hash.result() == sha256;
}

}  // namespace converter
