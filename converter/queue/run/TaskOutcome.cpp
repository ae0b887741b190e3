#include "converter/queue/run/TaskOutcome.h"

#include "converter/queue/UiTextTable.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace converter {

namespace {

QString runText(const char* key, const common::FormatArgs& args)
{
    return uiTexts().format(QStringLiteral("RunResult"), QLatin1String(key), args);
}

}  // namespace

QString DescribeEngineError(const QString& sourceName, const QString& error, const QString& outputFile)
{
    if (error.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive))
        return runText("DiskFull", {sourceName});
    QString text = error.trimmed();
    if (!outputFile.isEmpty())
        text.replace(outputFile, QFileInfo(outputFile).fileName());
    // Our scratch files (scripts, temporary outputs) mean nothing to the user: the source does.
    static const QRegularExpression scratch(QStringLiteral("[^\\s'\"]*~temp[^\\s'\"]*"));
    text.replace(scratch, sourceName);
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text.isEmpty())
        text = QStringLiteral("?");
    return runText("Failure", {sourceName, text});
}

TaskConclusion ConcludeTask(const TaskEnd& end, const QString& sourceName)
{
    TaskConclusion c;
    if (!end.finished) {
        // Whatever closed it, a part of a film looks finished: it goes. A task the engine
        // never began wrote nothing, and what is under its name is not its work.
        c.removeOutput = end.engineTookIt;
        if (end.userStopped)
            c.outcome = TaskOutcome::Stopped;
        else
            c.reason = DescribeEngineError(sourceName, end.error, end.outputFile);
        return c;
    }
    const QFileInfo out(end.outputFile);
    if (end.outputFile.isEmpty() || !out.isFile() || out.size() <= 0) {
        c.reason = runText("OutputMissing", {sourceName});
        c.removeOutput = true;
        return c;
    }
    c.outcome = TaskOutcome::Done;
    c.outputBytes = out.size();
    return c;
}

TaskConclusion EndTask(const TaskEnd& end, const QString& sourceName, const InputPaths& queueInputs)
{
    const TaskConclusion c = ConcludeTask(end, sourceName);
    if (c.removeOutput)
        RemoveUnfinishedOutput(end.outputFile, queueInputs);
    return c;
}

QString OutputSizeText(int64_t bytes)
{
    return QString::asprintf("%.2fMB", double(bytes) / 1024 / 1024);
}

void MarkTaskFailed(TMyRec& rec, const QString& reason)
{
    rec.Progress = kProgressFailed;
    rec.FailReason = reason;
}

void ApplyConclusion(TMyRec& rec, const TaskConclusion& c)
{
    switch (c.outcome) {
    case TaskOutcome::Done:
        rec.Progress = 100;
        rec.FailReason.clear();
        rec.OutputSize = OutputSizeText(c.outputBytes);
        break;
    case TaskOutcome::Failed:
        MarkTaskFailed(rec, c.reason);
        break;
    case TaskOutcome::Stopped:
        break;
    }
}

bool RemoveUnfinishedOutput(const QString& outputFile, const InputPaths& queueInputs)
{
    const QFileInfo info(outputFile);
    if (outputFile.isEmpty() || info.isSymLink() || !info.isFile() || queueInputs.contains(outputFile))
        return false;
    return QFile::remove(outputFile);
}

}  // namespace converter
