#include "converter/queue/update/UpdatePlan.h"

#include "common/RegularFile.h"
#include "platform/net/Addresses.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/evp.h>
#include <unistd.h>

namespace converter {

std::vector<PartRange> PartRanges(qint64 size, int count)
{
    std::vector<PartRange> ranges;
    if (size <= 0 || count < 1)
        return ranges;
    const qint64 partSize = size / count;
    for (int i = 1; i <= count; ++i)
        ranges.push_back({(i - 1) * partSize, i == count ? size - 1 : i * partSize - 1});
    return ranges;
}

QString PartFileName(const QString& updateFolder, qint64 size, int index)
{
    return updateFolder + QString::number(size) + QString::number(index) + QStringLiteral(".tmp");
}

bool CanResumeDown(const QString& updateFolder, qint64 size, int count)
{
    for (int i = 1; i <= count; ++i)
        if (!QFileInfo(PartFileName(updateFolder, size, i)).isFile())
            return false;
    return count > 0;
}

PartStart PlanPartStart(const PartRange& range, bool resume, qint64 bytesOnDisk)
{
    if (!resume || bytesOnDisk <= 0 || bytesOnDisk > range.length())
        return {range.first, 0, 0, true};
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
    Sha256() : ctx_(EVP_MD_CTX_new()) { ok_ = ctx_ && EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) == 1; }
    ~Sha256() { EVP_MD_CTX_free(ctx_); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(const char* data, qint64 n) { ok_ = ok_ && EVP_DigestUpdate(ctx_, data, size_t(n)) == 1; }
    QByteArray result()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!ok_ || EVP_DigestFinal_ex(ctx_, digest, &length) != 1)
            return {};
        return QByteArray(reinterpret_cast<const char*>(digest), int(length));
    }

private:
    EVP_MD_CTX* ctx_;
    bool ok_ = false;
};

// Hashes the file; with copyTo, also appends it there, copied inside the kernel.
bool hashFile(QFile& in, Sha256& hash, QFileDevice* copyTo)
{
    QByteArray buffer(4 * 1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        hash.add(buffer.constData(), n);
    }
    if (!copyTo)
        return true;
    if (!copyTo->flush())
        return false;
    loff_t from = 0;
    qint64 left = in.size();
    while (left > 0) {
        const ssize_t n = ::copy_file_range(in.handle(), &from, copyTo->handle(), nullptr, size_t(left), 0);
        if (n <= 0)
            return false;
        left -= n;
    }
    // The device's own position follows the bytes the kernel appended.
    return copyTo->seek(copyTo->pos() + in.size());
}

}  // namespace

JoinResult MergeFiles(const QString& updateFolder, const QString& updateFile, qint64 size,
                      const std::vector<PartRange>& ranges, const QByteArray& sha256)
{
    qint64 total = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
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
    QFile::remove(updateFile);
    QSaveFile out(updateFile);
    if (!out.open(QIODevice::WriteOnly))
        return JoinResult::WriteFailed;
    Sha256 hash;
    for (size_t i = 0; i < ranges.size(); ++i) {
        QFile part(PartFileName(updateFolder, size, int(i) + 1));
        if (!part.open(QIODevice::ReadOnly) || !hashFile(part, hash, &out))
            return JoinResult::WriteFailed;
    }
    if (hash.result() != sha256) {
        out.cancelWriting();
        removeParts();
        return JoinResult::NotVerified;
    }
    if (!out.commit())
        return JoinResult::WriteFailed;
    removeParts();
    return JoinResult::Verified;
}

bool UpdateFileVerified(const QString& updateFile, qint64 size, const QByteArray& sha256)
{
    QFile in(updateFile);
    if (sha256.size() != 32 || common::GetFileSizeOf(updateFile) != size || !in.open(QIODevice::ReadOnly))
        return false;
    Sha256 hash;
    return hashFile(in, hash, nullptr) && hash.result() == sha256;
}

}  // namespace converter
