/*
 * Turns a profile line into the editor's box states and the box texts back into a line, checks
 * typed values and titles, and writes the per-user profile file. A line is split by
 * SplitProfileLine into eight values and a lists cell of eight "&"-separated lists, each of
 * "|"-separated items. GetProfileOptions and BuildProfileLineFromBoxes map the stored word
 * "Original" to and from the UI text, so a line read and then rebuilt unchanged comes out the
 * same. UserProfileFile scrambles each value with its key, and every write and rename goes through
 * change, which makes one batched replacement of the file.
 */
#include "converter/editing/ProfileSettings.h"

#include "common/IniFile.h"
#include "common/ProfileScramble.h"
#include "converter/queue/profiles/ProfileLine.h"

#include <QFileInfo>
#include <QDir>
#include <cmath>

namespace converter::editing {
namespace {

// The spelling a line stores; the boxes show originalText in its place.
const QString kOriginal = QStringLiteral("Original");

// Positions of the eight lists in a line's lists cell, in that order.
enum List { Sizes, VideoEncoders, FrameRates, VideoBitRates, SampleRates, AudioEncoders, Channels, AudioBitRates };

// Padding to eight lets callers index any List even when the lists cell is short or absent, for
// example "a|b&c" gives "a|b", "c" and six empty lists.
QStringList listsOf(const ProfileLineParts& parts) {
    QStringList lists = parts.lists.split(QLatin1Char('&'));
    while (lists.size() < 8) lists.append(QString());
    return lists;
}

// The items of a choice list as the editor shows them.
QStringList boxItems(const QString& list, bool keepEmptyLast, bool upper, bool original,
                     const QString& originalText) {
    // An empty list splits into one empty item, which is dropped unless keepEmptyLast. With
    // keepEmptyLast, "44100|" keeps an empty choice after "44100".
    const QStringList raw = list.split(QLatin1Char('|'));
    QStringList items;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const bool last = i == raw.size() - 1;
        QString item = raw[i];
        if (last && item.isEmpty() && !keepEmptyLast) continue;
        // "Original" reads as the UI text except as the last item, which is shown as written.
        if (original && !last && item == kOriginal) item = originalText;
        items << (upper ? item.toUpper() : item);
    }
    return items;
}

// Shows a value and selects its item; a value that is not an item is put first.
void selectOrInsert(ProfileBox& box, const QString& value) {
    box.text = value;
    box.index = box.items.indexOf(value);
    if (box.index < 0) {
        // For example, items "a", "b" and value "c" become "c", "a", "b" with index 0.
        box.items.prepend(value);
        box.index = 0;
    }
}

// Encoder items are upper-cased while lines hold lower-case names, so the match ignores case. With
// no match, item 0 is selected and shown, so the text is always one of the items.
void selectEncoder(ProfileBox& box, const QString& value) {
    box.index = 0;
    for (qsizetype i = 0; i < box.items.size(); ++i)
        if (box.items[i].compare(value, Qt::CaseInsensitive) == 0) {
            box.index = int(i);
            break;
        }
    box.text = box.items.value(box.index);
}

QString shownKeep(const QString& value, const QString& originalText) {
    return value == kOriginal ? originalText : value;
}

bool positiveNumber(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Surrounding blanks are accepted; zero, negatives and infinite or NaN results are refused.
    return ok && std::isfinite(v) && v > 0;
}

bool positiveInteger(const QString& text) {
    bool ok = false;
    // Decimals such as "1.5" and values beyond int are refused because toInt fails on them.
    const int v = text.trimmed().toInt(&ok);
    return ok && v > 0;
}

// "|a|b|" holds "|v|".
bool inList(const QString& list, const QString& value) {
    // Wrapping both sides in "|" matches whole items only: "1" is not found in "10|100".
    return (QLatin1Char('|') + list + QLatin1Char('|')).contains(QLatin1Char('|') + value + QLatin1Char('|'));
}

void addToList(QString& list, const QString& value) {
    // An empty list takes the value alone, with no leading "|".
    list = list.isEmpty() ? value : list + QLatin1Char('|') + value;
}

}  // namespace

