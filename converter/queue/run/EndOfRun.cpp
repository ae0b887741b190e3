/*
 * Collects everything a run did not convert into numbered, headed summary lines, and turns an
 * exception message into the text, caption, icon and close decision of the program-wide error
 * message. Entries stay in report order in one list; sections() filters that list by kind three
 * times, and lines() and failureCount() read the same list.
 */
#include "converter/queue/run/EndOfRun.h"

#include "converter/queue/UiTextTable.h"

#include <algorithm>

namespace converter {

bool StoppedItems::listed(int taskId) const
{
    // Id 0 means no task, and such entries are never deduplicated, so two reports with id 0 both
    // appear.
    return taskId != 0
           && std::any_of(entries_.begin(), entries_.end(), [taskId](const Entry& e) { return e.taskId == taskId; });
}

void StoppedItems::addUserStop(const QString& name, int taskId)
{
    if (!listed(taskId))
        entries_.append({name, uiText(QStringLiteral("Finished"), QStringLiteral("UserStop")), Kind::UserStop, taskId});
}

void StoppedItems::add(const QString& name, const QString& error, Kind kind, int taskId)
{
    if (listed(taskId))
        return;
    // A blank reason falls back to the unknown-error text, so no line ends in an empty reason.
    QString reason = error.trimmed();
    if (reason.isEmpty())
        reason = uiText(QStringLiteral("Messages"), QStringLiteral("UnknownError"));
    entries_.append({name, reason, kind, taskId});
}

void StoppedItems::addFailure(const QString& name, const QString& error, int taskId)
{
    add(name, error, Kind::Failure, taskId);
}

void StoppedItems::addRejected(const QString& name, const QString& error, int taskId, UnopenedInput why)
{
    // Only a gone or unreadable source goes under the NotOpened heading; every other why is listed
    // as rejected.
    add(name, error, why == UnopenedInput::GoneOrUnreadable ? Kind::NotOpened : Kind::Rejected, taskId);
}

void StoppedItems::discardUserStops()
{
    entries_.removeIf([](const Entry& e) { return e.kind == Kind::UserStop; });
}

void StoppedItems::clear()
{
    entries_.clear();
}

QList<StoppedItems::Section> StoppedItems::sections() const
{
    QList<Section> out;
    // One counter is shared by all three sections: with two rejected entries and one failure, the
    // lines read 1., 2., and then 3. under the last heading.
    int n = 0;
    const auto section = [&](const QString& heading, std::initializer_list<Kind> kinds) {
        Section s{heading, {}};
        for (const Entry& e : entries_) {
            if (std::find(kinds.begin(), kinds.end(), e.kind) == kinds.end())
                continue;
            // The reasons of our own texts name the file first: it is not named twice.
            const QString text = !e.name.isEmpty() && e.reason.startsWith(e.name)
                                     ? e.reason
                                     : QStringLiteral("%1 -- %2").arg(e.name, e.reason);
            s.lines << QStringLiteral("%1. %2").arg(++n).arg(text);
        }
        if (!s.lines.isEmpty())
            out << s;
    };
    section(uiText(QStringLiteral("AddFile"), QStringLiteral("NotOpened")), {Kind::NotOpened});
    section(uiText(QStringLiteral("AddFile"), QStringLiteral("ErrFiles")), {Kind::Rejected});
    section(uiText(QStringLiteral("Finished"), QStringLiteral("Title")), {Kind::UserStop, Kind::Failure});
    return out;
}

QStringList StoppedItems::lines() const
{
    QStringList out;
    for (const Section& s : sections())
        out << s.lines;
    return out;
}

int StoppedItems::failureCount() const
{
    // Rejected and unopened inputs count as failures too; only user stops are left out.
    int n = 0;
    for (const Entry& e : entries_)
        n += e.kind != Kind::UserStop ? 1 : 0;
    return n;
}

ExceptionReport ReportException(const QString& message, bool fromEncoder, const QString& appTitle, bool converting)
{
    ExceptionReport r;
    QString text = message;
    // A period is added when the last character's code is above '.'. For example, "Disk full"
    // becomes "Disk full.", while text ending in '.', ',' or a space is left as it is.
    if (!text.isEmpty() && text.back().unicode() > QChar(u'.').unicode())
        text += QLatin1Char('.');
    bool damaged = false;
    if (text.contains(QLatin1String("Access violation at address")))
        text = QStringLiteral("内存读写操作出错！请退出软件并重新启动计算机后再试。");
    if (text.contains(QLatin1String("List index out of bounds"))) {
        text = QStringLiteral("程序文件错误！一般是软件安装或升级时出现异常导致。软件将自动打开官方网站的下载页面，请重新下载安装软件后再试。");
        damaged = true;
    }
    // The suffix and icon tell the encoder's errors from the program's own; the fixed texts above
    // are replaced before the suffix is added.
    if (fromEncoder) {
        r.text = text + QStringLiteral("(FF)");
        r.caption = appTitle;
        r.warningIcon = true;
    } else {
        r.text = text + QStringLiteral("(001)");
        r.caption = appTitle + QStringLiteral(" - Error");
    }
    // A running conversion is never ended by an error message on its own.
    r.closeProgram = damaged && !converting;
    return r;
}

}  // namespace converter
