/*
 * Reads and writes the text form of a profile line. Parsing walks the line with take, each call
 * cutting one field off the front at its separator. Fields are therefore read strictly in order,
 * and a missing separator empties everything after it. Writing goes the other way:
 * SplitProfileLine cuts the line into head, selected values and lists; RebuildProfileLine changes
 * only the values whose typed form differs; JoinProfileLine puts the parts back together.
 */
#include "converter/queue/profiles/ProfileLine.h"

#include <QLocale>
#include <QStringView>
#include <cmath>

namespace converter {
namespace {

const QString kCellSep = QStringLiteral("||");

// Reads the text up to sep and moves past it. Without sep the field is empty and nothing
// is left to read, so a short line gives defaults for every later field.
QString take(QString& rest, const QString& sep) {
    const qsizetype p = rest.indexOf(sep);
    if (p < 0) {
        rest.clear();
        return {};
    }
    QString field = rest.left(p);
    rest.remove(0, p + sep.size());
    return field;
}

int toIntDef(const QString& s, int def) {
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);   // QString numbers are always C-locale
    return ok ? v : def;
}

double toFloatDef(const QString& s, double def) {
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    // A number that parses but is infinite or NaN also falls back to the default.
    return ok && std::isfinite(v) ? v : def;
}

QString keepUnlessOriginal(const QString& s) {
    // Maps "Original", which in a line means keep the input's value, to empty, the form the typed
    // record uses.
    return s == QLatin1String("Original") ? QString() : s;
}

}  // namespace

void ParseProfileString(const QString& line, TOutputProfileOptions& o) {
    o = TOutputProfileOptions{};
    o.Formats = QStringLiteral("MP4");
    QString rest = line;
    // The three skipped cells are consumed only to move past them.
    take(rest, kCellSep);   // category
    take(rest, kCellSep);   // key
    take(rest, kCellSep);   // title
    o.FileFormats = take(rest, kCellSep);
    // The image index ends at the first "&", and the container name at the "@" after it:
    // "3&MP4@640*480&..." gives Formats "MP4".
    take(rest, QStringLiteral("&"));   // image index
    o.Formats = take(rest, QStringLiteral("@"));

    const QString amp = QStringLiteral("&");
    o.V_Resolution = keepUnlessOriginal(take(rest, amp));
    if (!o.V_Resolution.isEmpty()) {
        const qsizetype star = o.V_Resolution.indexOf(QLatin1Char('*'));
        // "640*480" gives 640 and 480. "640" without a star gives width 640 and height 0.
        o.V_Width = toIntDef(star < 0 ? o.V_Resolution : o.V_Resolution.left(star), 0);
        o.V_Height = star < 0 ? 0 : toIntDef(o.V_Resolution.mid(star + 1), 0);
    }
    o.V_Encoder = take(rest, amp);
    o.V_FrameRate = keepUnlessOriginal(take(rest, amp));
    o.V_BitRate = toIntDef(take(rest, amp), 0);
    o.A_SampleRate = toIntDef(take(rest, amp), 44100);
    o.A_Encoder = take(rest, amp);
    o.A_Channel = static_cast<uint8_t>(toIntDef(take(rest, amp), 2));
    // The audio bit rate is the last value and ends at "+". Without a "+", take returns empty and
    // the default 64 applies.
    o.A_BitRate = toFloatDef(take(rest, QStringLiteral("+")), 64);
}

TOutputProfileOptions ParseProfileString(const QString& line) {
    TOutputProfileOptions o;
    ParseProfileString(line, o);
    return o;
}

ProfileLine& ProfileLine::operator=(const QString& line) {
    text_ = line;
    ParseProfileString(line, options_);
    return *this;
}

QString GetProfileExt(const TOutputProfileOptions& profile) {
    return QLatin1Char('.') + profile.Formats.toLower();
}

int GetFileOutPutChannels(const TOutputProfileOptions& profile) {
    return profile.A_Channel;
}