ProfileBoxes GetProfileOptions(const QString& line, const QString& originalText) {
    ProfileBoxes b;
    const ProfileLineParts parts = SplitProfileLine(line);
    const QStringList lists = listsOf(parts);
    const QStringList& v = parts.values;

    // Only the sample rate, audio encoder and audio bit rate lists keep a trailing empty item,
    // only frame sizes and frame rates show "Original" as the UI text, and only encoders are
    // upper-cased.
    b.resolution.items = boxItems(lists[Sizes], false, false, true, originalText);
    b.videoEncoder.items = boxItems(lists[VideoEncoders], false, true, false, originalText);
    b.frameRate.items = boxItems(lists[FrameRates], false, false, true, originalText);
    b.videoBitRate.items = boxItems(lists[VideoBitRates], false, false, false, originalText);
    b.sampleRate.items = boxItems(lists[SampleRates], true, false, false, originalText);
    b.audioEncoder.items = boxItems(lists[AudioEncoders], true, true, false, originalText);
    b.audioBitRate.items = boxItems(lists[AudioBitRates], true, false, false, originalText);

    // An empty frame size shows the first item; a size that is no item is put first, so the
    // box never shows something other than what the line says.
    const QString size = v[0].isEmpty() ? b.resolution.items.value(0) : shownKeep(v[0], originalText);
    // With an empty size and no items the box is left unselected (index -1, empty text); an empty
    // encoder list likewise leaves its box unselected.
    if (!size.isEmpty() || !b.resolution.items.isEmpty()) selectOrInsert(b.resolution, size);
    if (!b.videoEncoder.items.isEmpty()) selectEncoder(b.videoEncoder, v[1]);
    selectOrInsert(b.frameRate, shownKeep(v[2], originalText));
    selectOrInsert(b.videoBitRate, v[3]);
    selectOrInsert(b.sampleRate, v[4]);
    if (!b.audioEncoder.items.isEmpty()) selectEncoder(b.audioEncoder, v[5]);
    bool ok = false;
    const int channel = v[6].toInt(&ok);
    // A non-number or a channel outside 0..2, such as "5", falls back to 2.
    b.channel = ok && channel >= 0 && channel <= 2 ? channel : 2;
    selectOrInsert(b.audioBitRate, v[7]);

    // The video group is enabled while any of the four video lists has text; audio boxes are
    // always shown.
    b.videoEnabled = !lists[Sizes].isEmpty() || !lists[VideoEncoders].isEmpty() ||
                     !lists[FrameRates].isEmpty() || !lists[VideoBitRates].isEmpty();
    return b;
}

