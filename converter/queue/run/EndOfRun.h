#pragma once
// The end of a run without a window: the lines of the stopped-items list (tasks the user
// stopped and tasks that ended unfinished or with an error), what follows the run (the
// completion message and the after-done action), and the text of the program-wide error
// message.

#include "converter/queue/setup/UnopenedInput.h"
#include "platform/os/AfterDone.h"

#include <QString>
#include <QStringList>

namespace converter {

// After-done modes ("AfterDone") and what follows a run, shared with the album maker.
using platform::os::AfterDoneDecision;
using platform::os::AfterDoneMode;

// The stopped-items list of a run, the one summary of everything that did not convert, shown
// when the run has ended. A task (by its non-zero id) is listed once, however often it is
// reported.
class StoppedItems {
public:
    // A task the user stopped ([Finished] "UserStop").
    void addUserStop(const QString& name, int taskId = 0);
    // A task that failed in conversion (not stopped by the user); error is the reason in the
    // interface language.
    void addFailure(const QString& name, const QString& error, int taskId = 0);
    // A task whose input the run's set-up could not open: one of the rejected lines, headed by
    // why (a source gone or unreadable, or of no format the decoder knows).
    void addRejected(const QString& name, const QString& error, int taskId = 0,
                     UnopenedInput why = UnopenedInput::Unrecognised);
    // Stop All discards what the user stopped; failures stay reported.
    void discardUserStops();
    void clear();

    // One part of the summary: its heading and its lines.
    struct Section {
        QString heading;
        QStringList lines;
    };
    // The summary in the order shown: the rejected lines whose sources are gone or unreadable
    // under [AddFile] "NotOpened", the others under [AddFile] "ErrFiles", then the stopped and
    // failed tasks under [Finished] "Title"; an empty part is left out. Lines are numbered
    // across all: "n. name -- reason", or "n. reason" when the reason begins with the name
    // already.
    QList<Section> sections() const;
    // The lines of every section, in order.
    QStringList lines() const;
    bool isEmpty() const { return entries_.isEmpty(); }
    int failureCount() const;

private:
    enum class Kind { UserStop, Failure, Rejected, NotOpened };
    struct Entry {
        QString name;
        QString reason;
        Kind kind = Kind::Failure;
        int taskId = 0;
    };
    bool listed(int taskId) const;
    void add(const QString& name, const QString& error, Kind kind, int taskId);
    QList<Entry> entries_;
};

// What follows a run: a stopped-items list (stopped or failed tasks) ends it without message
// or action; so do rejected files, except that the output folder still opens; Stop All
// leaves only the opening of the output folder.
inline AfterDoneDecision DecideAfterDone(int mode, bool userStoppedAll, bool anyStoppedOrFailed, bool anyRejected)
{
    return platform::os::DecideAfterDone(mode, userStoppedAll, anyStoppedOrFailed, anyRejected,
                                         platform::os::AfterUserStop::OpenFolderOnly);
}

// The program-wide error message for an exception that reached the event loop.
struct ExceptionReport {
    QString text;
    QString caption;
    bool warningIcon = false;   // the encoder's own errors; otherwise an error icon
    bool closeProgram = false;  // a damaged installation: open the product page and close
};
ExceptionReport ReportException(const QString& message, bool fromEncoder, const QString& appTitle,
                                bool converting);

}  // namespace converter
