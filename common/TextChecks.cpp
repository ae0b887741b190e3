/*
 * Character tests on texts: code units above ASCII, characters a file name may not hold, and a
 * menu text with its accelerator stripped.
 */
#include "common/TextChecks.h"

namespace common {

bool HasNonAsciiChar(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 127)
            return true;
    }
    return false;
}

bool NoErrorChar(const QString& fileName)
{
    static const QString forbidden = QStringLiteral("/\\|<>?:*\"");
    for (QChar c : fileName) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}

QString WithoutAccelerator(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone "&" is dropped and the character after it is kept.
        if (c != u'&') {
            out += c;
            continue;
        }
        // "&&" keeps one "&" and skips the second.
        if (i + 1 < text.size() && text[i + 1] == u'&') {
            out += c;
            ++i;
            continue;
        }
        // "(&L)" after the text goes whole, with the blank before it.
        if (i > 0 && text[i - 1] == u'(' && i + 2 < text.size() && text[i + 2] == u')') {
            // This drops the "(" already copied and then the trailing blanks, and i += 2 skips the
            // letter and ")". For example, "Open (&L)" gives "Open".
            out.chop(1);
            while (out.endsWith(u' '))
                out.chop(1);
            i += 2;
        }
    }
    return out;
}

}  // namespace common
