/*
 * Expands Delphi-style format texts. delphiFormat walks the text, copies plain characters and
 * turns "%%" into "%". It reads each placeholder into a Spec with readNumber (index, "-", width
 * and precision, each possibly "*"), and formatOne then renders one argument, which pad widens.
 * The counter next picks the arguments in turn, and an explicit index moves it, so a later plain
 * placeholder takes the argument after the indexed one. Any malformed placeholder, missing
 * argument or kind mismatch gives no result, and safeFormat then tries the default text.
 */
#include "common/TextFormat.h"

#include <QLocale>

#include <cmath>

namespace common {

namespace {

// One parsed placeholder. Width and precision stay -1 when they are not given, and type is the
// conversion letter as written.
struct Spec {
    int index = -1;       // explicit argument index, or -1
    bool left = false;    // "-": pad on the right
    int width = -1;
    int precision = -1;
    QChar type;
};

// Reads a decimal number or "*" (taken from the arguments) at pos; -1 when none.
bool readNumber(const QString& s, qsizetype& pos, const FormatArgs& args, int& next, int& value)
{
    // When neither digits nor "*" are found, the value stays -1 and the call still succeeds. It
    // fails only for a missing or non-integer "*" argument or a number above 100000.
    value = -1;
    if (pos < s.size() && s[pos] == u'*') {
        ++pos;
        if (next >= static_cast<int>(args.size()) || !std::holds_alternative<int64_t>(args[next]))
            return false;
        // "*" consumes an argument. So "%*d" with (5, 42) takes 5 as the width and formats 42.
        value = static_cast<int>(std::get<int64_t>(args[next++]));
        return true;
    }
    qsizetype start = pos;
    int64_t v = 0;
    while (pos < s.size() && s[pos].isDigit()) {
        v = v * 10 + s[pos].digitValue();
        if (v > 100000)
            return false;  // no sane text asks for such a width
        ++pos;
    }
    if (pos > start)
        value = static_cast<int>(v);
    return true;
}

QString pad(const QString& body, const Spec& spec)
{
    // A width no larger than the body (including -1) leaves the body unchanged. Width 5 on "42"
    // gives "   42".
    if (spec.width <= body.size())
        return body;
    const QString fill(spec.width - body.size(), u' ');
    return spec.left ? body + fill : fill + body;
}

std::optional<QString> formatOne(const Spec& spec, const FormatArg& arg)
{
    // Letters match in either case, so "%D" works as "%d".
    const QChar t = spec.type.toLower();
    if (t == u'd' || t == u'u' || t == u'x') {
        if (!std::holds_alternative<int64_t>(arg))
            return std::nullopt;
        int64_t v = std::get<int64_t>(arg);
        QString digits;
        bool negative = false;
        if (t == u'x') {
            // Hex reads all 64 bits as unsigned, so -1 gives "FFFFFFFFFFFFFFFF".
            digits = QString::number(static_cast<quint64>(v), 16).toUpper();
        } else if (t == u'u') {
            // "%u" keeps only the low 32 bits, so -1 gives 4294967295.
            digits = QString::number(static_cast<quint32>(v));
        } else {
            negative = v < 0;
            // Negating as unsigned also gives the magnitude of the smallest int64, which has no
            // positive int64 counterpart.
            digits = QString::number(negative ? -static_cast<quint64>(v) : static_cast<quint64>(v));
        }
        // Precision zero-fills the digits before the sign is added: "%.3d" of -7 gives "-007".
        if (spec.precision > digits.size())
            digits = QString(spec.precision - digits.size(), u'0') + digits;
        return pad(negative ? QStringLiteral("-") + digits : digits, spec);
    }
    if (t == u'f' || t == u'e' || t == u'g' || t == u'n' || t == u'm') {
        if (!std::holds_alternative<double>(arg))
            return std::nullopt;
        const double v = std::get<double>(arg);
        QString body;
        // Without a precision: 2 decimals for f, n and m, and 15 significant digits for e and g.
        // For e the precision counts digits, so it gets precision - 1 decimals.
        if (t == u'f')
            body = QString::number(v, 'f', spec.precision < 0 ? 2 : spec.precision);
        else if (t == u'e')
            body = QString::number(v, 'E', spec.precision < 0 ? 14 : std::max(0, spec.precision - 1));
        else if (t == u'g')
            body = QString::number(v, 'g', spec.precision < 0 ? 15 : std::max(1, spec.precision));
        else  // "n" and "m": grouped thousands, independent of the user's locale
            body = QLocale(QLocale::English, QLocale::UnitedStates)
                       .toString(v, 'f', spec.precision < 0 ? 2 : spec.precision);
        return pad(body, spec);
    }
    if (t == u's') {
        if (!std::holds_alternative<QString>(arg))
            return std::nullopt;
        QString v = std::get<QString>(arg);
        // Precision cuts a string: "%.3s" of "abcdef" gives "abc".
        if (spec.precision >= 0 && spec.precision < v.size())
            v.truncate(spec.precision);
        return pad(v, spec);
    }
    // Any other letter is no known conversion and fails the whole text.
    return std::nullopt;
}

}  // namespace

std::optional<QString> delphiFormat(const QString& text, const FormatArgs& args)
{
    QString out;
    int next = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        // A "%" at the very end of the text is malformed.
        if (i >= text.size())
            return std::nullopt;
        if (text[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        Spec spec;
        int number = -1;
        if (!readNumber(text, i, args, next, number))
            return std::nullopt;
        // Digits followed by ":" were an argument index, not a width. "%:s" without digits fails.
        if (i < text.size() && text[i] == u':') {
            if (number < 0)
                return std::nullopt;
            spec.index = number;
            ++i;
            number = -1;
        }
        // A number read first is already the width, so "-" is accepted only before it. "%-5s" pads
        // on the right, while "%5-s" reads "-" as its type and fails.
        if (number < 0) {
            if (i < text.size() && text[i] == u'-') {
                spec.left = true;
                ++i;
            }
            if (!readNumber(text, i, args, next, number))
                return std::nullopt;
        }
        spec.width = number;
        if (i < text.size() && text[i] == u'.') {
            ++i;
            // A "." must be followed by digits or "*". A negative "*" precision also fails.
            if (!readNumber(text, i, args, next, spec.precision) || spec.precision < 0)
                return std::nullopt;
        }
        if (i >= text.size())
            return std::nullopt;
        spec.type = text[i++];
        if (spec.index >= 0)
            next = spec.index;
        if (next >= static_cast<int>(args.size()))
            return std::nullopt;
        const auto piece = formatOne(spec, args[next++]);
        if (!piece)
            return std::nullopt;
        out += *piece;
    }
    return out;
}

QString safeFormat(const QString& text, const QString& builtinDefault, const FormatArgs& args)
{
    if (auto r = delphiFormat(text, args))
        return *r;
    // The default is formatted with the same arguments. A default that does not fit them is
    // returned with its placeholders unfilled.
    if (auto r = delphiFormat(builtinDefault, args))
        return *r;
    return builtinDefault;
}

}  // namespace common
