/*
 * Writes LRC and karaoke styles as a kind digit, a dash and '|'-joined fields, and reads such text
 * back over a base style. The store holds the current LRC and karaoke styles as shared immutable
 * snapshots. SetLrcProperty parses against both current styles and then replaces only the set the
 * text's kind names, while readers keep whatever snapshot they took.
 */
#include "album/render/lyrics/LyricStyleText.h"

#include <QStringList>

namespace album::lyrics {

namespace {

QString num(long long v) { return QString::number(v); }
// Colours are written as signed 32-bit numbers, so 0xFFFFFFFF becomes -1; the reader's uint32_t
// cast turns -1 back into 0xFFFFFFFF.
long long signedColour(uint32_t c) { return int32_t(c); }

}  // namespace

QString formatLrcStyleText(const LyricStyle& s)
{
    return QStringLiteral("0-") + QStringList{s.Name, num(s.Size), num(s.Style), num(s.Position), num(s.Shadow),
                                              num(signedColour(s.fColor)), num(signedColour(s.tColor)),
                                              num(s.Direction), num(s.AlphaValue)}
                                      .join(QLatin1Char('|'));
}

QString formatKscStyleText(const LyricStyle& s)
{
    // The karaoke order has no Position, and its sung colours come before the waiting ones.
    return QStringLiteral("1-") +
           QStringList{s.Name, num(s.Size), num(s.Style), num(s.Shadow), num(signedColour(s.AfterfColor)),
                       num(signedColour(s.AftertColor)), num(signedColour(s.fColor)), num(signedColour(s.tColor)),
                       num(s.Direction), num(s.AlphaValue)}
               .join(QLatin1Char('|'));
}

std::optional<ParsedStyleText> parseLyricStyleText(const QString& text, const LyricStyle& lrc, const LyricStyle& ksc)
{
    if (text.isEmpty())
        return std::nullopt;
    ParsedStyleText out;
    bool ok = false;
    // Only the first character is read as the kind, and any nonzero digit means karaoke; mid(2)
    // skips the second character without checking it.
    const int set = text.left(1).toInt(&ok);
    if (!ok) {
        out.error = QStringLiteral("The lyric style \"%1\" does not start with its kind.").arg(text);
        return out;
    }
    out.karaoke = set != 0;
    // Fields start from the matching base style, so a karaoke style keeps the base ksc Position.
    out.style = out.karaoke ? ksc : lrc;
    QStringList fields = text.mid(2).split(QLatin1Char('|'));
    const char* const lrcNames[] = {"Name", "Size", "Style", "Position", "Shadow", "fColor", "tColor",
                                    "Direction", "AlphaValue"};
    const char* const kscNames[] = {"Name", "Size", "Style", "Shadow", "AfterfColor", "AftertColor",
                                    "fColor", "tColor", "Direction", "AlphaValue"};
    const int count = out.karaoke ? 10 : 9;
    // The last field is the rest of the text.
    if (fields.size() > count) {
        // Example: a karaoke text with 12 fields keeps fields 0 to 8 and joins 9 to 11 with '|'
        // into the AlphaValue field, which then reports an unreadable AlphaValue.
        const QString rest = QStringList(fields.mid(count - 1)).join(QLatin1Char('|'));
        fields = fields.mid(0, count - 1);
        fields << rest;
    }
    LyricStyle& s = out.style;
    for (int k = 0; k < count; ++k) {
        const char* name = out.karaoke ? kscNames[k] : lrcNames[k];
        // Too few fields returns the error with the style partly filled, so callers check error
        // before using style.
        if (k >= fields.size()) {
            out.error = QStringLiteral("The lyric style \"%1\" has no %2.").arg(text, QLatin1String(name));
            return out;
        }
        // The name is kept as written, possibly empty, and never holds a '|' after the split.
        if (k == 0) {
            s.Name = fields[0];
            continue;
        }
        const long long v = fields[k].toLongLong(&ok);
        if (!ok) {
            out.error = QStringLiteral("The lyric style \"%1\" has an unreadable %2.").arg(text, QLatin1String(name));
            return out;
        }
        const QLatin1String field(name);
        // Values are cast without range checks; Direction and AlphaValue keep only the low 8 bits,
        // so 300 becomes 44.
        if (field == QLatin1String("Size"))
            s.Size = int(v);
        else if (field == QLatin1String("Style"))
            s.Style = int(v);
        else if (field == QLatin1String("Position"))
            s.Position = int(v);
        else if (field == QLatin1String("Shadow"))
            s.Shadow = int(v);
        else if (field == QLatin1String("fColor"))
            s.fColor = uint32_t(v);
        else if (field == QLatin1String("tColor"))
            s.tColor = uint32_t(v);
        else if (field == QLatin1String("AfterfColor"))
            s.AfterfColor = uint32_t(v);
        else if (field == QLatin1String("AftertColor"))
            s.AftertColor = uint32_t(v);
        else if (field == QLatin1String("Direction"))
            s.Direction = uint8_t(v);
        else if (field == QLatin1String("AlphaValue"))
            s.AlphaValue = uint8_t(v);
    }
    return out;
}

LyricStyleStore::LyricStyleStore(const LyricStyle& lrc, const LyricStyle& ksc)
    : lrc_(std::make_shared<const LyricStyle>(lrc)), ksc_(std::make_shared<const LyricStyle>(ksc))
{
}

std::shared_ptr<const LyricStyle> LyricStyleStore::lrc() const
{
    std::lock_guard lock(mutex_);
    return lrc_;
}

std::shared_ptr<const LyricStyle> LyricStyleStore::ksc() const
{
    std::lock_guard lock(mutex_);
    return ksc_;
}

void LyricStyleStore::setLrc(const LyricStyle& s)
{
    // The copy is made before locking, and the old snapshot lives on for any reader still holding
    // it.
    auto next = std::make_shared<const LyricStyle>(s);
    std::lock_guard lock(mutex_);
    lrc_ = std::move(next);
}

void LyricStyleStore::setKsc(const LyricStyle& s)
{
    auto next = std::make_shared<const LyricStyle>(s);
    std::lock_guard lock(mutex_);
    ksc_ = std::move(next);
}

QString LyricStyleStore::SetLrcProperty(const QString& text)
{
    const auto parsed = parseLyricStyleText(text, *lrc(), *ksc());
    // An empty text changes neither style and gives no error; an error also leaves both unchanged.
    if (!parsed)
        return {};
    if (!parsed->error.isEmpty())
        return parsed->error;
    if (parsed->karaoke)
        setKsc(parsed->style);
    else
        setLrc(parsed->style);
    return {};
}

}  // namespace album::lyrics