bool ValidFrameSize(const QString& text) {
    const qsizetype star = text.indexOf(QLatin1Char('*'));
    // Exactly one "*", and not as the first character.
    if (star <= 0 || star != text.lastIndexOf(QLatin1Char('*'))) return false;
    const QString w = text.left(star), h = text.mid(star + 1);
    const auto digits = [](const QString& s) {
        return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // The digit check refuses signs and blanks that toInt would take ("+5", " 5"); positiveInteger
    // then refuses zero and sizes beyond int. "640*480" passes, while "0*480" and "640*" fail.
    return digits(w) && digits(h) && positiveInteger(w) && positiveInteger(h);
}

ProfileBoxField ValidateProfileBoxes(const ProfileBoxTexts& b, const QString& originalText) {
    const auto original = [&](const QString& t) { return t == originalText || t == kOriginal; };
    // The video boxes are checked only while the group is enabled; sample rate, encoders and
    // channel are never checked here.
    if (b.videoEnabled) {
        if (!original(b.resolution) && !ValidFrameSize(b.resolution)) return ProfileBoxField::Resolution;
        if (!original(b.frameRate) && !positiveNumber(b.frameRate)) return ProfileBoxField::FrameRate;
        if (!original(b.videoBitRate) && !positiveInteger(b.videoBitRate)) return ProfileBoxField::VideoBitRate;
    }
    if (!original(b.audioBitRate) && !positiveNumber(b.audioBitRate)) return ProfileBoxField::AudioBitRate;
    return ProfileBoxField::None;
}

QString BuildProfileLineFromBoxes(const QString& gridLine, const ProfileBoxTexts& b, const QString& originalText) {
    ProfileLineParts parts = SplitProfileLine(gridLine);
    const QStringList old = parts.values;
    // Only an exact UI text maps back to "Original". Encoders take either spelling, the stored
    // word in any case, as empty, and are otherwise lower-cased. Frame size and frame rate are not
    // trimmed.
    const auto keep = [&](const QString& t) { return t == originalText ? kOriginal : t; };
    const auto encoder = [&](const QString& t) {
        return t == originalText || t.compare(kOriginal, Qt::CaseInsensitive) == 0 ? QString() : t.toLower();
    };
    parts.values = {keep(b.resolution), encoder(b.videoEncoder), keep(b.frameRate), b.videoBitRate.trimmed(),
                    b.sampleRate.trimmed(), encoder(b.audioEncoder), QString::number(std::clamp(b.channel, 0, 2)),
                    b.audioBitRate.trimmed()};

    // A value the user chose that its list lacks joins the list; what the line had stays as
    // it was, so storing an unchanged profile gives the same line.
    QStringList lists = listsOf(parts);
    const auto added = [&](int field, int list) {
        const QString& value = parts.values[field];
        // For example, old size "640*480", box "800*600" and list "640*480|320*240" make the list
        // "640*480|320*240|800*600".
        if (!value.isEmpty() && value != kOriginal && value != old.value(field) && !inList(lists[list], value))
            addToList(lists[list], value);
    };
    // The video lists grow only while video is enabled; sample rates and encoders never grow.
    if (b.videoEnabled) {
        added(0, Sizes);
        added(2, FrameRates);
        added(3, VideoBitRates);
    }
    added(7, AudioBitRates);
    // "&&&&&&&" is eight empty lists joined, so a line without a lists cell gains one only when a
    // value was added.
    if (parts.hasLists || lists.join(QLatin1Char('&')) != QStringLiteral("&&&&&&&")) {
        parts.lists = lists.join(QLatin1Char('&'));
        parts.hasLists = true;
    }
    return JoinProfileLine(parts);
}

QString ProfileLineValue(const QString& line) {
    // Everything from the third "||" cell on, later "||" separators included.
    return line.section(QStringLiteral("||"), 2);
}

QString FullProfileLine(const QString& section, const QString& key, const QString& value) {
    return section + QStringLiteral("||") + key + QStringLiteral("||") + value;
}

bool AcceptableProfileTitle(const QString& title) {
    // Other_Control covers tab, carriage return and line feed.
    if (title.isEmpty() || title.at(0).isSpace() || title.startsWith(QLatin1Char(';'))) return false;
    for (QChar c : title)
        if (c == u'=' || c == u'[' || c == u']' || c == u'|' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString UserProfileLine(const QString& userSection, const QString& title, const QString& sourceLine) {
    // The source from the "||" before its fourth cell: caption, image index, values, lists.
    const QStringList cells = sourceLine.split(QStringLiteral("||"));
    // For example, "S||k||t||cap||3||..." under section "U" and title "T" becomes
    // "U||T||T||cap||3||...".
    const QString fromCaption = cells.mid(3).join(QStringLiteral("||"));
    return userSection + QStringLiteral("||") + title + QStringLiteral("||") + title + QStringLiteral("||") +
           fromCaption;
}

UserProfileFile::UserProfileFile(QString fileName, uint32_t key) : fileName_(std::move(fileName)), key_(key) {}

bool UserProfileFile::write(const QString& section, const QString& key, const QString& value, bool ownSection) {
    return change(section, ownSection, [&](common::IniFile& ini, const QString& scrambled) {
        ini.writeString(section, key, scrambled);
    }, value);
}

// The old key is deleted and the new one written in one batch, so the file never holds both or
// neither; the same key for both simply rewrites the value.
bool UserProfileFile::rename(const QString& section, const QString& oldKey, const QString& newKey, const QString& value) {
    return change(section, true, [&](common::IniFile& ini, const QString& scrambled) {
        ini.deleteKey(section, oldKey);
        ini.writeString(section, newKey, scrambled);
    }, value);
}

// Unlike write and rename, nothing is scrambled, batched or created: the result is just what
// deleteKey returns.
bool UserProfileFile::remove(const QString& section, const QString& key) {
    common::IniFile ini(fileName_);
    return ini.deleteKey(section, key);
}

bool UserProfileFile::change(const QString& section, bool ownSection,
                             const std::function<void(common::IniFile&, const QString&)>& edit, const QString& value) {
    const std::optional<QString> scrambled = common::ScrambleProfileValue(value, key_);
    // A value that cannot be scrambled fails before the folder or the file is touched.
    if (!scrambled) return false;
    // Creates the file's folder so that a first write into a new per-user location can succeed.
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    common::IniFile ini(fileName_);
    // One replacement of the file: it holds all of the change or none of it.
    ini.beginChanges();
    // Written only when absent, so an existing picture index is never overwritten.
    if (ownSection && !ini.valueExists(section, QStringLiteral("ii"))) ini.writeString(section, QStringLiteral("ii"), QStringLiteral("0"));
    edit(ini, *scrambled);
    return ini.commitChanges();
}

}  // namespace converter::editing
