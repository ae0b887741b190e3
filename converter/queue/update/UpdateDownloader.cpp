#include "converter/queue/update/UpdateDownloader.h"

#include "common/MainThreadHandOff.h"
#include "platform/net/HttpClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

namespace converter {

UpdateDownloader::UpdateDownloader(QString updateFolder, platform::os::ProxySettings proxy, QObject* parent)
    : QObject(parent), folder_(std::move(updateFolder)), proxy_(std::move(proxy))
{
}

UpdateDownloader::~UpdateDownloader()
{
    cancelled_ = true;
    waitForParts();
}

void UpdateDownloader::waitForParts()
{
    for (auto& t : threads_)
        t->wait();
    // Qt's wait is invisible to the thread sanitizer: the part threads' ends are handed off.
    common::handOffAcquire(&threads_);
}

QString UpdateDownloader::UpdateFilePath(const QString& updateFolder, const UpdateAnnouncement& a)
{
    return updateFolder + UpdateFileName(a.url);
}

bool UpdateDownloader::start(const UpdateAnnouncement& announcement)
{
    announcement_ = announcement;
    ranges_ = PartRanges(announcement.size, announcement.partCount);
    updateFile_ = UpdateFilePath(folder_, announcement);
    if (ranges_.empty() || !QDir().mkpath(folder_))
        return false;
    resuming_ = CanResumeDown(folder_, announcement.size, partCount());
    for (int i = 0; i < partCount(); ++i) {
        threads_.emplace_back(QThread::create([this, i] { runPart(i); }));
        threads_.back()->start();
    }
    return true;
}

void UpdateDownloader::cancel()
{
    cancelled_ = true;
}

qint64 UpdateDownloader::totalBytes() const
{
    qint64 total = 0;
    for (int i = 0; i < partCount(); ++i)
        total += parts_[i].received + parts_[i].resumeOffset;
    return total;
}

void UpdateDownloader::runPart(int index)
{
    // Everything this thread did to the downloader is seen by whoever waited for it.
    const auto ended = qScopeGuard([this] { common::handOffRelease(&threads_); });
    Part& part = parts_[index];
    const PartRange range = ranges_[index];
    const QString fileName = PartFileName(folder_, announcement_.size, index + 1);
    const PartStart plan = PlanPartStart(range, resuming_, QFileInfo(fileName).size());
    part.resumeOffset = plan.resumeOffset;

    QFile file(fileName);
    const bool opened = file.open(plan.truncate ? QIODevice::WriteOnly | QIODevice::Truncate
                                                : QIODevice::ReadWrite)
                        && file.seek(plan.filePosition) && file.resize(plan.filePosition);
    if (!opened) {
        part.error = file.errorString();
        part.failed = true;
    } else {
        platform::net::HttpClient client(proxy_);
        client.setCancelFlag(&cancelled_);
        platform::net::HttpRequest request;
        request.url = announcement_.url;
        // A connection that stays silent this long is lost: the part stays for a resume.
        request.timeoutMs = 60000;
        request.rangeFirst = plan.requestFirst;
        request.rangeLast = range.last;
        const auto result = client.getToFile(request, file, [&part](qint64 n) { part.received = n; });
        if (!file.flush() || !result.ok) {
            part.error = result.ok ? file.errorString() : result.error;
            part.failed = true;
        }
        file.close();
    }
    // The last part to end joins: every other part file is closed by then. The join runs here,
    // never on the main thread, however large the file.
    if (partsEnded_.fetch_add(1) + 1 != partCount() || cancelled_)
        return;
    const Outcome outcome = joinParts();
    common::postToMainThread(this, [this, outcome] {
        waitForParts();
        if (!cancelled_)
            emit finished(outcome);
    });
}

UpdateDownloader::Outcome UpdateDownloader::joinParts()
{
    for (int i = 0; i < partCount(); ++i)
        if (parts_[i].failed) {
            lastError_ = parts_[i].error;
            return Outcome::PartFailed;
        }
    switch (MergeFiles(folder_, updateFile_, announcement_.size, ranges_, announcement_.sha256)) {
    case JoinResult::Verified:
        return Outcome::Verified;
    case JoinResult::PartsBroken:
        return Outcome::PartFailed;
    case JoinResult::NotVerified:
        return Outcome::NotVerified;
    case JoinResult::WriteFailed:
        break;
    }
    return Outcome::WriteFailed;
}

}  // namespace converter
