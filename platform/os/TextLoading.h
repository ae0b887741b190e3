#pragma once
// Reading text files of unknown encoding: UTF-8 with or without a byte-order mark, UTF-16 in
// either byte order, GB (936), Big5 (950) and the system's 8-bit code page.
//
// - LoadTextFile recognises the encoding from a byte-order mark or, without one, from a
//   statistical look at the first 4096 bytes (DetectTextEncoding), and gives the text as
//   UTF-16LE with a byte-order mark. GB text on a traditional-Chinese system and Big5 text on
//   a simplified-Chinese system are first converted to the system's own characters.
// - Every read stays inside the bytes that were read: short, truncated and odd-length files
//   are safe; a half UTF-16 unit at the end is dropped.
// - GB and Big5 are always decoded as code pages 936 and 950, whatever the process locale.
// - One rule for every text both programs read: bytes that are valid UTF-8 and hold a
//   character beyond ASCII are UTF-8, with or without a mark; the GB/Big5 statistics decide
//   only for text that is not valid UTF-8 (isUtf8Text, markedOrUtf8Text).
// A file name that is not UTF-8 (common/FileNameBytes.h) is read by its bytes.
// Throws TextLoadError for a file that cannot be read and for UTF-32 text. Any thread.

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace platform::os {

enum TextEncoding {
    kTextAnsi = 0,      // the system code page (also: nothing could be decided)
    kTextBinary = 1,    // not text
    kTextUtf8 = 2,
    kTextUtf16LE = 3,
    kTextUtf16BE = 4,
    kTextUtf32 = 5,     // never detected; refused by the loader
    kTextGB = 6,
    kTextBig5 = 7,
};

enum class ChineseVariant { None, Simplified, Traditional };

// What the loader takes from the system: its Chinese variant and its 8-bit code page.
struct TextSystem {
    ChineseVariant chinese = ChineseVariant::None;
    int ansiCodePage = 1252;
};

// Mainland China and Singapore are simplified; Taiwan and Hong Kong traditional; Macau and
// every other place neither. The 8-bit code page is the one Windows uses for the language.
TextSystem textSystemFor(const QLocale& locale);
// textSystemFor the system locale, taken once.
const TextSystem& systemTextSystem();

class TextLoadError : public std::runtime_error {
public:
    explicit TextLoadError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

inline constexpr int kEncodingSampleSize = 4096;
// Larger files are refused rather than read into memory whole.
inline constexpr qint64 kMaxTextFileSize = 16 * 1024 * 1024;

// Valid UTF-8 holding at least one character beyond ASCII and no zero byte (zero bytes are
// UTF-16). A sequence cut off by the end of the bytes is allowed: a sample may end inside one.
bool isUtf8Text(const QByteArray& bytes);

// The text when a byte-order mark (UTF-8, UTF-16 either way) or the UTF-8 rule decides it,
// plain ASCII included; nothing when neither does, so the caller's own fallback (a character
// set it was given, the detector) decides.
std::optional<QString> markedOrUtf8Text(const QByteArray& bytes);

// The encoding code of a sample (0..7, never 5).
int DetectTextEncoding(const QByteArray& sample, bool deepCheck, const TextSystem& system = systemTextSystem());

// Whether LoadTextFile with detection reads the file as text: it can be read, is not too large,
// and has a byte-order mark or a sample that is not kTextBinary. Reads only the sample.
bool isTextFile(const QString& fileName);

struct LoadedText {
    int encoding = kTextAnsi;
    // UTF-16LE with the mark FF FE; without detection a file without a mark, and a file that
    // is not text, are the file's bytes unchanged.
    QByteArray stream;
};

LoadedText LoadTextFile(const QString& fileName, bool detect, bool deepCheck,
                        const TextSystem& system = systemTextSystem());

// The lines of a loaded stream as a text box reads it: the mark FF FE selects UTF-16LE,
// anything else is the system code page. Lines end at CR LF, CR or LF.
QStringList streamLines(const QByteArray& stream, const TextSystem& system = systemTextSystem());

// LoadTextFile with detection and the deep check, split into lines.
QStringList LoadTextToMemo(const QString& fileName, const TextSystem& system = systemTextSystem());

// The second, simpler check: 0 none, 1 UTF-16LE, 2 UTF-16BE, 3 UTF-8.
int DetectLrcFileEncoding(const QString& fileName);

// The lines of a file decoded as DetectLrcFileEncoding's answer says (anything but 1 and 2
// as UTF-8; a leading mark is dropped).
QStringList loadLinesAs(const QString& fileName, int lrcEncoding);

}  // namespace platform::os
