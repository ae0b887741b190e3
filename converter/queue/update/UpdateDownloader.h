#pragma once
// Downloads one announced update in byte ranges at once, one thread and HTTP client per part,
// into the part files of the update folder, resuming them when all exist; then joins and
// verifies them (UpdatePlan.h). A verified file already in place is taken as it is.
//
// Threads: one control thread checks a file in place, starts the part threads, waits for
// them and joins; nothing of that runs on the main thread, however large the file. Each part
// thread writes only its own counters (atomics) and its part file; the main thread reads the
// counters (totalBytes) whenever it likes. When the control thread is done, finished runs on
// the main thread with the outcome, unless cancel() came first. cancel() never waits: the
// requests, the check and the join stop at their next block. A part whose request failed is
// never counted as done: the outcome is then PartFailed and the parts stay for a resume. The
// destructor cancels and waits for the threads, which never wait for the main thread.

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
    enum class Outcome { Verified, AlreadyInPlace, PartFailed, NotVerified, WriteFailed };

    UpdateDownloader(QString updateFolder, platform::os::ProxySettings proxy, QObject* parent = nullptr);
    ~UpdateDownloader() override;

    // The file the download becomes.
    static QString UpdateFilePath(const QString& updateFolder, const UpdateAnnouncement& a);

    // Starts the work; false (nothing started) when the folder cannot be made or the
    // announcement has no part to fetch.
    bool start(const UpdateAnnouncement& announcement);
    void cancel();

    bool resuming() const { return resuming_; }
    int partCount() const { return int(ranges_.size()); }
    qint64 totalBytes() const;  // received now plus kept from earlier attempts
    QString updateFile() const { return updateFile_; }
    // A failed part's own text (a detail) and its HTTP status (0: no answer); read once
    // finished has come.
    QString lastError() const { return lastError_; }
    int lastStatus() const { return lastStatus_; }

signals:
    void finished(converter::UpdateDownloader::Outcome outcome);

private:
    struct Part {
        std::atomic<qint64> received{0};
        std::atomic<qint64> resumeOffset{0};
        bool failed = false;  // written by the part thread, read after it was joined
        int status = 0;
        QString error;
    };
    Outcome run();          // the control thread
    void runPart(int index);
    Outcome joinParts();

    QString folder_;
    platform::os::ProxySettings proxy_;
    UpdateAnnouncement announcement_;
    std::vector<PartRange> ranges_;
    QString updateFile_;
    QString lastError_;  // written by the control thread before the hand-off
    int lastStatus_ = 0;
    bool resuming_ = false;
    std::array<Part, kMaxPartCount> parts_;
    std::atomic<bool> cancelled_{false};
    std::unique_ptr<QThread> control_;
};

}  // namespace converter
