/*
 * Works out what the start dialog shows and checks, without touching any widget: the totals with
 * the visible length-policy group, proposed and normalised output names, the name checks when the
 * box is left and on OK, the policy tag and the refusal before a run. Every text comes from
 * albumTexts, mostly the Selectfrm section. Both name checks test in one order: an empty box, then
 * an illegal name, then the file system. On OK the name is also compared with the album's sources
 * before an existing file is weighed. No function keeps state, so they can be called in any order.
 */
#include "album/dialogs/start/StartRules.h"

#include "album/lists/DurationText.h"
#include "album/profiles/OutputOptions.h"
#include "album/render/texts/AlbumTexts.h"
#include "common/RegularFile.h"
#include "common/SameFile.h"
#include "common/TextChecks.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace album {

namespace {

// Looks up the text by section and key and fills its placeholders from args in order.
QString formatted(const char* section, const char* key, const common::FormatArgs& args)
{
    return albumTexts().format(QLatin1String(section), QLatin1String(key), args);
}

}  // namespace

// Example: a relative setting "out" with fallback "/home/v" gives "/home/v/". The slash is added
// after cleanPath because cleanPath removes a trailing one; for the root, "/" stays as it is.
QString outputFolder(const QString& setting, const QString& fallback)
{
    QString folder = setting;
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        folder = fallback;
    folder = QDir::cleanPath(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Example: 3 s + 1 s with 5 pictures gives 20,000,000 µs. A NaN, infinite, zero or negative
// product gives 0.
int64_t albumVideoDuration(double pictureSeconds, double transitionSeconds, int picCount)
{
    const double us = (pictureSeconds + transitionSeconds) * picCount * 1000000.0;
    if (!std::isfinite(us) || us <= 0)
        return 0;
    return static_cast<int64_t>(std::trunc(us));
}

StartTotals startTotals(double pictureSeconds, double transitionSeconds, int picCount, int musicCount,
                        int64_t audioDuration, const AlbumTimeLine& timeLine)
{
    StartTotals t;
    t.VideoDuration = albumVideoDuration(pictureSeconds, transitionSeconds, picCount);
    t.imageTotal = formatted("Selectfrm", "ImageTotal", {FormatDuration(1, t.VideoDuration), int64_t(picCount)});
    // Without music there is nothing to compare: imageMusic stays empty and no group is shown.
    if (musicCount < 1) {
        t.musicTotal = albumText(QStringLiteral("Selectfrm"), QStringLiteral("NoMusic"));
        t.group = PolicyGroup::None;
        return t;
    }
    t.musicTotal = formatted("Selectfrm", "MusicTotal", {FormatDuration(1, audioDuration), int64_t(musicCount)});
    // Example: a 5 s header under which the songs start (musicBegins 0) and 30 s of songs leave 25
    // s heard. Pictures of 28 s then count as longer and the pictures group is shown, although the
    // whole music is longer.
    const int64_t heard = timeLine.musicWithPictures(audioDuration);
    // The comparison is strict: equal lengths choose the music group.
    const bool picturesLonger = heard < t.VideoDuration;
    t.group = picturesLonger ? PolicyGroup::PicFirst : PolicyGroup::MusicFirst;
    // ImageMusic1 says the pictures are longer, ImageMusic that they are shorter: each is shown
    // when it is true.
    const QString label = albumText(QStringLiteral("Selectfrm"),
                                    picturesLonger ? QStringLiteral("ImageMusic1") : QStringLiteral("ImageMusic"));
    // The branch follows the comparison, so the difference is never negative.
    const int64_t difference = picturesLonger ? t.VideoDuration - heard : heard - t.VideoDuration;
    t.imageMusic = label + albumText(QStringLiteral("Selectfrm"), QStringLiteral("Colon")) + FormatDuration(1, difference);
    return t;
}

QString GetOutputFile(const QString& folder, const QString& ext)
{
    return GetOutputFile(folder, albumText(QStringLiteral("Selectfrm"), QStringLiteral("MyVideoAlbum")), ext);
}

QString GetOutputFile(const QString& folder, const QString& base, const QString& ext)
{
    return FreeOutputFileName(folder, base, ext);
}

// Example with ext ".mp4": "Trip.MP4" gives "Trip". ".mp4" alone stays, because the text must be
// longer than ext. An ext of one character or less removes nothing.
QString bareOutputName(const QString& text, const QString& ext)
{
    if (ext.size() > 1 && text.size() > ext.size() && text.endsWith(ext, Qt::CaseInsensitive))
        return text.left(text.size() - ext.size());
    return text;
}

// Example: "Trip.MP4" is kept with the user's case, and "Trip" becomes "Trip.mp4". An ext of one
// character or less is always appended.
QString withOutputExt(const QString& name, const QString& ext)
{
    if (ext.size() > 1 && name.endsWith(ext, Qt::CaseInsensitive))
        return name;
    return name + ext;
}

bool legalOutputName(const QString& name)
{
    if (!common::NoErrorChar(name))
        return false;
    bool onlyBlanksAndDots = true;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        if (c != QLatin1Char(' ') && c != QLatin1Char('.'))
            onlyBlanksAndDots = false;
    }
    // The limit counts UTF-8 bytes, not characters: 128 two-byte characters make 256 bytes and are
    // refused.
    return !onlyBlanksAndDots && name.toUtf8().size() <= 255;
}

NameLeave checkNameOnLeave(const QString& box, const QString& ext, const QString& outputPath,
                           const QString& previousName, bool cancelFocused)
{
    NameLeave r;
    // A box of blanks counts as empty and gets a fresh free name.
    if (box.trimmed().isEmpty()) {
        r.action = NameLeave::Propose;
        r.boxText = GetOutputFile(outputPath, ext);
        return r;
    }
    if (!legalOutputName(box)) {
        r.action = NameLeave::Illegal;
        r.boxText = previousName;
        r.message = albumText(QStringLiteral("Selectfrm"), QStringLiteral("IllegalFN"));
        return r;
    }
    const QString text = withOutputExt(box, ext);
    // Cancel taking the focus drops a typed legal name for a fresh one, so no existence warning
    // pulls the focus back from Cancel.
    if (cancelFocused) {
        r.action = NameLeave::Propose;
        r.boxText = GetOutputFile(outputPath, ext);
        return r;
    }
    const QFileInfo target(outputPath + text);
    // isSymLink also catches a dangling link, for which exists() is false because it follows the
    // link.
    if (target.exists() || target.isSymLink()) {
        r.action = NameLeave::Exists;
        r.boxText = box;
        r.message = formatted("Selectfrm", "FileExist", {text});
        return r;
    }
    r.boxText = text;
    return r;
}

NameOk checkNameOnOk(const QString& box, const QString& ext, const QString& outputPath, const QStringList& sources)
{
    NameOk r;
    if (box.trimmed().isEmpty()) {
        // As when the box is left empty: a fresh name, which exists nowhere.
        r.fileName = GetOutputFile(outputPath, ext);
        return r;
    }
    if (!legalOutputName(box)) {
        r.action = NameOk::Refuse;
        r.message = albumText(QStringLiteral("Selectfrm"), QStringLiteral("IllegalFN"));
        return r;
    }
    r.fileName = withOutputExt(box, ext);
    const QString target = outputPath + r.fileName;
    // Sources are refused before any overwrite question, so even a Yes can never replace an album
    // input.
    for (const QString& source : sources) {
        if (common::sameFile(source, target)) {
            r.action = NameOk::Refuse;
            r.message = formatted("Selectfrm", "SourceFile", {r.fileName});
            return r;
        }
    }
    const QFileInfo info(target);
    // Nothing at the path: the name is accepted as it is.
    if (!info.exists() && !info.isSymLink())
        return r;
    // Only a regular file is ever replaced; a folder, a device or a dangling link is not.
    if (!info.exists() || !common::mayReplaceFile(target)) {
        r.action = NameOk::Refuse;
        r.message = formatted("Selectfrm", "FileExist", {r.fileName});
        return r;
    }
    // Only an existing file that mayReplaceFile allows reaches the question.
    r.action = NameOk::AskOverwrite;
    r.message = formatted("Selectfrm", "Overwrite", {r.fileName});
    return r;
}

// Example: with the pictures group shown and its third box the first ticked, the tag is 3; with
// the music group and its first box ticked, 5. When nothing in the shown group is ticked, the tag
// is 8. The hidden group's buttons are never read.
int lengthPolicyTag(bool picFirstShown, const std::array<bool, 4>& picButtons, const std::array<bool, 3>& musicButtons)
{
    if (picFirstShown) {
        for (int i = 0; i < 4; ++i)
            if (picButtons[i])
                return 1 + i;
        return 8;
    }
    for (int i = 0; i < 3; ++i)
        if (musicButtons[i])
            return 5 + i;
    return 8;
}

StartRefusal checkStartable(int checkedPictures)
{
    StartRefusal r;
    // A count of zero or less refuses the run with the Dialog.NoCheckedImage text.
    if (checkedPictures < 1) {
        r.refused = true;
        r.message = albumText(QStringLiteral("Dialog"), QStringLiteral("NoCheckedImage"));
    }
    return r;
}

}  // namespace album
