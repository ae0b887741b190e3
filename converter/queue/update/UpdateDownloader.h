#pragma once
// Downloads one announced update in byte ranges at once, one thread and HTTP client per part,
// into the part files of the update folder, resuming them when all exist; then joins and
// verifies them (UpdatePlan.h).
//
// Threads: each part thread writes only its own counters (atomics) and its part file; the
// main thread reads the counters (totalBytes) whenever it likes. When the last part thread
// ends, finished runs on the main thread with the outcome, unless cancel() came first. A part
// whose request failed is never counted as done: the outcome is then PartFailed and the
// parts stay for a resume. The destructor cancels and waits for the part threads.

#include "converter/queue/update/UpdatePlan.h"
#include "converter/queue/update/UpdateReply.h"
#include "platform/os/ProxySettings.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class QThread;

namespace converter {

class UpdateDownloader : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Verified, PartFailed, NotVerified, WriteFailed };

    UpdateDownloader(QString updateFolder, platform::os::ProxySettings proxy, QObject* parent = nullptr);
    ~UpdateDownloader() override;

    // The file the download becomes.
    static QString UpdateFilePath(const QString& updateFolder, const UpdateAnnouncement& a);

    // Starts the part threads; false (nothing started) when the folder cannot be made.
    bool start(const UpdateAnnouncement& announcement);
    void cancel();

    bool resuming() const { return resuming_; }
    int partCount() const { return int(ranges_.size()); }
    qint64 totalBytes() const;  // received now plus kept from earlier attempts
    QString updateFile() const { return updateFile_; }
    // A failed part's own text (a detail); read once finished has come.
    QString lastError() const { return lastError_; }

signals:
    void finished(converter::UpdateDownloader::Outcome outcome);

private:
    struct Part {
        std::atomic<qint64> received{0};
        std::atomic<qint64> resumeOffset{0};
        std::atomic<bool> failed{false};
        QString error;  // written by the part thread before it ends
    };
    void runPart(int index);
    void waitForParts();  // on the main thread
    Outcome joinParts();  // on the last part's thread

    QString folder_;
    platform::os::ProxySettings proxy_;
    UpdateAnnouncement announcement_;
    std::vector<PartRange> ranges_;
    QString updateFile_;
    QString lastError_;  // written by the joining thread before the hand-off
    bool resuming_ = false;
    std::array<Part, kMaxPartCount> parts_;
    std::atomic<int> partsEnded_{0};
    std::atomic<bool> cancelled_{false};
    std::vector<std::unique_ptr<QThread>> threads_;
};

}  // namespace converter