int GetVedioBitRate(const TOutputProfileOptions& o) {
    int64_t total = 0;
    // Audio 96.5 and video 1000 kbit/s give 96500 + 1000000 = 1096500 bit/s. The sum is kept in 64
    // bits and clamped to INT32_MAX.
    if (o.A_BitRate > 0) total += std::llround(o.A_BitRate * 1000);
    if (o.V_BitRate > 0) total += int64_t(o.V_BitRate) * 1000;
    return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

ProfileLineParts SplitProfileLine(const QString& line) {
    ProfileLineParts parts;
    // The selected values begin after the "@" that follows the image index of the fifth cell.
    qsizetype cell = 0;
    // Skips four "||" separators to reach the fifth cell. The search for "&" and "@" starts there,
    // so neither character in earlier cells counts.
    for (int i = 0; i < 4 && cell >= 0; ++i) {
        cell = line.indexOf(kCellSep, cell);
        if (cell >= 0) cell += kCellSep.size();
    }
    const qsizetype amp = cell < 0 ? -1 : line.indexOf(QLatin1Char('&'), cell);
    const qsizetype at = amp < 0 ? -1 : line.indexOf(QLatin1Char('@'), amp);
    // Without that "&" and "@", the whole line is the head and there are eight empty values, so
    // callers can index values 0..7.
    if (at < 0) {
        parts.head = line;
        parts.values = QStringList(8, QString());
        return parts;
    }
    parts.head = line.left(at + 1);
    QString rest = line.mid(at + 1);
    const qsizetype plus = rest.indexOf(QLatin1Char('+'));
    parts.hasLists = plus >= 0;
    if (parts.hasLists) {
        parts.lists = rest.mid(plus + 1);
        rest.truncate(plus);
    }
    // Splitting on every "&" keeps any values beyond eight, and JoinProfileLine writes them back
    // unchanged.
    parts.values = rest.split(QLatin1Char('&'));
    while (parts.values.size() < 8) parts.values.append(QString());
    return parts;
}

QString JoinProfileLine(const ProfileLineParts& parts) {
    QString line = parts.head + parts.values.join(QLatin1Char('&'));
    if (parts.hasLists) line += QLatin1Char('+') + parts.lists;
    return line;
}

QString RebuildProfileLine(const QString& line, const TOutputProfileOptions& v) {
    const TOutputProfileOptions old = ParseProfileString(line);
    ProfileLineParts parts = SplitProfileLine(line);
    // A line without any "@" has no values and is returned as it is.
    if (parts.head == line && !line.contains(QLatin1Char('@'))) return line;   // no values to set
    const auto keepOrOriginal = [](const QString& s) {
        return s.isEmpty() ? QStringLiteral("Original") : s;
    };
    // Each field is compared with the line's own parse, so an unchanged field keeps its exact
    // text: a frame rate written "25.00" is not rewritten as "25".
    if (v.V_Resolution != old.V_Resolution) parts.values[0] = keepOrOriginal(v.V_Resolution);
    if (v.V_Encoder != old.V_Encoder) parts.values[1] = v.V_Encoder;
    if (v.V_FrameRate != old.V_FrameRate) parts.values[2] = keepOrOriginal(v.V_FrameRate);
    if (v.V_BitRate != old.V_BitRate) parts.values[3] = QString::number(v.V_BitRate);
    if (v.A_SampleRate != old.A_SampleRate) parts.values[4] = QString::number(v.A_SampleRate);
    if (v.A_Encoder != old.A_Encoder) parts.values[5] = v.A_Encoder;
    if (v.A_Channel != old.A_Channel) parts.values[6] = QString::number(v.A_Channel);
    if (v.A_BitRate != old.A_BitRate) {
        // The shortest form writes 64 as "64" and 96.5 as "96.5", and toFloatDef reads either back
        // to the same double.
        parts.values[7] = QString::number(v.A_BitRate, 'g', QLocale::FloatingPointShortest);
        // The audio bit rate is read only up to the "+": a line without lists gets an empty one.
        parts.hasLists = true;
    }
    return JoinProfileLine(parts);
}

QStringList ProfileLineCells(const QString& line) {
    return line.split(kCellSep);
}

QString ProfileLineTitle(const QString& line) {
    const QStringList cells = ProfileLineCells(line);
    // A line with fewer than three cells has no title and gives an empty string.
    return cells.size() > 2 ? cells[2] : QString();
}

int ProfileImageIndex(const QString& cell) {
    const qsizetype p = cell.indexOf(QLatin1Char('&'));
    // "3&MP4@..." gives 3. A cell without "&" is read whole, and text that is not a number gives
    // 0.
    return toIntDef(p < 0 ? cell : cell.left(p), 0);
}

}  // namespace converter
