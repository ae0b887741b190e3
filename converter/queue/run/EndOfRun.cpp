#include "converter/queue/run/EndOfRun.h"

#include "converter/queue/UiTextTable.h"

#include <algorithm>

namespace converter {

bool StoppedItems::listed(int taskId) const
{
    return taskId != 0
           && std::any_of(entries_.begin(), entries_.end(), [taskId](const Entry& e) { return e.taskId == taskId; });
}

void StoppedItems::addUserStop(const QString& name, int taskId)
{
    if (!listed(taskId))
        entries_.append({name, uiText(QStringLiteral("Finished"), QStringLiteral("UserStop")), false, taskId});
}

void StoppedItems::addFailure(const QString& name, const QString& error, int taskId)
{
    if (listed(taskId))
        return;
    QString reason = error.trimmed();
    if (reason.isEmpty())
        reason = uiText(QStringLiteral("Messages"), QStringLiteral("UnknownError"));
    entries_.append({name, reason, true, taskId});
}

void StoppedItems::discardUserStops()
{
    entries_.removeIf([](const Entry& e) { return !e.failure; });
}

void StoppedItems::clear()
{
    entries_.clear();
}

QStringList StoppedItems::lines() const
{
    QStringList out;
    for (int i = 0; i < entries_.size(); ++i)
        out << QStringLiteral("%1. %2 -- %3").arg(i + 1).arg(entries_[i].name, entries_[i].reason);
    return out;
}

int StoppedItems::failureCount() const
{
    int n = 0;
    for (const Entry& e : entries_)
        n += e.failure ? 1 : 0;
    return n;
}

ExceptionReport ReportException(const QString& message, bool fromEncoder, const QString& appTitle, bool converting)
{
    ExceptionReport r;
    QString text = message;
    if (!text.isEmpty() && text.back().unicode() > QChar(u'.').unicode())
        text += QLatin1Char('.');
    bool damaged = false;
    if (text.contains(QLatin1String("Access violation at address")))
        text = QStringLiteral("内存读写操作出错！请退出软件并重新启动计算机后再试。");
    if (text.contains(QLatin1String("List index out of bounds"))) {
        text = QStringLiteral("程序文件错误！一般是软件安装或升级时出现异常导致。软件将自动打开官方网站的下载页面，请重新下载安装软件后再试。");
        damaged = true;
    }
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
