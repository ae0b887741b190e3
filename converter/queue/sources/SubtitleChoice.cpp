/*
 * Decides whether a chosen subtitle file is taken: its extension must be one of the subtitle kinds
 * and the file must yield subtitles at the given frame rate. A refusal carries the program's error
 * text followed by the path in native separators.
 */
#include "converter/queue/sources/SubtitleChoice.h"

#include "converter/queue/UiTextTable.h"
#include "platform/avs/SubtitleClip.h"

#include <QDir>
#include <QFileInfo>

namespace converter {

SubtitleChoice ChooseSubtitleFile(const QString& fileName, double framesPerSecond)
{
    SubtitleChoice c;
    // Only subtitle files: a film chosen through "All Files" is not read through here.
    static const QStringList kSubtitleKinds = {QStringLiteral("srt"), QStringLiteral("ssa"), QStringLiteral("ass"),
                                               QStringLiteral("vtt"), QStringLiteral("webvtt"), QStringLiteral("sub"),
                                               QStringLiteral("idx")};
    // The suffix is compared lowercased, so ".SRT" passes. Because of &&, the file is read only
    // when the suffix matches.
    c.accepted = kSubtitleKinds.contains(QFileInfo(fileName).suffix().toLower()) &&
                 avs::hasReadableSubtitles(fileName.toStdString(), framesPerSecond);
    if (!c.accepted)
        c.message = uiText(QStringLiteral("AddFile"), QStringLiteral("ErrFiles")) + QDir::toNativeSeparators(fileName);
    return c;
}

}  // namespace converter
