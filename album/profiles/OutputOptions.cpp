/*
 * Turns a profile line into output fields and encoder command-line options. SetOutputOptions
 * splits the line into its pieces and maps codec names to library encoder names. For a disc target
 * it appends the target option at once. AppendOutputOptionText then appends the other options to
 * p.Options from those fields, in a fixed order. FrameSizeIsFixed and DiscDisplayAspect look for
 * the "-target " text in p.Options, so they answer only after SetOutputOptions has run.
 * AspectRatioText writes a ratio as text, and FreeOutputFileName picks a file name not yet taken
 * in a folder.
 */
#include "album/profiles/OutputOptions.h"

#include "album/lists/DurationText.h"
#include "common/FileNameFit.h"

#include <QFileInfo>

#include <cmath>

namespace album {

namespace {

// Takes the text before sep off the front of s (all of s when sep is missing).
QString takeBefore(QString& s, const QString& sep)
{
    // For s "mp4&rest" and sep "&", returns "mp4" and leaves s as "rest".
    const qsizetype at = s.indexOf(sep);
    if (at < 0) {
        QString all = s;
        s.clear();
        return all;
    }
    QString head = s.left(at);
    s.remove(0, at + sep.size());
    return head;
}

bool contains(const QByteArray& options, const char* what)
{
    // A plain substring match: "-target " is found anywhere in the options.
    return options.contains(what);
}

QString ratioOf(int a, int b)
{
    // A zero or negative side gives an empty ratio, and an empty ratio makes
    // AppendOutputOptionText add no -aspect.
    if (a <= 0 || b <= 0)
        return {};
    return AspectRatioText(double(a) / double(b));
}

}  // namespace

void AppendOutputOption(OutputOptionsRecord& p, const QString& option)
{
    // Each option goes in after a space, in the local 8-bit encoding.
    p.Options += ' ';
    p.Options += option.toLocal8Bit();
}

OutputFields SetOutputOptions(OutputOptionsRecord& p, const QString& line)
{
    OutputFields f;
    // Everything from the first '+' on is dropped, then the caption before "||".
    QString s = line.left(line.indexOf(QLatin1Char('+')) < 0 ? line.size() : line.indexOf(QLatin1Char('+')));
    const qsizetype bars = s.indexOf(QStringLiteral("||"));
    if (bars >= 0)
        s.remove(0, bars + 2);
    // The line reads force-format & extension @ frame size & video encoder & frame rate & audio
    // encoder: "mp4&mp4@640*480&h264&29.97&aac" gives mp4, mp4, 640*480, h264, 29.97 and aac.
    const QString forceFormat = takeBefore(s, QStringLiteral("&"));
    const QString extension = takeBefore(s, QStringLiteral("@"));
    const QString frameSize = takeBefore(s, QStringLiteral("&"));
    const QString videoEncoder = takeBefore(s, QStringLiteral("&"));
    const QString frameRate = takeBefore(s, QStringLiteral("&"));
    const QString audioEncoder = s;

    // Default sound, which a .3gp extension overrides for its narrow-band audio.
    f.LAudioBitrate = QStringLiteral("128");
    f.LAudioSampleRate = QStringLiteral("44100");
    f.LAudioChannels = QStringLiteral("2");
    f.LFileExt = QLatin1Char('.') + extension;
    if (f.LFileExt == QLatin1String(".3gp")) {
        f.LAudioChannels = QStringLiteral("1");
        f.LAudioSampleRate = QStringLiteral("8000");
        f.LAudioBitrate = QStringLiteral("12.2");
    }

    f.LAudioCodec = audioEncoder.toLower();
    if (f.LAudioCodec == QLatin1String("mp3"))
        f.LAudioCodec = QStringLiteral("libmp3lame");
    else if (f.LAudioCodec == QLatin1String("amr_nb"))
        f.LAudioCodec = QStringLiteral("libopencore_amrnb");

    f.LVideoCodec = videoEncoder.toLower();
    if (f.LVideoCodec == QLatin1String("xvid"))
        f.LVideoCodec = QStringLiteral("libxvid");
    else if (f.LVideoCodec == QLatin1String("h264"))
        f.LVideoCodec = QStringLiteral("libx264");

    // A disc target is the whole force-format, never a piece of another name.
    f.LForceFormat = forceFormat.toLower();
    static const QString discTargets[] = {QStringLiteral("pvcd"), QStringLiteral("nvcd"), QStringLiteral("svcd"),
                                          QStringLiteral("pdvd"), QStringLiteral("ndvd")};
    // svcd is in the list but appends no target option here; like the others, it only ends with an
    // empty force format.
    if (std::find(std::begin(discTargets), std::end(discTargets), f.LForceFormat) != std::end(discTargets)) {
        if (f.LForceFormat == QLatin1String("pvcd"))
            AppendOutputOption(p, QStringLiteral("-target pal-vcd -r 25"));
        else if (f.LForceFormat == QLatin1String("nvcd"))
            AppendOutputOption(p, QStringLiteral("-target ntsc-vcd -r 30000/1001"));
        else if (f.LForceFormat == QLatin1String("pdvd"))
            AppendOutputOption(p, QStringLiteral("-target pal-dvd -r 25"));
        else if (f.LForceFormat == QLatin1String("ndvd"))
            AppendOutputOption(p, QStringLiteral("-target ntsc-dvd -r 30000/1001"));
        // The audio options come after the target and would replace its sound: a disc keeps
        // the sound its players take (DVD: 48 kHz; VCD: 224 kbit/s).
        if (f.LForceFormat == QLatin1String("pdvd") || f.LForceFormat == QLatin1String("ndvd"))
            f.LAudioSampleRate = QStringLiteral("48000");
        else if (f.LForceFormat == QLatin1String("pvcd") || f.LForceFormat == QLatin1String("nvcd"))
            f.LAudioBitrate = QStringLiteral("224");
        // Cleared so that AppendOutputOptionText adds no -f for a disc.
        f.LForceFormat.clear();
    }

    f.LFrameSize = frameSize.toLower();
    // The two NTSC-style rates become exact fractions; any other non-empty rate gets "/1", so "25"
    // gives "25/1".
    if (frameRate == QLatin1String("29.97"))
        f.LFrameRate = QStringLiteral("30000/1001");
    else if (frameRate == QLatin1String("23.976"))
        f.LFrameRate = QStringLiteral("24000/1001");
    else if (!frameRate.isEmpty())
        f.LFrameRate = frameRate + QStringLiteral("/1");
    return f;
}

bool FrameSizeIsFixed(const OutputOptionsRecord& p, const OutputFields& f)
{
    // The frame size is fixed for a disc target or for h263.
    return contains(p.Options, "-target ") || f.LVideoCodec == QLatin1String("h263");
}

QString DiscDisplayAspect(const OutputOptionsRecord& p, const QString& profileLine)
{
    if (!contains(p.Options, "-target "))
        return {};
    // With no "||", indexOf gives -1 and left() returns the whole line as the caption.
    const QString caption = profileLine.left(profileLine.indexOf(QStringLiteral("||")));
    return caption.contains(QStringLiteral("16:9")) ? QStringLiteral("16:9") : QStringLiteral("4:3");
}

QString AspectRatioText(double x)
{
    if (!std::isfinite(x))
        return {};
    // A whole number is written alone: 2.0 gives "2".
    if (x == std::trunc(x) && std::fabs(x) < 1e15)
        return QString::number(int64_t(x));
    const double ax = std::fabs(x);
    const double i = std::trunc(x);
    // For a ratio within 1 the fraction is the ratio itself, sign kept; otherwise it is the part
    // after the whole number.
    const double f = ax <= 1 ? x : std::fabs(x - i);
    int64_t num = 0, den = 1;
    double approx = 0;
    // The walk grows den while the guess is above the fraction and num otherwise, until within
    // 0.001. For 16/9 the fraction 0.7778 ends at 7/9, written as "16:9".
    while (std::fabs(approx - f) > 0.001) {
        if (std::fabs(approx) > std::fabs(f))
            ++den;
        else
            num += f < 0 ? -1 : 1;
        approx = double(num) / double(den);
    }
    QString text;
    if (ax <= 1) {
        text = QStringLiteral("%1 : %2").arg(num).arg(den);
    } else {
        const int64_t whole = int64_t(std::fabs(i));
        text = QStringLiteral("%1:%2").arg(whole * den + num).arg(den);
        if (i < 0)
            text.prepend(QLatin1Char('-'));
    }
    // These near fractions, as the walk produces them, are snapped to the common ratios.
    if (text == QLatin1String("262:175") || text == QLatin1String("227:151"))
        return QStringLiteral("3:2");
    if (text == QLatin1String("39:22") || text == QLatin1String("55:31"))
        return QStringLiteral("16:9");
    return text;
}

QString GetOutputFileExt(const QString& line)
{
    QString s = line;
    const qsizetype bars = s.indexOf(QStringLiteral("||"));
    if (bars >= 0)
        s.remove(0, bars + 2);
    const qsizetype amp = s.indexOf(QLatin1Char('&'));
    // The '@' is looked for after the first '&'; without either, the extension is just ".".
    const qsizetype at = s.indexOf(QLatin1Char('@'), amp + 1);
    if (amp < 0 || at < 0)
        return QStringLiteral(".");
    return QLatin1Char('.') + s.mid(amp + 1, at - amp - 1);
}

OptionTextResult AppendOutputOptionText(OutputOptionsRecord& p, OutputFields& f, const OptionTextInputs& in)
{
    OptionTextResult result;
    // -q:v 0 is added only when the options carry no -q:v yet.
    if (!contains(p.Options, "-q:v"))
        AppendOutputOption(p, QStringLiteral("-q:v 0"));
    if (!f.LForceFormat.isEmpty()) {
        // ipod with libx264 gets the baseline profile in place of a -f option.
        if (f.LForceFormat == QLatin1String("ipod") && f.LVideoCodec == QLatin1String("libx264"))
            AppendOutputOption(p, QStringLiteral("-vprofile baseline"));
        else
            AppendOutputOption(p, QStringLiteral("-f ") + f.LForceFormat);
    }
    if (!f.LVideoCodec.isEmpty())
        AppendOutputOption(p, QStringLiteral("-c:v ") + f.LVideoCodec);
    // Skipped when a disc target has already put -r in the options.
    if (!f.LFrameRate.isEmpty() && !contains(p.Options, "-r "))
        AppendOutputOption(p, QStringLiteral("-r ") + f.LFrameRate);
    // The filter text is built even for an empty frame size ("scale="), but it is appended only
    // when a size is set: "640*480" gives "scale=640:480".
    f.LVideoFilters = QStringLiteral("scale=") + QString(f.LFrameSize).replace(QLatin1Char('*'), QLatin1Char(':'));
    if (!f.LFrameSize.isEmpty())
        AppendOutputOption(p, QStringLiteral("-vf \"") + f.LVideoFilters + QLatin1Char('"'));
    if (!f.LAudioCodec.isEmpty()) {
        AppendOutputOption(p, QStringLiteral("-c:a ") + f.LAudioCodec);
        if (f.LAudioCodec == QLatin1String("aac"))
            AppendOutputOption(p, QStringLiteral("-astrict experimental"));
    }
    if (!f.LAudioBitrate.isEmpty())
        AppendOutputOption(p, QStringLiteral("-b:a ") + f.LAudioBitrate + QLatin1Char('k'));
    if (!f.LAudioChannels.isEmpty())
        AppendOutputOption(p, QStringLiteral("-ac ") + f.LAudioChannels);
    if (!f.LAudioSampleRate.isEmpty())
        AppendOutputOption(p, QStringLiteral("-ar ") + f.LAudioSampleRate);
    if (in.timeLength > 0)
        AppendOutputOption(p, QStringLiteral("-t ") + FormatDuration(3, in.timeLength));

    // The aspect is chosen in order: the disc display aspect, then a 4:3 original on an NTSC DVD,
    // which also asks for stretching, then the image for fitMode 1, the image turned for fitMode
    // 2, and otherwise the frame.
    const QString original = ratioOf(in.OrgImageWidth, in.OrgImageHeight);
    if (!in.displayAspect.isEmpty()) {
        // The frames are drawn at this aspect already (square pixels, scaled to the disc's size).
        f.LFrameAspectRatio = in.displayAspect;
    } else if (original == QLatin1String("4:3") && contains(p.Options, "ntsc-dvd")) {
        result.StretchForAspect = true;
        f.LFrameAspectRatio = original;
    } else if (in.fitMode == 1) {
        f.LFrameAspectRatio = ratioOf(in.ImageWidth, in.ImageHeight);
    } else if (in.fitMode == 2) {
        f.LFrameAspectRatio = ratioOf(in.ImageHeight, in.ImageWidth);
    } else {
        f.LFrameAspectRatio = ratioOf(in.frameWidth, in.frameHeight);
    }
    // The option takes the ratio without blanks: "3 : 4" would split into two options.
    f.LFrameAspectRatio.remove(QLatin1Char(' '));
    if (!f.LFrameAspectRatio.isEmpty())
        AppendOutputOption(p, QStringLiteral("-aspect ") + f.LFrameAspectRatio);
    // libvpx left to choose its own threads spins them on still frames when the processors
    // are busy, many times slower than with the count the run gives it.
    if (contains(p.Options, "libx264") || contains(p.Options, "libvpx"))
        AppendOutputOption(p, QStringLiteral("-threads %1").arg(in.CPUCount));
    return result;
}

QString FreeOutputFileName(const QString& folder, const QString& base, const QString& ext)
{
    // Numbers from 1 up are put before the extension until no file or symlink of that name exists.
    // The symlink check catches a dangling link, which exists() reports as absent. folder is
    // joined directly to the name, so it must end with a separator.
    QString name = common::FitFileName(base, ext);
    for (int n = 1; QFileInfo::exists(folder + name) || QFileInfo(folder + name).isSymLink(); ++n)
        name = common::FitFileName(base, QString::number(n) + ext);
    return name;
}

}  // namespace album
