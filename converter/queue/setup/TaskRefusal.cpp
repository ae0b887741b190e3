/*
 * Decides whether a queued task may be converted, and words the refusal. A profile that does not
 * fit the source is reported first; after that, a profile line whose needed components are missing
 * here. TaskWillRun adds the check that the inputs are still on disk. DecideStartRefusals gathers
 * the reasons of the checked tasks into the one message Start shows.
 */
#include "converter/queue/setup/TaskRefusal.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/options/SourceFit.h"
#include "converter/queue/profiles/ProfileComponents.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/setup/UnopenedInput.h"

#include <QFileInfo>

namespace converter {

QString TaskRefusal(const TMyRec& rec)
{
    const QString mismatch = ProfileMismatch(rec);
    // A mismatch is returned as it stands. A task without an output set has no profile line to
    // check, so it gets the empty mismatch, which means no refusal.
    if (!mismatch.isEmpty() || !rec.OutFileSet)
        return mismatch;
    const QString& line = rec.OutFileSet->ProfileStr.text();
    const QString missing = ProfileMissingText(line);
    if (missing.isEmpty())
        return {};
    return uiTexts().format(QStringLiteral("RunResult"), QStringLiteral("Unavailable"),
                            {TaskSourceName(rec), ProfileLineTitle(line), missing});
}

bool TaskInputGone(const TMyRec& rec)
{
    // A merged item lists its inputs; other tasks keep their clip lines in that list.
    const QStringList inputs = rec.ImageIndex == TaskKind::MergedItem ? rec.InputFileNameList
                               : rec.OutFileSet                       ? QStringList{rec.OutFileSet->FileName}
                                                                      : QStringList{rec.InputFileName};
    // Only inputs that map to a path are checked, so a DVD text that cannot be parsed gives an
    // empty path and is skipped rather than counted as gone.
    for (const QString& input : inputs)
        if (const QString path = InputPathOnDisk(input); !path.isEmpty() && !QFileInfo::exists(path))
            return true;
    return false;
}

bool TaskWillRun(const TMyRec& rec)
{
    return !TaskInputGone(rec) && TaskRefusal(rec).isEmpty();
}

QString RefusalMessage(const QStringList& reasons)
{
    if (reasons.isEmpty())
        return {};
    // The reasons follow a blank line, one per line: reasons "A" and "B" become the single
    // argument "\n\nA\nB".
    return uiTexts().format(QStringLiteral("RunResult"), QStringLiteral("CannotApply"),
                            {QStringLiteral("\n\n") + reasons.join(QLatin1Char('\n'))});
}

StartRefusals DecideStartRefusals(const std::vector<const TMyRec*>& checkedTasks)
{
    StartRefusals d;
    for (const TMyRec* rec : checkedTasks)
        if (const QString why = TaskRefusal(*rec); !why.isEmpty())
            d.reasons << why;
    d.message = RefusalMessage(d.reasons);
    return d;
}

}  // namespace converter
