#include "album/render/settings/AlbumProfileLine.h"

#include <QRegularExpression>

namespace album {

namespace {

// LF followed by CR, as the combo's captions separate their lines.
const QString kLineBreak = QStringLiteral("\n\r");

}  // namespace

QString profileTitle(const QString& line)
{
    const qsizetype bars = line.indexOf(QStringLiteral("||"));
    return bars < 0 ? line : line.left(bars);
}

std::optional<AlbumProfileLine> parseAlbumProfileLine(const QString& line)
{
    const qsizetype bars = line.indexOf(QStringLiteral("||"));
    const qsizetype plus = line.indexOf(QLatin1Char('+'), bars < 0 ? 0 : bars);
    if (bars <= 0 || plus < 0)
        return std::nullopt;
    AlbumProfileLine p;
    p.caption = line.left(bars);
    const QString head = line.mid(bars + 2, plus - bars - 2);
    const qsizetype at = head.indexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    const QStringList target = head.left(at).split(QLatin1Char('&'));
    const QStringList selected = head.mid(at + 1).split(QLatin1Char('&'));
    if (target.size() != 2 || selected.size() != 4)
        return std::nullopt;
    p.forceFormat = target[0];
    p.extension = target[1];
    p.frameSize = selected[0];
    p.videoEncoder = selected[1];
    p.frameRate = selected[2];
    p.audioEncoder = selected[3];
    p.choiceLists = line.mid(plus + 1).split(QLatin1Char('&'));
    static const QRegularExpression size(QStringLiteral("^[1-9][0-9]*\\*[1-9][0-9]*$"));
    static const QRegularExpression rate(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (p.caption.trimmed().isEmpty() || p.extension.isEmpty() || p.videoEncoder.isEmpty()
        || p.audioEncoder.isEmpty() || p.choiceLists.size() != 4)
        return std::nullopt;
    if (!p.frameSize.isEmpty() && !size.match(p.frameSize).hasMatch())
        return std::nullopt;
    if (!rate.match(p.frameRate).hasMatch() || p.frameRate.toDouble() <= 0)
        return std::nullopt;
    for (const QString& list : p.choiceLists)
        if (list.isEmpty())
            return std::nullopt;
    return p;
}

QString profileComboCaption(const QString& line, const ProfileCaptionLabels& labels)
{
    const qsizetype at = line.indexOf(QLatin1Char('@'));
    const qsizetype plus = line.indexOf(QLatin1Char('+'), at < 0 ? 0 : at);
    QString s = at < 0 ? QString() : line.mid(at + 1, plus < 0 ? -1 : plus - at - 1);
    const QString replacements[] = {
        QStringLiteral(" , ") + labels.videoEncoder + QStringLiteral(": "),
        QStringLiteral(" , ") + labels.frameRate + QStringLiteral(": "),
        kLineBreak + QStringLiteral(" - ") + labels.audioEncoder + QStringLiteral(": "),
    };
    qsizetype from = 0;
    for (const QString& r : replacements) {
        const qsizetype amp = s.indexOf(QLatin1Char('&'), from);
        if (amp < 0)
            break;
        s.replace(amp, 1, r);
        from = amp + r.size();
    }
    if (line.contains(QStringLiteral("@&")))
        s.prepend(labels.automatic);
    return profileTitle(line) + kLineBreak + QStringLiteral(" - ") + labels.resolution + QStringLiteral(": ") + s;
}

}  // namespace album
