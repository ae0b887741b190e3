/*
 * Reads and writes the album's settings file through common::IniFile, opening a new IniFile on
 * path_ for each call. readOptions fills AlbumOptions from the options section and from the LRC
 * and KSC lyric sections, with a default for every absent key. Edited profile lines are stored
 * under [Profile] by row number, as the UTF-8 bytes XORed with a repeating key and written in
 * upper-case hex. applyProfileEdits reads them back over the current lines, or clears the section
 * when the stored profile version is older than kCurrentProfileVersion.
 */
#include "album/render/settings/AlbumSettings.h"

#include "common/IniFile.h"
#include "common/RegularFile.h"

namespace album {

namespace {

// The [Profile] scramble key of the settings file; both directions use it.
constexpr uint8_t kProfileTextKey[8] = {0x5A, 0xC3, 0x17, 0x8E, 0x2B, 0xF4, 0x61, 0x9D};

// The options section name as a QString, used by every read and write of the main options.
QString options() { return QString::fromLatin1(kOptionsSection); }

// Starts from the defaults passed in s, so each absent key keeps its default; Position is read
// only for LRC and the two After colours only for KSC, as saveLyricStyle writes them.
LyricStyleSettings readLyricStyle(const common::IniFile& f, const QString& section, LyricStyleSettings s,
                                  bool karaoke)
{
    s.Name = f.readString(section, QStringLiteral("Name"), s.Name);
    s.Size = f.readInteger(section, QStringLiteral("Size"), s.Size);
    s.Style = f.readInteger(section, QStringLiteral("Style"), s.Style);
    if (!karaoke)
        s.Position = f.readInteger(section, QStringLiteral("Position"), s.Position);
    s.Shadow = f.readInteger(section, QStringLiteral("Shadow"), s.Shadow);
    if (karaoke) {
        // Colours go through int and back to uint32_t, the same casts saveLyricStyle uses.
        s.AfterfColor = uint32_t(f.readInteger(section, QStringLiteral("AfterfColor"), int(s.AfterfColor)));
        s.AftertColor = uint32_t(f.readInteger(section, QStringLiteral("AftertColor"), int(s.AftertColor)));
    }
    s.fColor = uint32_t(f.readInteger(section, QStringLiteral("fColor"), int(s.fColor)));
    s.tColor = uint32_t(f.readInteger(section, QStringLiteral("tColor"), int(s.tColor)));
    // Kept in one byte, as the lyric drawing uses them.
    s.Direction = uint8_t(f.readInteger(section, QStringLiteral("Direction"), s.Direction));
    s.AlphaValue = uint8_t(f.readInteger(section, QStringLiteral("AlphaValue"), s.AlphaValue));
    return s;
}

// Returns -1 for anything that is not an ASCII hex digit, which makes DecodeProfileText reject the
// value.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

}  // namespace

QString defaultAlbumOutputFolder(const QString& documentsFolder, const QString& outputText)
{
    QString folder = documentsFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The fixed subfolder path and outputText are appended, and a trailing '/' is ensured after
    // each, so the result always ends in '/'.
    folder += QStringLiteral("Norvel软件/ZezoruDEV电子相册制作软件/") + outputText;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

LyricStyleSettings defaultLrcStyle()
{
    LyricStyleSettings s;
    // The LRC defaults differ from the struct's own defaults only in the font name and tColor.
    s.Name = QStringLiteral("黑体");
    s.tColor = 0xC3781E;
    return s;
}

LyricStyleSettings defaultKscStyle()
{
    LyricStyleSettings s;
    s.Name = QStringLiteral("黑体");
    s.fColor = 0xFFFFFF;
    s.tColor = 0xFFFFFF;
    s.AfterfColor = 0xFFFFFF;
    s.AftertColor = 0x00FF00;
    return s;
}

// Each UTF-8 byte is XORed with the key byte at its index modulo 8 and written as two upper-case
// hex digits, so the text is twice the byte count; e.g. a 3-byte line gives 6 characters.
QString EncodeProfileText(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    QString out;
    out.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t(bytes[i]) ^ kProfileTextKey[i % 8];
        // The width of 2 with '0' fill keeps small bytes two digits wide, and DecodeProfileText
        // depends on that pairing.
        out += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

std::optional<QString> DecodeProfileText(const QString& stored)
{
    // Only whole pairs are read, so an odd trailing character is ignored.
    const qsizetype n = stored.size() / 2;
    QByteArray bytes;
    bytes.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const int hi = hexDigit(stored[2 * i]);
        const int lo = hexDigit(stored[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // XORing with the same key byte at the same index undoes the encoding.
        bytes.append(char(uint8_t(hi * 16 + lo) ^ kProfileTextKey[i % 8]));
    }
    // Bytes that are not valid UTF-8 are not rejected here; QString::fromUtf8 substitutes
    // replacement characters.
    return QString::fromUtf8(bytes);
}

AlbumSettings::AlbumSettings(QString path) : path_(std::move(path)) {}

bool AlbumSettings::exists() const
{
    return common::IniFile(path_).exists();
}

bool AlbumSettings::createIfMissing() const
{
    if (exists())
        return true;
    // A missing file is created through IniFile::createUtf16 with only the [Options] header.
    return common::IniFile::createUtf16(path_, QStringLiteral("[Options]\r\n"));
}

QString AlbumSettings::keepDamagedAside() const
{
    const common::IniFile f(path_);
    // Gives an empty string when the file is absent or does not look damaged, otherwise whatever
    // keepAside returns for path_.
    if (!f.exists() || !f.looksDamaged())
        return {};
    return common::keepAside(path_);
}

AlbumOptions AlbumSettings::readOptions(const AlbumDefaults& d) const
{
    const common::IniFile f(path_);
    const QString s = options();
    AlbumOptions o;
    // Delays are stored in seconds and held in microseconds: the default of 3 seconds becomes
    // 3000000.
    o.PictureDelayTime = f.readFloat(s, QStringLiteral("PictureDelay"), 3.0) * 1000000;
    o.TransitionDelayTime = f.readFloat(s, QStringLiteral("TransitionDelay"), 1.0) * 1000000;
    o.OutputPath = f.readFileName(s, QStringLiteral("OPP"), d.defaultOutputFolder);
    o.ProfileIndex = f.readInteger(s, QStringLiteral("ProfileIndex"), 0);
    o.Template = f.readInteger(s, QStringLiteral("Template"), 0);
    o.ProfileVersion = f.readInteger(s, QStringLiteral("ProfileVersion"), 0);
    o.AfterDoneIndex = f.readInteger(s, QStringLiteral("AfterDone"), 1);
    o.PicFirstIndex = f.readInteger(s, QStringLiteral("PicFirst"), 0);
    o.MusicFirstIndex = f.readInteger(s, QStringLiteral("MusicFirst"), 1);
    const QString& p = d.programFolder;
    o.IOD = f.readFileName(s, QStringLiteral("IOD"), p);
    o.AOD = f.readFileName(s, QStringLiteral("AOD"), p + QStringLiteral("Music"));
    o.LOD = f.readFileName(s, QStringLiteral("LOD"), p + QStringLiteral("Music"));
    o.EOD = f.readFileName(s, QStringLiteral("EOD"), p + QStringLiteral("pictures/rim"));
    o.DOD = f.readFileName(s, QStringLiteral("DOD"), p + QStringLiteral("pictures/adorn"));
    o.HOD = f.readFileName(s, QStringLiteral("HOD"), p + QStringLiteral("pictures"));
    o.TOD = f.readFileName(s, QStringLiteral("TOD"), p + QStringLiteral("pictures"));
    o.BOD = f.readFileName(s, QStringLiteral("BOD"), p + QStringLiteral("pictures"));
    o.AutoUpdateChecked = f.readBool(s, QStringLiteral("AutoUpdate"), false);
    // When the key was never stored, AutoSaveLoadList is false rather than the true fallback, and
    // AutoSaveLoadListNeverStored lets the caller tell that case apart.
    o.AutoSaveLoadListNeverStored = !f.valueExists(s, QStringLiteral("AutoSaveLoadList"));
    o.AutoSaveLoadList = !o.AutoSaveLoadListNeverStored && f.readBool(s, QStringLiteral("AutoSaveLoadList"), true);
    o.NonNormalExit = f.readBool(s, QStringLiteral("NonNormalExit"), false);
    o.Tensile = f.readBool(s, QStringLiteral("Tensile"), false);
    o.AutoAddLRC = f.readBool(s, QStringLiteral("AutoAddLRC"), true);
    o.LRC = readLyricStyle(f, QStringLiteral("LRC"), defaultLrcStyle(), false);
    o.KSC = readLyricStyle(f, QStringLiteral("KSC"), defaultKscStyle(), true);
    return o;
}

void AlbumSettings::applyProfileEdits(AlbumProfiles& profiles, int profileVersion) const
{
    common::IniFile f(path_);
    const QString section = QStringLiteral("Profile");
    // An older profile version drops every stored edit and records the current version, so the
    // profiles stay as they are for this call.
    if (profileVersion < kCurrentProfileVersion) {
        f.eraseSection(section);
        f.writeInteger(options(), QStringLiteral("ProfileVersion"), kCurrentProfileVersion);
        return;
    }
    // Rows are keyed by their index; a row without a stored value keeps its current line.
    for (int r = 0; r < profiles.count(); ++r) {
        const QString key = QString::number(r);
        if (!f.valueExists(section, key))
            continue;
        // A value we did not write leaves the shipped line in force.
        if (const auto line = DecodeProfileText(f.readString(section, key)); line && !line->isEmpty())
            profiles.current[r] = *line;
    }
}

bool AlbumSettings::SaveOptionsToINI(const QString& key, const QString& value) const
{
    return common::IniFile(path_).writeString(options(), key, value);
}

bool AlbumSettings::SaveFileNameToINI(const QString& key, const QString& name) const
{
    return common::IniFile(path_).writeFileName(options(), key, name);
}

bool AlbumSettings::SaveOptionsToINI(const QString& key, int value) const
{
    return SaveOptionsToINI(key, QString::number(value));
}

bool AlbumSettings::saveLyricStyle(const LyricStyleSettings& style, bool karaoke) const
{
    common::IniFile f(path_);
    const QString section = karaoke ? QStringLiteral("KSC") : QStringLiteral("LRC");
    bool ok = f.writeString(section, QStringLiteral("Name"), style.Name);
    // put folds each write into ok with the write first, so a failure makes the result false while
    // the remaining keys are still written.
    const auto put = [&](const char* key, int value) { ok = f.writeInteger(section, QLatin1String(key), value) && ok; };
    put("Size", style.Size);
    put("Style", style.Style);
    if (!karaoke)
        put("Position", style.Position);
    put("Shadow", style.Shadow);
    if (karaoke) {
        put("AfterfColor", int(style.AfterfColor));
        put("AftertColor", int(style.AftertColor));
    }
    put("fColor", int(style.fColor));
    put("tColor", int(style.tColor));
    put("Direction", style.Direction);
    put("AlphaValue", style.AlphaValue);
    return ok;
}

bool AlbumSettings::saveProfileEdit(int row, const QString& line) const
{
    // The line is stored encoded, in the form applyProfileEdits decodes.
    return common::IniFile(path_).writeString(QStringLiteral("Profile"), QString::number(row),
                                              EncodeProfileText(line));
}

bool AlbumSettings::hintDismissed(const QString& key, const QString& section) const
{
    // Only the key's presence counts; any value, even "0", marks the hint as dismissed.
    return common::IniFile(path_).valueExists(section, key);
}

bool AlbumSettings::setHintDismissed(const QString& key, const QString& section) const
{
    return common::IniFile(path_).writeString(section, key, QStringLiteral("1"));
}

}  // namespace album
