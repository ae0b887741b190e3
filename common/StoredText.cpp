#include "common/StoredText.h"

#include "common/FileNameBytes.h"

namespace common {

namespace {

const QString kFileScheme = QStringLiteral("file:");
const QString kDataPrefix = QStringLiteral("data:,");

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

// Whether the text can stand as it is: no byte of a name, no control character (a tab only
// where allowed), and no prefix that would make it read as escaped.
bool storesAsItIs(const QString& text, const QString& escapedPrefix, bool tabAllowed)
{
    if (hasLoneSurrogate(text) || text.startsWith(escapedPrefix, Qt::CaseInsensitive))
        return false;
    for (const QChar c : text)
        if ((c.unicode() < 0x20 || c.unicode() == 0x7F) && !(tabAllowed && c == u'\t'))
            return false;
    return true;
}

// Every byte but the unreserved ones and those a path keeps as they are.
QString percentEscaped(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toPercentEncoding("/!$&'()*+,;=:@"));
}

// Escaped bytes back to text; bytes that are not UTF-8 come back as they were read from disk.
QString percentDecoded(QStringView escaped)
{
    return fileNameFromBytes(QByteArray::fromPercentEncoding(escaped.toUtf8()));
}

}  // namespace

QString storedFileName(const QString& name)
{
    if (storesAsItIs(name, kFileScheme, false))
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
    return storesAsItIs(value, kDataPrefix, true) ? value : kDataPrefix + percentEscaped(fileNameBytes(value));
}

QString valueFromStored(const QString& stored)
{
    if (!stored.startsWith(kDataPrefix, Qt::CaseInsensitive))
        return stored;
    return percentDecoded(QStringView(stored).mid(kDataPrefix.size()));
}

}  // namespace common
