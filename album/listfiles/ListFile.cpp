/*
 * Turns album item records and album extras into numbered INI sections and back. writeListFile
 * builds the whole text in memory through IniText, writeItem and writeExtras. It then writes that
 * text through QSaveFile in pieces, reports progress, and commits only when every piece was
 * written. readListFile walks the sections of a common::IniFile in order and reads each through
 * SectionValues, so missing or malformed values fall back to defaults. It then range-checks every
 * item, renumbers its Id from the caller's counters and adds a problem line for each correction.
 * The key numbers written by writeItem and writeExtras must match the ones read back here.
 */
#include "album/listfiles/ListFile.h"

#include "common/FileNameBytes.h"
#include "common/IniFile.h"
#include "common/StoredText.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <cmath>

namespace album {

namespace {

// Writes the INI text of one file in memory; numbers in the C locale.
class IniText {
public:
    // Section headers are either item indexes or extras names; readListFile tells the two apart by
    // whether the name parses as an unsigned number.
    void section(const QString& name) { text_ += QLatin1Char('[') + name + QStringLiteral("]\n"); }
    // Stored as the INI writer stores it: whole, on one line.
    void value(int key, const QString& v)
    {
        text_ += QString::number(key) + QLatin1Char('=') + common::IniFile::storedValueText(v) + QLatin1Char('\n');
    }
    // A file or folder: its bytes, whatever they are.
    void name(int key, const QString& v) { value(key, common::storedFileName(v)); }
    void value(int key, int64_t v) { value(key, QString::number(v)); }
    void value(int key, int v) { value(key, QString::number(v)); }
    // Booleans go out as 1 and 0, and SectionValues::boolean reads any nonzero integer back as
    // true.
    void value(int key, bool v) { value(key, QString(v ? QStringLiteral("1") : QStringLiteral("0"))); }
    void value(int key, double v) { value(key, QLocale::c().toString(v, 'g', QLocale::FloatingPointShortest)); }
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Each item becomes a section named by its zero-based position, e.g. the third item is [2]. The
// keys inside need no numeric order because SectionValues looks them up by number. The stored Id
// is read back only to tell pictures from music.
void writeItem(IniText& ini, int index, const TMyRec& r)
{
    ini.section(QString::number(index));
    ini.value(1, r.Text);
    ini.value(2, r.ImageIndex);
    ini.value(3, r.Id);
    ini.value(4, r.CheckState == Qt::Checked);
    ini.name(5, r.OriginalImageFileName);
    ini.name(6, r.ImageFileName);
    ini.value(7, r.PictureDelay);
    ini.value(8, r.TransitionDelay);
    ini.value(9, r.TransitionID);
    ini.value(10, r.ImageSizeW);
    ini.value(11, r.ImageSizeH);
    ini.value(12, r.MusicDuration);
    ini.value(13, r.ImageFormat);
    ini.value(14, r.MusicFormat);
    ini.name(15, r.LrcFileName);
    ini.value(16, r.LrcDelayTime);
    ini.value(42, r.hasAddText);
    ini.value(40, r.AddTexts);
    ini.value(41, r.AddImages);
    ini.value(43, r.hasAddImage);
    ini.name(34, r.AddEdgeImage);
    ini.value(35, r.EnableEdge);
    ini.value(36, r.FlipHorizontal);
    ini.value(37, r.FlipVertical);
    ini.value(38, r.Rotate);
    ini.value(39, r.beEdited);
    ini.value(44, r.LrcTextProperty);
    ini.value(45, int(r.PushPullLen));
    ini.value(46, int(r.LenDirection));
    ini.value(47, r.MusicFileSize);
    ini.value(48, r.MusicFileTime);
}

// Only the picture file gets these sections. readListFile compares their names in lower case. Keys
// restart at 0 in each section because a key only needs to be unique within its own section.
void writeExtras(IniText& ini, const AlbumExtras& e)
{
    ini.section(QStringLiteral("Header"));
    ini.value(0, e.HeaderEnabled);
    ini.value(1, e.HeaderMode);
    ini.name(2, e.HeaderFile);
    ini.value(3, e.HeaderAddTexts);
    ini.value(4, e.HeaderAddImages);
    ini.name(5, e.HeaderEdgeImage);
    ini.value(6, e.HeaderEnableEdge);
    ini.value(7, e.HeaderDuration);
    ini.value(8, e.PlaySongFromHeader);
    ini.section(QStringLiteral("Trailer"));
    ini.value(0, e.TrailerEnabled);
    ini.value(1, e.TrailerMode);
    ini.name(2, e.TrailerFile);
    ini.value(3, e.TrailerAddTexts);
    ini.value(4, e.TrailerAddImages);
    ini.name(5, e.TrailerEdgeImage);
    ini.value(6, e.TrailerEnableEdge);
    ini.value(7, e.TrailerDuration);
    ini.section(QStringLiteral("VFrame"));
    ini.name(0, e.FrameImageFile);
    ini.value(1, e.FrameImageEnabled);
    ini.section(QStringLiteral("BG"));
    ini.name(0, e.BackgroundFile);
    ini.value(1, e.BackgroundEnabled);
}

// The values of one section by key, read in the C locale; a value that is not a number of
// the asked kind gives the default.
class SectionValues {
public:
    SectionValues(const common::IniFile& ini, const QString& section)
    {
        // Keys are trimmed, so ' 5 ' and '5' are the same key. When a section repeats a key,
        // QHash::insert lets the later pair in sectionValues' order replace the earlier one.
        for (const auto& [key, value] : ini.sectionValues(section))
            values_.insert(key.trimmed(), value);
    }
    bool has(int key) const { return values_.contains(QString::number(key)); }
    QString text(int key) const { return values_.value(QString::number(key)); }
    QString name(int key) const { return common::fileNameFromStored(text(key)); }
    // A missing key and text that is not a whole number both give def after trimming, e.g. '12'
    // gives 12 but '12.5' or 'abc' gives def.
    int64_t integer(int key, int64_t def) const
    {
        if (!has(key))
            return def;
        bool ok = false;
        const qlonglong v = text(key).trimmed().toLongLong(&ok);
        return ok ? v : def;
    }
    // Any nonzero integer counts as true, so '2' reads as true; text that is not an integer falls
    // back to def.
    bool boolean(int key, bool def) const { return integer(key, def ? 1 : 0) != 0; }
    // Besides unparsable text, a parsed infinity or NaN also gives def, so delays read from the
    // file are always finite.
    double real(int key, double def) const
    {
        if (!has(key))
            return def;
        bool ok = false;
        const double v = text(key).trimmed().toDouble(&ok);
        return ok && std::isfinite(v) ? v : def;
    }

private:
    QHash<QString, QString> values_;
};

// Narrows a 64-bit reading to int by saturating instead of wrapping, e.g. 5000000000 becomes
// 2147483647 and -5000000000 becomes -2147483648.
int clampedInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

bool writeListFile(const QString& fn, const QList<TMyRec>& items, const AlbumExtras* extras, QString* error,
                   const ListWriteProgress& progress)
{
    // Returning before any file work means an empty list neither creates nor truncates the target,
    // and the caller still sees success.
    if (items.isEmpty())
        return true;
    IniText ini;
    for (int i = 0; i < items.size(); ++i)
        writeItem(ini, i, items[i]);
    if (extras)
        writeExtras(ini, *extras);

    // The folder is created first because QSaveFile cannot open a file in a missing folder; if
    // creation fails, the open below reports the error.
    QDir().mkpath(QFileInfo(fn).absolutePath());
    QSaveFile file(fn);
    // Every failure before commit discards the temporary file through cancelWriting, so the file
    // at fn keeps its previous contents.
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // The text is encoded as UTF-8 with the UTF-8 byte order mark in front, and the whole buffer
    // exists before anything is written.
    const QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + ini.text().toUtf8();
    // Written in item-sized pieces so a caller can follow the progress.
    const qsizetype piece = std::max<qsizetype>(1, bytes.size() / std::max<qsizetype>(1, items.size()));
    int index = 0;
    // The piece size is the byte count divided by the item count, at least 1. E.g. 1000 bytes for
    // 3 items gives pieces of 333 at offsets 0, 333, 666 and 999, the last holding 1 byte. Each
    // piece is flushed, and progress is called at most once per item, here with indexes 0, 1 and 2
    // only.
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        const qsizetype n = std::min(piece, bytes.size() - at);
        if (file.write(bytes.constData() + at, n) != n)
            return fail(file.errorString());
        if (!file.flush())
            return fail(file.errorString());
        if (progress && index < items.size())
            progress(index++, int(items.size()));
    }
    // Commit puts the completed temporary file in place of fn; on failure only the error text is
    // set before returning false.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

ListFileContents readListFile(const QString& fn, int& picIdCount, int& musicIdCount, const QString& tempFolder)
{
    ListFileContents out;
    common::IniFile ini(fn);
    // A missing file yields empty contents with no problem lines.
    if (!ini.exists())
        return out;
    // A damaged file is still read section by section, and its readable items are kept.
    if (ini.looksDamaged())
        out.problems << QStringLiteral("%1: the file is damaged; the readable items are kept.").arg(fn);

    bool anyItem = false;
    bool lastWasPicture = false;
    QStringList ignored;
    for (const QString& section : ini.sections()) {
        bool numeric = false;
        // Only names that parse as an unsigned number are items; every other name is a candidate
        // extras section.
        section.toUInt(&numeric);
        const SectionValues v(ini, section);
        if (!numeric) {
            // Extras count only after at least one kept item, and only while the last kept item
            // was a picture. So extras sections placed before the items, or found in a music file,
            // are skipped.
            if (!anyItem || !lastWasPicture)
                continue;
            // Starting from what earlier sections already set lets [Header], [Trailer], [VFrame]
            // and [BG] each fill in their own part of the same AlbumExtras.
            AlbumExtras e = out.extras.value_or(AlbumExtras{});
            const QString name = section.toLower();
            if (name == QLatin1String("header")) {
                e.HeaderEnabled = v.boolean(0, false);
                e.HeaderMode = clampedInt(v.integer(1, 0));
                e.HeaderFile = v.name(2);
                e.HeaderAddTexts = v.text(3);
                e.HeaderAddImages = v.text(4);
                e.HeaderEdgeImage = v.name(5);
                e.HeaderEnableEdge = v.boolean(6, false);
                // A missing or unreadable duration gives 5; a negative one is raised to 0 and
                // reported.
                e.HeaderDuration = v.integer(7, 5);
                if (e.HeaderDuration < 0) {
                    out.problems << QStringLiteral("[Header]: a negative duration was set to 0.");
                    e.HeaderDuration = 0;
                }
                e.PlaySongFromHeader = v.boolean(8, false);
                // When the song plays from the header, audio starts earlier by the header's
                // length, e.g. a duration of 3000000 gives an offset of -3000000; otherwise the
                // offset is 0.
                e.AudioStartOffset = e.PlaySongFromHeader ? -e.HeaderDuration : 0;
            } else if (name == QLatin1String("trailer")) {
                e.TrailerEnabled = v.boolean(0, false);
                e.TrailerMode = clampedInt(v.integer(1, 0));
                e.TrailerFile = v.name(2);
                e.TrailerAddTexts = v.text(3);
                e.TrailerAddImages = v.text(4);
                e.TrailerEdgeImage = v.name(5);
                e.TrailerEnableEdge = v.boolean(6, false);
                e.TrailerDuration = v.integer(7, 5);
                if (e.TrailerDuration < 0) {
                    out.problems << QStringLiteral("[Trailer]: a negative duration was set to 0.");
                    e.TrailerDuration = 0;
                }
            } else if (name == QLatin1String("vframe")) {
                e.FrameImageFile = v.name(0);
                e.FrameImageEnabled = v.boolean(1, false);
            } else if (name == QLatin1String("bg")) {
                e.BackgroundFile = v.name(0);
                e.BackgroundEnabled = v.boolean(1, false);
            } else {
                // An unknown non-numeric section leaves the extras untouched and is not reported.
                continue;
            }
            out.extras = e;
            continue;
        }

        const QString where = QStringLiteral("[%1]").arg(section);
        const QString file = v.name(5);
        // Key 5, the original file, must name an existing file. Otherwise the item is dropped and
        // reported, and the counters, anyItem and lastWasPicture stay as they were.
        if (file.isEmpty() || !common::isFileAt(file)) {
            out.problems << QStringLiteral("%1: \"%2\" is gone; the item was left out.").arg(where, common::readableFileName(file));
            continue;
        }
        ListFileItem li;
        li.section = section;
        TMyRec& r = li.item;
        r.Text = v.text(1);
        r.ImageIndex = clampedInt(v.integer(2, 0));
        // Picture or music is decided from the stored Id text alone; its number is discarded
        // because a fresh Id is given below.
        const bool picture = v.text(3).contains(QLatin1String(kPictureIdPrefix));
        // An item stored without key 4 comes back checked.
        r.CheckState = v.boolean(4, true) ? Qt::Checked : Qt::Unchecked;
        r.OriginalImageFileName = file;
        r.ImageFileName = v.name(6);
        r.PictureDelay = v.real(7, 2.0);
        r.TransitionDelay = v.real(8, 1.0);
        // Transition, rotation, motion and direction are read as 64-bit values and checked before
        // narrowing, so an out-of-range number cannot wrap into a valid-looking one.
        const int64_t transition = v.integer(9, 1);
        r.ImageSizeW = clampedInt(v.integer(10, 1));
        r.ImageSizeH = clampedInt(v.integer(11, 1));
        r.MusicDuration = v.integer(12, 0);
        r.ImageFormat = v.text(13);
        r.MusicFormat = v.text(14);
        r.MusicFileSize = v.integer(47, 0);
        r.MusicFileTime = v.integer(48, 0);
        r.LrcFileName = v.name(15);
        r.LrcDelayTime = v.integer(16, 0);
        r.hasAddText = v.boolean(42, false);
        r.AddTexts = v.text(40);
        r.AddImages = v.text(41);
        r.hasAddImage = v.boolean(43, false);
        r.AddEdgeImage = v.name(34);
        r.EnableEdge = v.boolean(35, false);
        r.FlipHorizontal = v.boolean(36, false);
        r.FlipVertical = v.boolean(37, false);
        const int64_t rotate = v.integer(38, 0);
        r.beEdited = v.boolean(39, false);
        r.LrcTextProperty = v.text(44);
        const int64_t motion = v.integer(45, 0);
        const int64_t direction = v.integer(46, 0);

        // Checked values: nothing read here is used as an index unchecked. Music items carry
        // no transition or motion of their own, so theirs are set right without a report.
        QStringList& problems = picture ? out.problems : ignored;
        // The transition is clamped rather than reset, e.g. 200 becomes 176 and 0 becomes 1.
        if (transition < kFirstTransition || transition > kLastTransition)
            problems << QStringLiteral("%1: transition %2 lies outside 1..176.").arg(where).arg(transition);
        r.TransitionID = int(std::clamp<int64_t>(transition, kFirstTransition, kLastTransition));
        if (motion < 0 || motion > 3) {
            problems << QStringLiteral("%1: motion %2 lies outside 0..3; the picture stands still.").arg(where).arg(motion);
            r.PushPullLen = 0;
        } else {
            r.PushPullLen = uint8_t(motion);
        }
        // Pan (3) has no direction 0, so its lowest direction is 1. E.g. a pan with direction 0 is
        // set to 1, and any item with direction 12 is set to 8.
        const int64_t lowest = r.PushPullLen == 3 ? 1 : 0;
        if (direction < lowest || direction > 8) {
            problems << QStringLiteral("%1: direction %2 lies outside %3..8.").arg(where).arg(direction).arg(lowest);
            r.LenDirection = uint8_t(std::clamp<int64_t>(direction, lowest, 8));
        } else {
            r.LenDirection = uint8_t(direction);
        }
        // Any other angle is reset to 0 rather than rounded.
        if (rotate != 0 && rotate != 90 && rotate != 180 && rotate != 270) {
            problems << QStringLiteral("%1: rotation %2 is not 0, 90, 180 or 270.").arg(where).arg(rotate);
            r.Rotate = 0;
        } else {
            r.Rotate = int(rotate);
        }
        // A zero display time counts as invalid too. Both times fall back to the reader's
        // defaults, 2.0 and 1.0, under a single report line.
        if (r.PictureDelay <= 0 || r.TransitionDelay < 0) {
            problems << QStringLiteral("%1: a display or transition time below zero was reset.").arg(where);
            if (r.PictureDelay <= 0)
                r.PictureDelay = 2.0;
            if (r.TransitionDelay < 0)
                r.TransitionDelay = 1.0;
        }
        // Sizes below 1 are raised to 1 without a report line.
        if (r.ImageSizeW < 1 || r.ImageSizeH < 1) {
            r.ImageSizeW = std::max(1, r.ImageSizeW);
            r.ImageSizeH = std::max(1, r.ImageSizeH);
        }
        // Unlike the checks above, a negative music length is reported for music items as well.
        if (r.MusicDuration < 0) {
            out.problems << QStringLiteral("%1: a negative music length was set to 0.").arg(where);
            r.MusicDuration = 0;
        }
        if (picture) {
            // A picture index outside 4..7 is taken from the file's extension instead, or set to 4
            // when the extension is not a known picture type.
            if (r.ImageIndex < 4 || r.ImageIndex > 7) {
                const int byName = pictureImageIndex(file);
                r.ImageIndex = byName ? byName : 4;
            }
            // Counters are incremented before use, e.g. a counter of 0 gives Pictrues1. Passing
            // the same counters to further reads keeps their numbers from repeating.
            r.Id = QLatin1String(kPictureIdPrefix) + QString::number(++picIdCount);
        } else {
            r.ImageIndex = kMusicImageIndex;
            r.Id = QLatin1String(kMusicIdPrefix) + QString::number(++musicIdCount);
        }
        // A lyric file that no longer exists is cleared silently, and the item is kept.
        if (!r.LrcFileName.isEmpty() && !common::isFileAt(r.LrcFileName))
            r.LrcFileName.clear();
        // The edited copy belongs to the old Id; the new one is made again from the original.
        if (r.beEdited) {
            const QString copy = QDir(tempFolder).filePath(r.Id + QStringLiteral(".jpg"));
            li.editedCopyMissing = !common::isFileAt(copy);
            r.ImageFileName = li.editedCopyMissing ? r.OriginalImageFileName : copy;
        } else if (r.ImageFileName.isEmpty() || !common::isFileAt(r.ImageFileName)) {
            r.ImageFileName = r.OriginalImageFileName;
        }
        anyItem = true;
        // Only kept items update these flags, so a dropped item never decides whether the extras
        // sections after it are accepted.
        lastWasPicture = picture;
        out.items << li;
    }
    return out;
}

}  // namespace album
