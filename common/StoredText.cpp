#include "common/StoredText.h"

#include "common/FileNameBytes.h"

namespace common {

namespace {

const QString kFileScheme = QStringLiteral("file:");
const QString kDataPrefix = QStringLiteral("data:,");

bool isControl(char16_t c)
{
    return c < 0x20 || c == 0x7F;
}

// A surrogate without its partner: a byte of a name, or text that UTF-16 cannot store.
bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
                ++i;
            else
                return true;
        } else if (QChar::isLowSurrogate(c)) {
            return true;
        }
    }
    return false;
}

bool isSafeByte(unsigned char b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
           QByteArrayView("-._~/!$&'()*+,;=:@").contains(char(b));
}

QString percentEscaped(const QByteArray& bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (isSafeByte(b)) {
            out += QLatin1Char(ch);
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[b >> 4]);
            out += QLatin1Char(kHex[b & 15]);
        }
    }
    return out;
}

// Escaped bytes back to text; bytes that are not UTF-8 come back as they were read from disk.
QString percentDecoded(QStringView escaped)
{
    return fileNameFromBytes(QByteArray::fromPercentEncoding(escaped.toUtf8()));
}

}  // namespace

QString storedFileName(const QString& name)
{
    bool plain = !hasLoneSurrogate(name) && !name.startsWith(kFileScheme, Qt::CaseInsensitive);
    for (qsizetype i = 0; plain && i < name.size(); ++i)
        plain = !isControl(name[i].unicode());
    if (plain)
        return name;
    // An absolute name becomes "file:///..."; a relative one keeps no authority.
    const QString escaped = percentEscaped(fileNameBytes(name));
    return name.startsWith(QLatin1Char('/')) ? kFileScheme + QStringLiteral("//") + escaped : kFileScheme + escaped;
}

QString fileNameFromStored(const QString& stored)
{
    if (!stored.startsWith(kFileScheme, Qt::CaseInsensitive))
        return stored;
    QStringView rest = QStringView(stored).mid(kFileScheme.size());
    if (rest.startsWith(u"//"))
        rest = rest.mid(2);  // an empty authority: the path follows
    return percentDecoded(rest);
}

QString storedValue(const QString& value)
{
    bool plain = !hasLoneSurrogate(value) && !value.startsWith(kDataPrefix, Qt::CaseInsensitive);
    for (qsizetype i = 0; plain && i < value.size(); ++i)
        plain = value[i] == u'\t' || !isControl(value[i].unicode());
    return plain ? value : kDataPrefix + percentEscaped(fileNameBytes(value));
}

QString valueFromStored(const QString& stored)
{
    if (!stored.startsWith(kDataPrefix, Qt::CaseInsensitive))
        return stored;
    return percentDecoded(QStringView(stored).mid(kDataPrefix.size()));
}

}  // namespace common
