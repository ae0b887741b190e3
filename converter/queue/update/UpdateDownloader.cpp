/*
 * Runs one update download off the main thread. start fixes the part ranges and file names. A
 * control thread then either accepts a verified file already in place, or runs one thread per
 * part, waits for all of them and joins the parts. Part threads report progress through atomic
 * counters that totalBytes sums, and report failures through fields that are read only after each
 * thread is joined. Every thread, HTTP client and the join share the cancel flag, and the outcome
 * reaches the main thread as a posted finished signal.
 */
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
    // Set before waiting, so the control thread and its part threads stop at their next block
    // instead of running the download to its end.
    cancelled_ = true;
    if (control_) {
        control_->wait();
        // Qt's wait is invisible to the thread sanitizer: the thread's end is handed off.
        common::handOffAcquire(&control_);
    }
}

QString UpdateDownloader::UpdateFilePath(const QString& updateFolder, const UpdateAnnouncement& a)
{
    return updateFolder + UpdateFileName(a.url);
}

bool UpdateDownloader::start(const UpdateAnnouncement& announcement)
{
    if (control_)
        return false;
    announcement_ = announcement;
    // The part count is capped at kMaxPartCount because parts_ is a fixed array of that size and
    // is indexed up to partCount(). An announcement with no positive size gives no ranges, and
    // start then fails.
    ranges_ = PartRanges(announcement.size, qMin(announcement.partCount, kMaxPartCount));
    updateFile_ = UpdateFilePath(folder_, announcement);
    if (ranges_.empty() || !QDir().mkpath(folder_))
        return false;
    resuming_ = CanResumeDown(folder_, announcement.size, partCount());
    control_.reset(QThread::create([this] {
        const auto ended = qScopeGuard([this] { common::handOffRelease(&control_); });
        const Outcome outcome = run();
        // After a cancel nothing is posted. The posted call checks again, because a cancel may
        // come while it waits in the main thread's queue.
        if (cancelled_)
            return;
        common::postToMainThread(this, [this, outcome] {
            if (!cancelled_)
                emit finished(outcome);
        });
    }));
    control_->start();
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

UpdateDownloader::Outcome UpdateDownloader::run()
{
    if (UpdateFileVerified(updateFile_, announcement_.size, announcement_.sha256, &cancelled_))
        return Outcome::AlreadyInPlace;
    std::vector<std::unique_ptr<QThread>> parts;
    // A cancel stops further parts from starting, and only the threads that were started are
    // waited for below.
    for (int i = 0; i < partCount() && !cancelled_; ++i) {
        parts.emplace_back(QThread::create([this, i] {
            runPart(i);
            common::handOffRelease(&parts_[i]);
        }));
        parts.back()->start();
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        parts[i]->wait();
        common::handOffAcquire(&parts_[i]);
    }
    return cancelled_ ? Outcome::PartFailed : joinParts();
}

void UpdateDownloader::runPart(int index)
{
    Part& part = parts_[index];
    const PartRange range = ranges_[index];
    const QString fileName = PartFileName(folder_, announcement_.size, index + 1);
    // Example: when resuming, range 100-199 with 40 bytes on disk keeps 39. The request then
    // starts at 139, and the file is cut to 39 bytes and written from there.
    const PartStart plan = PlanPartStart(range, resuming_, QFileInfo(fileName).size());
    part.resumeOffset = plan.resumeOffset;

    QFile file(fileName);
    // resize to the write position drops any bytes past it, including the byte that the plan
    // fetches again.
    const bool opened = file.open(plan.truncate ? QIODevice::WriteOnly | QIODevice::Truncate
                                                : QIODevice::ReadWrite)
                        && file.seek(plan.filePosition) && file.resize(plan.filePosition);
    if (!opened) {
        part.error = file.errorString();
        part.failed = true;
        return;
    }
    platform::net::HttpClient client(proxy_);
    client.setCancelFlag(&cancelled_);
    platform::net::HttpRequest request;
    request.url = announcement_.url;
    // A connection that stays silent this long is lost: the part stays for a resume.
    request.timeoutMs = 60000;
    request.rangeFirst = plan.requestFirst;
    request.rangeLast = range.last;
    const auto result = client.getToFile(request, file, [&part](qint64 n) { part.received = n; });
    // The file is flushed before the result is judged, so a write error that surfaces only at
    // flush also fails the part, with status 0 and the file's error text.
    if (!file.flush() || !result.ok) {
        part.error = result.ok ? file.errorString() : result.error;
        part.status = result.ok ? 0 : result.status;
        part.failed = true;
    }
    file.close();
}

UpdateDownloader::Outcome UpdateDownloader::joinParts()
{
    // The first failed part in index order supplies lastError and lastStatus.
    for (int i = 0; i < partCount(); ++i)
        if (parts_[i].failed) {
            lastError_ = parts_[i].error;
            lastStatus_ = parts_[i].status;
            return Outcome::PartFailed;
        }
    JoinControl control;
    control.cancel = &cancelled_;
    switch (MergeFiles(folder_, updateFile_, announcement_.size, ranges_, announcement_.sha256, control)) {
    case JoinResult::Verified:
        return Outcome::Verified;
    case JoinResult::PartsBroken:
    case JoinResult::Cancelled:
        return Outcome::PartFailed;
    case JoinResult::NotVerified:
        return Outcome::NotVerified;
    case JoinResult::WriteFailed:
        break;
    }
    return Outcome::WriteFailed;
}

}  // namespace converter
