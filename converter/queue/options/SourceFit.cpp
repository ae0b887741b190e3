#include "converter/queue/options/SourceFit.h"

#include "common/FileNameBytes.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/options/ProfileReaders.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/scripts/TaskScript.h"
#include "converter/queue/sources/AudioTrackChoice.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace converter {
namespace {

// The name counts only as a whole word between whitespace or the text's ends. "-vn" matches in "
// -vn -sn" but not in "-vnx". The name is escaped, so its characters match literally.
bool hasOption(const QString& options, const char* name)
{
    const QRegularExpression re(QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(QLatin1String(name))));
    return re.match(options).hasMatch();
}

// The chosen audio line the profile refuses: "Keep the original" for a source with several
// sound tracks into a file that holds one, or no sound into a sound-only file. The choice's
// own refusal, also for a profile changed after it.
AudioRefusal chosenLineRefusal(const TOutFileSet& s)
{
    // Only an extra-options text of exactly " -map 0" is read as the keep-all-tracks line, and it
    // is refused only when the source has more than one sound track. A track index of -2 is read
    // as the disable line.
    if (s.MyExtOptions == QLatin1String(" -map 0") && s.IFP_AudioCount > 1)
        return AudioLineRefusal(s.ProfileStr.options(), AudioLineKind::KeepOriginal);
    if (s.IFP_AudioTrackIndex == -2)
        return AudioLineRefusal(s.ProfileStr.options(), AudioLineKind::Disable);
    return AudioRefusal::None;
}

}  // namespace

QString TaskSourceName(const TMyRec& rec)
{
    const TOutFileSet* s = rec.OutFileSet.get();
    // An untrimmed media file is named by its settings' input. A trimmed one, or one whose
    // settings have no file name, falls back to the record's own input name, and other items fall
    // back to their caption.
    if (rec.ImageIndex == TaskKind::MediaFile && s && !s->FileName.isEmpty() && !rec.Trimed)
        return QFileInfo(common::readableFileName(s->FileName)).fileName();
    if (rec.ImageIndex == TaskKind::MediaFile && !rec.InputFileName.isEmpty())
        return QFileInfo(common::readableFileName(rec.InputFileName)).fileName();
    return rec.Caption;
}

bool SourceHasSound(const TOutFileSet& s)
{
    // Either a known first audio stream or a nonzero track count is enough.
    return s.IFP_FirstAudioStreamIndex >= 0 || s.IFP_AudioCount > 0;
}

bool ProfileWritesSoundOnly(const TOutFileSet& s)
{
    // The same cases in which the option builder switches the picture off.
    const TOutputProfileOptions& p = s.ProfileStr.options();
    // These are checked in order: no video at all or "-vn" in the extra options, then an "ogg"
    // sound encoder, then a sound-only container. Formats "M4A" becomes ".m4a" and matches.
    if (IsAudioOnlyProfile(p) || hasOption(s.MyExtOptions, "-vn"))
        return true;
    if (p.A_Encoder.compare(QLatin1String("ogg"), Qt::CaseInsensitive) == 0)
        return true;
    const QString ext = QLatin1Char('.') + p.Formats.toLower();
    return ext == QLatin1String(".ra") || ext == QLatin1String(".aiff") || ext == QLatin1String(".m4a")
           || ext == QLatin1String(".wma") || ext == QLatin1String(".amr");
}

bool ProfileWritesPictureOnly(const TOutFileSet& s)
{
    return hasOption(s.MyExtOptions, "-an");
}

QString ProfileMismatch(const TOutFileSet& s, const QString& name)
{
    // A task without a profile has nothing to check against.
    if (s.ProfileStr.isEmpty())
        return {};
    // The audio line's refusal is reported before the missing-stream checks, so a task that fails
    // both gets only the refusal text.
    if (const AudioRefusal refusal = chosenLineRefusal(s); refusal != AudioRefusal::None)
        return name + QStringLiteral(": ") + AudioRefusalText(refusal);
    if (ProfileWritesSoundOnly(s) && !SourceHasSound(s))
        return uiTexts().format(QStringLiteral("RunResult"), QStringLiteral("NoSound"), {name});
    if (ProfileWritesPictureOnly(s) && !SourceHasPicture(s))
        return uiTexts().format(QStringLiteral("RunResult"), QStringLiteral("NoPicture"), {name});
    return {};
}

QString ProfileMismatch(const TMyRec& rec)
{
    // A record without settings has no mismatch.
    return rec.OutFileSet ? ProfileMismatch(*rec.OutFileSet, TaskSourceName(rec)) : QString();
}

}  // namespace converter
