/*
 * Prepares subtitle files for burning in. GetEncoding picks a character-set number from a sample
 * of the text, and StyleFileLines builds the ASS or SSA style text for a frame size. SetStyleFile
 * ties them together: it copies the subtitle under the next number in the temp folder and writes
 * the style file beside the copy.
 */
#include "converter/queue/scripts/SubtitleCopies.h"

#include "converter/queue/TempFolder.h"
#include "converter/queue/options/ProfileReaders.h"
#include "platform/os/TextLoading.h"

#include <QDir>
#include <QFile>

namespace converter {

QString ColourToHex8(uint32_t colour) { return QString::asprintf("%08X", colour); }

QString ColourToHex6(uint32_t colour) { return QString::asprintf("%06X", colour); }

QString GetEncoding(const QString& fileName)
{
    QFile f(fileName);
    // A file that cannot be opened falls back to "1", as any undetected encoding does.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("1");
    const QByteArray sample = f.read(platform::os::kEncodingSampleSize);
    // The Chinese code pages are told apart whatever this system's own language is.
    platform::os::TextSystem system = platform::os::systemTextSystem();
    switch (platform::os::DetectTextEncoding(sample, true, system)) {
    case platform::os::kTextBig5:
        return QStringLiteral("136");
    case platform::os::kTextGB:
        return QStringLiteral("134");
    default:
        return QStringLiteral("1");
    }
}

QStringList StyleFileLines(const TOutFileSet& task, int mode, const QString& enc)
{
    const TOutputProfileOptions& p = task.ProfileStr.options();
    // The profile's frame size wins when it has one. The lowered size is used only when both of
    // its sides are positive, and otherwise the input's size is used; for example, with no profile
    // size and a lowered 640x0 frame, the input's size is used.
    const bool profileSize = !GetVedioWidthHeight(p).isEmpty();
    const bool lowered = !profileSize && task.SubtitleFrameWidth > 0 && task.SubtitleFrameHeight > 0;
    const int w = profileSize ? GetVedioWidth(p) : lowered ? task.SubtitleFrameWidth : task.IFP_VideoWidth;
    const int h = profileSize ? GetVedioHeight(p) : lowered ? task.SubtitleFrameHeight : task.IFP_VideoHeight;
    QStringList lines;
    if (mode == 0) {
        // Each arg fills the lowest markers left: the font size becomes %1, the three colours %2
        // to %4 (the outline colour also serves as the back colour), the margin %5 and enc %6.
        lines << QStringLiteral("[Script Info]") << QStringLiteral("ScriptType: v4.00+")
              << QStringLiteral("PlayResX: %1").arg(w) << QStringLiteral("PlayResY: %1").arg(h)
              << QStringLiteral("[V4+ Styles]")
              << QStringLiteral("Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
                                "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
                                "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding")
              << QStringLiteral("Style: Default,Tahoma,%1,&H%2,&H0000ffff,&H%3,&H%4,1,0,0,0,100,100,0,0,1,2,0,2,20,20,%5,%6")
                     .arg(task.SubtitleFontSize)
                     .arg(ColourToHex8(task.btnPrimaryColourValue), ColourToHex8(task.btnOutlineColourValue),
                          ColourToHex8(task.btnOutlineColourValue))
                     .arg(task.SubMarginV)
                     .arg(enc);
    } else if (mode == 1) {
        // SSA's play height is the frame height less the bottom crop: 480 with a crop of 16 gives
        // 464.
        const int cropBottom = IntOrZero(task.edtCropBottomText);
        lines << QStringLiteral("[Script Info]") << QStringLiteral("ScriptType: v4.00")
              << QStringLiteral("PlayResX: %1").arg(w) << QStringLiteral("PlayResY: %1").arg(h - cropBottom)
              << QStringLiteral("[V4 Styles]")
              << QStringLiteral("Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, "
                                "BackColour, Bold, Italic, BorderStyle,Outline, Shadow, Alignment, MarginL, MarginR, "
                                "MarginV, AlphaLevel, Encoding")
              << QStringLiteral("Style: Default,Tahoma,%1,&H%2,&H00ff00,&H00ff00,&H%3,0,0,1,2,0,2,20,20,%4,0,%5")
                     .arg(task.SubtitleFontSize)
                     .arg(ColourToHex6(task.btnPrimaryColourValue), ColourToHex6(task.btnOutlineColourValue))
                     .arg(task.SubMarginV)
                     .arg(enc);
    }
    // Any mode other than 0 or 1 gives no lines.
    return lines;
}

SubtitleCopies::SubtitleCopies(QString tempFolder) : temp_(std::move(tempFolder))
{
    if (!temp_.isEmpty() && !temp_.endsWith(QLatin1Char('/')))
        temp_ += QLatin1Char('/');
}

QString SubtitleCopies::SetStyleFile(const TOutFileSet& task, int mode)
{
    // An encoding of 100 asks for detection from the file; any other number is written as it is.
    const QString enc = task.SubtitleEncoding == 100 ? GetEncoding(task.SubtitleFile)
                                                     : QString::number(task.SubtitleEncoding);
    if (!QDir(temp_).exists())
        TempFolder::prepare(temp_);
    if (mode != 0 && mode != 1)
        return {};
    // Only modes 0 and 1 take a number. The count starts at 0, so the first copy is «T»1.srt or
    // «T»1.ssa.
    const int n = ++count_;
    const QString copy = temp_ + QString::number(n) + (mode == 0 ? QStringLiteral(".srt") : QStringLiteral(".ssa"));
    // QFile::copy refuses an existing target, so a leftover copy with this number is removed
    // first.
    QFile::remove(copy);
    const QString result = QFile::copy(task.SubtitleFile, copy) ? copy : QString();
    // The style file is written even when the copy failed; the script then names no file.
    QFile style(copy + QStringLiteral(".style"));
    if (style.open(QIODevice::WriteOnly | QIODevice::Truncate))
        style.write((StyleFileLines(task, mode, enc).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return result;
}

}  // namespace converter
