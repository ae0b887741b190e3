/*
 * Parses, checks and presents the profile lines whose grammar the header gives.
 * parseAlbumProfileLine splits a line at the first "||", the next '+' and the '@' between them,
 * then checks the field counts and the size and rate patterns. profileComboCaption works on the
 * raw text instead and turns the selected values after '@' into a labelled caption.
 * profileShownTitle compares a line with its shipped line to rebuild the bracket in the caption.
 * No state is kept beyond the lookup table and regular expressions, which are built once as
 * function statics.
 */
#include "album/render/settings/AlbumProfileLine.h"

#include <QHash>
#include <QRegularExpression>

namespace album {

namespace {

// LF followed by CR, as the combo's captions separate their lines.
const QString kLineBreak = QStringLiteral("\n\r");

// An encoder as the shipped captions write it; others in capitals.
QString encoderName(const QString& codec)
{
    // The lookup uses the trimmed, lower-cased codec; an unlisted codec falls back to its trimmed
    // upper-case form, e.g. "hevc" gives "HEVC" and " LibX264 " gives "H.264".
    static const QHash<QString, QString> names{
        {QStringLiteral("h264"), QStringLiteral("H.264")},      {QStringLiteral("libx264"), QStringLiteral("H.264")},
        {QStringLiteral("mpeg4"), QStringLiteral("MPEG-4")},    {QStringLiteral("xvid"), QStringLiteral("Xvid")},
        {QStringLiteral("libxvid"), QStringLiteral("Xvid")},    {QStringLiteral("libvpx"), QStringLiteral("VP8")},
        {QStringLiteral("mpeg2video"), QStringLiteral("MPEG-2")}, {QStringLiteral("mpeg1video"), QStringLiteral("MPEG-1")},
        {QStringLiteral("h263"), QStringLiteral("H.263")},      {QStringLiteral("wmv2"), QStringLiteral("WMV")},
        {QStringLiteral("wmav2"), QStringLiteral("WMA")},       {QStringLiteral("libvorbis"), QStringLiteral("Vorbis")},
        {QStringLiteral("ac3"), QStringLiteral("AC-3")},
    };
    return names.value(codec.trimmed().toLower(), codec.trimmed().toUpper());
}

}  // namespace

QString profileTitle(const QString& line)
{
    // A line without "||" is its own title.
    const qsizetype bars = line.indexOf(QStringLiteral("||"));
    return bars < 0 ? line : line.left(bars);
}

std::optional<AlbumProfileLine> parseAlbumProfileLine(const QString& line)
{
    const qsizetype bars = line.indexOf(QStringLiteral("||"));
    // The '+' is searched from the bars onward, so a '+' inside the caption is not taken.
    const qsizetype plus = line.indexOf(QLatin1Char('+'), bars < 0 ? 0 : bars);
    // bars == 0 means an empty caption, which is refused just like a missing "||".
    if (bars <= 0 || plus < 0)
        return std::nullopt;
    AlbumProfileLine p;
    p.caption = line.left(bars);
    // head is the text between "||" and '+', e.g. "mp4&mp4@1280*720&libx264&25&aac".
    const QString head = line.mid(bars + 2, plus - bars - 2);
    const qsizetype at = head.indexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    const QStringList target = head.left(at).split(QLatin1Char('&'));
    const QStringList selected = head.mid(at + 1).split(QLatin1Char('&'));
    // There must be exactly two target fields and four selected fields, so an extra '&' rejects
    // the line; forceFormat may be empty, unlike the extension.
    if (target.size() != 2 || selected.size() != 4)
        return std::nullopt;
    p.forceFormat = target[0];
    p.extension = target[1];
    p.frameSize = selected[0];
    p.videoEncoder = selected[1];
    p.frameRate = selected[2];
    p.audioEncoder = selected[3];
    // The choice lists are split on '&' only, and each keeps its '|'-separated choices unsplit.
    p.choiceLists = line.mid(plus + 1).split(QLatin1Char('&'));
    // A size is two positive integers without leading zeros joined by '*', e.g. "1280*720";
    // "0*720" and "1280x720" fail.
    static const QRegularExpression size(QStringLiteral("^[1-9][0-9]*\\*[1-9][0-9]*$"));
    static const QRegularExpression rate(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (p.caption.trimmed().isEmpty() || p.extension.isEmpty() || p.videoEncoder.isEmpty()
        || p.audioEncoder.isEmpty() || p.choiceLists.size() != 4)
        return std::nullopt;
    // An empty frame size is allowed and means the size is chosen per album.
    if (!p.frameSize.isEmpty() && !size.match(p.frameSize).hasMatch())
        return std::nullopt;
    if (!rate.match(p.frameRate).hasMatch() || p.frameRate.toDouble() <= 0)
        return std::nullopt;
    for (const QString& list : p.choiceLists)
        if (list.isEmpty())
            return std::nullopt;
    return p;
}

QString profileComboCaption(const QString& line, const ProfileCaptionLabels& labels, const QString& title)
{
    const qsizetype at = line.indexOf(QLatin1Char('@'));
    const qsizetype plus = line.indexOf(QLatin1Char('+'), at < 0 ? 0 : at);
    // s holds the selected values after '@' up to '+' (to the end when there is no '+'), or is
    // empty when there is no '@'.
    QString s = at < 0 ? QString() : line.mid(at + 1, plus < 0 ? -1 : plus - at - 1);
    const QString replacements[] = {
        QStringLiteral(" , ") + labels.videoEncoder + QStringLiteral(": "),
        QStringLiteral(" , ") + labels.frameRate + QStringLiteral(": "),
        kLineBreak + QStringLiteral(" - ") + labels.audioEncoder + QStringLiteral(": "),
    };
    // The first three '&' are replaced in turn, and each search starts after the inserted text, so
    // a label containing '&' is not replaced again. With labels V, F and A,
    // "1280*720&libx264&25&aac" becomes "1280*720 , V: libx264 , F: 25", then the line break and "
    // - A: aac".
    qsizetype from = 0;
    for (const QString& r : replacements) {
        const qsizetype amp = s.indexOf(QLatin1Char('&'), from);
        if (amp < 0)
            break;
        s.replace(amp, 1, r);
        from = amp + r.size();
    }
    // An empty frame size leaves s starting with the video label text, so the automatic text is
    // put in front of it.
    if (line.contains(QStringLiteral("@&")))
        s.prepend(labels.automatic);
    // The result starts with the title and a line break, then the labelled resolution and the rest
    // of s.
    return (title.isEmpty() ? profileTitle(line) : title) + kLineBreak + QStringLiteral(" - ") + labels.resolution +
           QStringLiteral(": ") + s;
}

QString profileShownTitle(const QString& line, const QString& shippedLine, const QString& automatic)
{
    const QString title = profileTitle(line);
    const std::optional<AlbumProfileLine> chosen = parseAlbumProfileLine(line);
    const std::optional<AlbumProfileLine> shipped = parseAlbumProfileLine(shippedLine);
    // A caption of its own (not the shipped one) names what its writer chose.
    if (!chosen || !shipped || title != profileTitle(shippedLine))
        return title;
    // Sizes and encoders compare without case, and rates compare as numbers, so "25" and "25.0"
    // count as the same.
    const auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    const bool sameRate = chosen->frameRate.toDouble() == shipped->frameRate.toDouble();
    const bool sameAudio = same(chosen->audioEncoder, shipped->audioEncoder);
    // When every chosen value matches the shipped one, the caption is already right.
    if (same(chosen->frameSize, shipped->frameSize) && same(chosen->videoEncoder, shipped->videoEncoder) &&
        sameRate && sameAudio)
        return title;
    // The video encoder and the frame size are always listed; "1280*720" becomes "1280×720", and
    // an empty size becomes the automatic text.
    QStringList parts{encoderName(chosen->videoEncoder),
                      chosen->frameSize.isEmpty() ? automatic : chosen->frameSize.toLower().replace(u'*', u'×')};
    if (!sameRate)
        parts << chosen->frameRate + QStringLiteral(" fps");
    if (!sameAudio)
        parts << encoderName(chosen->audioEncoder);
    QString name = title.trimmed();
    // Only a trailing bracket is dropped, starting at the last " ("; e.g. "MP4 HD (H.264,
    // 1280×720)" with 1920*1080 chosen gives "MP4 HD (H.264, 1920×1080)".
    const qsizetype bracket = name.lastIndexOf(QStringLiteral(" ("));
    if (name.endsWith(QLatin1Char(')')) && bracket > 0)
        name.truncate(bracket);
    return name + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace album
