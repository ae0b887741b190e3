#include "converter/queue/run/TaskOutcome.h"

#include "converter/queue/UiTextTable.h"
#include "common/FileNameBytes.h"
#include "common/UnfinishedOutput.h"
#include "converter/queue/profiles/UniqueOutputName.h"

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

namespace {

// The file the engine wrote: its scratch file, or the output itself.
QString writtenFile(const TaskEnd& end)
{
    return end.unfinishedFile.isEmpty() ? end.outputFile : end.unfinishedFile;
}

// The finished scratch file under the output's name, or under the next free "_N" name when a
// file that may not be replaced appeared there; empty with the system's words when it cannot,
// lost set when the scratch file is gone.
QString publish(const TaskEnd& end, const InputPaths& queueInputs, const InputPaths& taken, QString& error,
                bool& lost)
{
    const auto inUse = [&](const QString& path) {
        return QFileInfo(path).isSymLink() || queueInputs.contains(path) || taken.contains(path);
    };
    QString target = end.outputFile;
    bool replace = end.replacesOldOutput;
    for (int attempt = 0; attempt < 100; ++attempt) {
        switch (common::PublishOutput(end.unfinishedFile, target, replace, &error)) {
        case common::Publish::Done:
            return target;
        case common::Publish::Failed:
            return {};
        case common::Publish::Lost:
            lost = true;
            return {};
        case common::Publish::NameTaken:
            target = MakeUniqueOutputName(end.outputFile, inUse);
            replace = false;
            break;
        }
    }
    error = QStringLiteral("File exists");
    return {};
}

}  // namespace

TaskConclusion ConcludeTask(const TaskEnd& end, const QString& sourceName)
{
    TaskConclusion c;
    const QString written = writtenFile(end);
    if (!end.finished) {
        // Whatever closed it, a part of a film looks finished: it goes. A task the engine
        // never began wrote nothing, and what is under its name is not its work.
        c.removeOutput = end.engineTookIt;
        if (end.userStopped) {
            c.outcome = TaskOutcome::Stopped;
        } else {
            QString error = end.error;
            if (written != end.outputFile)
                error.replace(written, end.outputFile);
            c.reason = DescribeEngineError(sourceName, error, end.outputFile);
        }
        return c;
    }
    const QFileInfo out(written);
    if (written.isEmpty() || !out.isFile() || out.size() <= 0) {
        c.reason = runText("OutputMissing", {sourceName});
        c.removeOutput = true;
        return c;
    }
    c.outcome = TaskOutcome::Done;
    c.outputBytes = out.size();
    c.outputFile = end.outputFile;
    return c;
}

TaskConclusion EndTask(const TaskEnd& end, const QString& sourceName, const InputPaths& queueInputs,
                       const InputPaths& taken)
{
    TaskConclusion c = ConcludeTask(end, sourceName);
    if (c.outcome == TaskOutcome::Done && !end.unfinishedFile.isEmpty()) {
        QString error;
        bool lost = false;
        c.outputFile = publish(end, queueInputs, taken, error, lost);
        if (c.outputFile.isEmpty()) {
            c = TaskConclusion{};
            if (lost) {
                // Gone since the engine finished it: nothing is kept.
                c.reason = runText("OutputMissing", {sourceName});
            } else {
                // The output is whole: it stays under its scratch name, and the user learns where.
                c.reason = runText("NotRenamed", {sourceName, common::readableFileName(end.unfinishedFile),
                                                  common::readableFileName(QFileInfo(end.outputFile).fileName()),
                                                  error});
            }
        }
    }
    if (c.removeOutput)
        RemoveUnfinishedOutput(writtenFile(end), queueInputs);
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
        if (!c.outputFile.isEmpty()) {
            rec.OutputFileName = c.outputFile;
            if (rec.OutFileSet)
                rec.OutFileSet->OutputFileName = c.outputFile;
        }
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
