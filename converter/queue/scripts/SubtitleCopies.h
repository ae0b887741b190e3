#pragma once
// The copy of a ".srt" or ".ssa" subtitle that a script burns in, and the style file beside
// it ("<copy>.style"): play resolution, font size, colours, margin and the character set the
// text is read in. Copies are numbered in the temp folder; the temp clean-up removes them.
// SetStyleFile runs on the set-up worker (task scripts) and on the main thread (the editing
// dialog's preview): the counter is atomic and nothing else is shared.

#include "converter/queue/model/OutFileSet.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>

namespace converter {

// A TColor (0x00BBGGRR) as 8 upper-case hex digits (the ASS form "00BBGGRR").
QString ColourToHex8(uint32_t colour);
// At least 6 upper-case hex digits.
QString ColourToHex6(uint32_t colour);

// The character set a subtitle text without a byte-order mark is read in, as a Windows
// character-set number: "136" for Big5, "134" for GB (GBK), "1" (default: the text names
// itself, UTF-8 or UTF-16, or it is 8-bit Western) otherwise.
QString GetEncoding(const QString& fileName);

// The style file's lines for mode 0 (".srt", ASS styles) or 1 (".ssa", SSA styles); «enc»
// is the character-set number. The style is measured on the profile's frame, else on the frame
// the optimiser lowered (TOutFileSet::SubtitleFrameWidth), else on the input's.
QStringList StyleFileLines(const TOutFileSet& task, int mode, const QString& enc);

class SubtitleCopies {
public:
    explicit SubtitleCopies(QString tempFolder);

    // Copies the task's subtitle to «T»«n».srt (mode 0) or .ssa (mode 1) and writes the style
    // file beside it; the copy's path, empty when the copy failed or for another mode (the
    // style file is written in any case).
    QString SetStyleFile(const TOutFileSet& task, int mode);

    int lastNumber() const { return count_.load(); }

private:
    QString temp_;
    std::atomic<int> count_{0};   // SRTFileCount: only grows
};

}  // namespace converter
