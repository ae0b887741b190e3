#include "converter/queue/update/UpdatePlan.h"

#include "platform/net/Addresses.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

bool hashFile(QFile& in, QCryptographicHash& hash, QIODevice* copyTo)
{
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        hash.addData(QByteArrayView(buffer.constData(), n));
        if (copyTo && copyTo->write(buffer.constData(), n) != n)
            return false;
    }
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
    QCryptographicHash hash(QCryptographicHash::Sha256);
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
    if (sha256.size() != 32 || QFileInfo(updateFile).size() != size || !in.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hashFile(in, hash, nullptr) && hash.result() == sha256;
}

}  // namespace converter
