#pragma once
// Quorvid's settings file "Options.kts": the program settings of [Options] and the edit
// defaults of [EditDefaultValue]. Each call opens the file anew, so a written value is on
// disk when the call returns.

#include "converter/queue/model/EditDefaults.h"

#include <QString>
#include <cstdint>

namespace converter {

inline constexpr int kMinThreadCount = 1;
inline constexpr int kMaxThreadCount = 20;

// Values of [Options] read at start-up.
struct ConverterOptions {
    uint8_t ThreadCount = 1;                // encoder slots, always 1..20
    uint8_t ThreadPriority = 3;
    bool ShowRTPreview = true;
    uint8_t AfterConversionDoneMode = 1;    // "AfterDone"
    uint8_t ImageFormats = 0;
    bool SAW7 = false;
    bool AutoOpt = false;
    bool AutoLoadSubtitle = true;
    bool MultiThreadingEncoding = true;     // "MTE"
    QString OutputFolder;                   // "VideoOPP", with a trailing slash
    QString SnapshotFolder;                 // "ImgOPP", with a trailing slash
    int profile1 = 0;
    int profile2 = 0;
    QString LastOpenPath;
    QString LastOpenDir;
    int OpenDialogListViewStyle = 3;
    int OpenDialogFilterIndex = 2;
    int SubTitleFontSize = 26;
    uint8_t SubtitleEncoding = 100;         // 100: detect from the subtitle file
    int SubTitleMarginV = 20;
    uint32_t SubTitleColorValue = 0xFFFFFF;
    uint32_t SubTitleOutlineColorValue = 0;
    // Set at every start whatever the file says: the update check always runs.
    bool AutoCheckNewVer = true;
    bool EnableThreadMode = true;
};

// What the defaults of [Options] depend on.
struct OptionDefaults {
    int processorCount = 1;
    QString outputFolder;     // default "VideoOPP"
    QString snapshotFolder;   // default "ImgOPP"
    QString openPath;         // default "LastOpenPath" and "LastOpenDir"
};

// "[fsBold,fsItalic]" style set texts of the overlay font ("510").
QString fontStyleSetText(const FontStyle& style);
FontStyle parseFontStyleSet(const QString& text);

// The thread count a stored value gives: never zero slots, never more than the run allows.
uint8_t clampThreadCount(int64_t stored);

// Default output and snapshot folders below the documents folder.
QString defaultOutputFolder(const QString& documentsFolder, const QString& outputDirText);
QString defaultSnapshotFolder(const QString& documentsFolder, const QString& snapshotDirText);

// The subtitle edit defaults come from [Options]; a new task starts without a subtitle.
void applySubtitleDefaults(TEditDefaults& d, const ConverterOptions& o);

class ConverterSettings {
public:
    explicit ConverterSettings(QString path);

    const QString& path() const { return path_; }
    bool exists() const;

    // Creates a missing settings file as UTF-16 text holding "[Options]".
    bool createIfMissing() const;
    // A settings file that is not INI text (garbage, or not a regular file at all: a FIFO, a
    // link to a device) is renamed aside so that a fresh one can be written; gives the name
    // it was kept under, empty when the file was sound or missing.
    QString keepDamagedAside() const;

    // Built-in edit defaults read over by [EditDefaultValue].
    TEditDefaults GetDefualtValue() const;
    // Writes [EditDefaultValue] as "Save as default" does (every key but "314"); the four
    // overlay times are written whole, 64-bit.
    bool saveEditDefaults(const TEditDefaults& d) const;

    ConverterOptions readOptions(const OptionDefaults& defaults) const;

    bool WriteOptionString(const QString& key, const QString& value) const;
    // A file or folder, stored as its bytes.
    bool WriteOptionFileName(const QString& key, const QString& name) const;
    bool WriteOptionInteger(const QString& key, int value) const;

    // Section [codecs]: earlier values kept while something of the system is changed for the
    // run (nothing on Linux changes the system's decoders, so it stays empty there).
    bool WriteCodecsString(const QString& key, const QString& value) const;
    QString ReadCodecsString(const QString& key, const QString& def) const;
    bool EraseCodecsSection() const;

private:
    QString path_;
};

}  // namespace converter
