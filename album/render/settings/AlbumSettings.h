#pragma once
// VexaPro's settings file "Settings.kts": the preferences of [options], the lyric styles of
// [LRC] and [KSC], the user's edited profiles of [Profile] and the do-not-show-again marks of
// [Hint] and [Share]. Everything is read once at start; each writer opens the file, writes one
// value and closes it, so the value is on disk when the call returns.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace album {

inline constexpr char kSettingsFileName[] = "Settings.kts";
inline constexpr char kOptionsSection[] = "options";
// The first ProfileVersion whose [Profile] edits are kept.
inline constexpr int kCurrentProfileVersion = 100;

// A lyric style of [LRC] or [KSC].
struct LyricStyleSettings {
    QString Name;
    int Size = 40;
    int Style = 1;
    int Position = 0;        // [LRC] only
    int Shadow = 3;
    uint32_t fColor = 0xFFFFFF;
    uint32_t tColor = 0xC3781E;
    uint32_t AfterfColor = 0xFFFFFF;  // [KSC] only
    uint32_t AftertColor = 0x00FF00;  // [KSC] only
    uint8_t Direction = 0;
    uint8_t AlphaValue = 100;
};

// Everything Init reads from [options], [LRC] and [KSC].
struct AlbumOptions {
    double PictureDelayTime = 3.0 * 1000000;     // microseconds
    double TransitionDelayTime = 1.0 * 1000000;  // microseconds
    QString OutputPath;                          // "OPP"
    int ProfileIndex = 0;
    int Template = 0;
    int ProfileVersion = 0;
    int AfterDoneIndex = 1;   // "AfterDone"
    int PicFirstIndex = 0;    // "PicFirst"
    int MusicFirstIndex = 1;  // "MusicFirst"
    QString IOD, AOD, LOD, EOD, DOD, HOD, TOD, BOD;  // start folders of the file dialogs
    bool AutoUpdateChecked = false;                  // "AutoUpdate": the stored choice arms the update check
    bool AutoSaveLoadList = false;
    bool AutoSaveLoadListNeverStored = true;         // the key is absent from the file
    bool NonNormalExit = false;
    bool Tensile = false;
    bool AutoAddLRC = true;
    LyricStyleSettings LRC;
    LyricStyleSettings KSC;
};

// What the defaults depend on.
struct AlbumDefaults {
    QString programFolder;        // ends with "/"
    QString defaultOutputFolder;  // ends with "/"
};

// The default output folder below the documents folder, with a trailing "/".
QString defaultAlbumOutputFolder(const QString& documentsFolder, const QString& outputText);

// The built-in [LRC] and [KSC] styles.
LyricStyleSettings defaultLrcStyle();
LyricStyleSettings defaultKscStyle();

// The [Profile] scramble of the settings file: each byte of the line's UTF-8 form XORed with
// a fixed eight-byte key, written as two upper-case hex digits.
QString EncodeProfileText(const QString& line);
// Its inverse; an odd last digit is ignored, an empty text gives an empty line. Nothing when a
// pair is not hexadecimal: such a value was not written by us and must not be used.
std::optional<QString> DecodeProfileText(const QString& stored);

// The shipped profile lines and the lines in force (the user's edits over the shipped ones),
// one row per profile.
struct AlbumProfiles {
    QStringList current;
    QStringList shipped;
    int count() const { return int(current.size()); }
};

class AlbumSettings {
public:
    explicit AlbumSettings(QString path);

    const QString& path() const { return path_; }
    bool exists() const;
    // Creates a missing file as UTF-16LE text whose only line is "[Options]".
    bool createIfMissing() const;
    // A file that is not INI text (garbage, a FIFO, a link to a device) is renamed aside so a
    // fresh one can be written; gives the name it was kept under, empty when it was sound.
    QString keepDamagedAside() const;

    AlbumOptions readOptions(const AlbumDefaults& defaults) const;

    // ProfileVersion 100 and above: the [Profile] edits of rows below the profile count replace
    // the shipped lines. Below 100: [Profile] is erased and ProfileVersion 100 stored.
    void applyProfileEdits(AlbumProfiles& profiles, int profileVersion) const;

    // Writes one value of [options].
    bool SaveOptionsToINI(const QString& key, const QString& value) const;
    bool SaveOptionsToINI(const QString& key, int value) const;
    // A file or folder, stored as its bytes.
    bool SaveFileNameToINI(const QString& key, const QString& name) const;
    // Writes a lyric style into [LRC] (karaoke: [KSC]) with the keys the reader takes.
    bool saveLyricStyle(const LyricStyleSettings& style, bool karaoke) const;
    // Writes the edited line of one profile row into [Profile].
    bool saveProfileEdit(int row, const QString& line) const;

    // Whether the user ticked "do not show again" for the hint of this key ([Hint]; [Share] for
    // the share dialog).
    bool hintDismissed(const QString& key, const QString& section = QStringLiteral("Hint")) const;
    bool setHintDismissed(const QString& key, const QString& section = QStringLiteral("Hint")) const;

private:
    QString path_;
};

}  // namespace album
