/*
 * Parses a profile line of the form head@size&video&rate&audio+lists into four choice boxes, and
 * rebuilds the line from the rows chosen in them. The part between the first "@" and the next "+"
 * gives each box's current value. Everything after the first "+" is kept as lastStr and split the
 * same way into "|"-separated lists, which replace a box's design-time rows. Frame-size rows read
 * "W*H (ratio)" and are mapped back to "W*H" by frameSizeOfRow.
 */
#include "album/dialogs/settings/EncoderSettingsRules.h"

#include "album/profiles/OutputOptions.h"

namespace album {

namespace {

// Up to the first separator and the rest after it; the whole text when there is none.
QString headOf(QString text, QChar separator, QString* rest)
{
    const qsizetype at = text.indexOf(separator);
    // Without the separator, rest is cleared, so a caller that loops on rest ends with empty
    // fields.
    if (at < 0) {
        if (rest)
            rest->clear();
        return text;
    }
    if (rest)
        *rest = text.mid(at + 1);
    return text.left(at);
}

// Four "&"-separated fields, the last one taking the rest.
std::array<QString, 4> fourFields(const QString& text)
{
    std::array<QString, 4> f;
    QString rest = text;
    // Three heads are cut off and the fourth field keeps any further "&": "a&b&c&d&e" gives "d&e"
    // last, while "a&b" gives two empty fields at the end.
    for (int i = 0; i < 3; ++i)
        f[i] = headOf(rest, QLatin1Char('&'), &rest);
    f[3] = rest;
    return f;
}

// "640*480 (4:3)": the item and the ratio of its width to its height.
QString sizeRow(const QString& item)
{
    const qsizetype star = item.indexOf(QLatin1Char('*'));
    // The width is the text before "*"; the height is only the digits right after it, so
    // "1280*720p" reads 720. Without "*" the height stays 0 and the row becomes the item followed
    // by " ()".
    const double w = item.left(star < 0 ? 0 : star).toDouble();
    double h = 0;
    if (star >= 0) {
        qsizetype end = star + 1;
        while (end < item.size() && item[end].isDigit())
            ++end;
        h = item.mid(star + 1, end - star - 1).toDouble();
    }
    const QString ratio = h > 0 ? AspectRatioText(w / h) : QString();
    return item + QStringLiteral(" (") + ratio + QLatin1Char(')');
}

}  // namespace

EncoderChoices designTimeChoices(const QString& automatic)
{
    EncoderChoices c;
    ChoiceBox& sizes = c.boxes[kFrameSizeBox];
    sizes.rows << automatic;
    // Each table row holds a width and its heights for 4:3, 3:2 and 16:9 in that order, which
    // gives 36 rows after the automatic one.
    static const int table[][4] = {{320, 240, 214, 180},    {480, 360, 320, 270},    {640, 480, 426, 360},
                                   {720, 540, 480, 406},    {800, 600, 534, 450},    {960, 720, 640, 540},
                                   {1024, 768, 682, 576},   {1152, 864, 768, 648},   {1280, 960, 852, 720},
                                   {1440, 1080, 960, 810},  {1600, 1200, 1066, 900}, {1920, 1440, 1280, 1080}};
    static const char* const ratios[] = {"4:3", "3:2", "16:9"};
    for (const auto& row : table)
        for (int k = 0; k < 3; ++k)
            sizes.rows << QStringLiteral("%1*%2 (%3)").arg(row[0]).arg(row[k + 1]).arg(QLatin1String(ratios[k]));
    // The 3:2 row for width 1280 is selected by default.
    sizes.selected = int(sizes.rows.indexOf(QStringLiteral("1280*852 (3:2)")));
    c.boxes[kFrameRateBox].rows = {QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"),
                                   QStringLiteral("25"), QStringLiteral("29.97"), QStringLiteral("30")};
    c.boxes[kFrameRateBox].selected = 0;
    c.boxes[kVideoEncoderBox].rows = {QStringLiteral("MPEG4")};
    c.boxes[kVideoEncoderBox].selected = 0;
    c.boxes[kAudioEncoderBox].rows = {QStringLiteral("MP3"), QStringLiteral("AAC")};
    c.boxes[kAudioEncoderBox].selected = 0;
    return c;
}

EncoderChoices encoderChoices(const QString& line, const QString& automatic)
{
    EncoderChoices c = designTimeChoices(automatic);
    QString afterAt;
    // A line without "@" leaves afterAt empty, so all four values come out empty.
    headOf(line, QLatin1Char('@'), &afterAt);
    const QString selectedPart = headOf(afterAt, QLatin1Char('+'), nullptr);
    // lastStr is everything after the first "+" of the whole line.
    headOf(line, QLatin1Char('+'), &c.lastStr);
    c.lineValues = fourFields(selectedPart);
    const std::array<QString, 4> lists = fourFields(c.lastStr);

    for (int b = 0; b < 4; ++b) {
        ChoiceBox& box = c.boxes[b];
        const QString& value = c.lineValues[b];
        // An empty list keeps the design-time rows; split would otherwise give one empty item.
        const QStringList items = lists[b].isEmpty() ? QStringList() : lists[b].split(QLatin1Char('|'));
        if (b == kFrameSizeBox) {
            if (items.isEmpty()) {
                // The design-time rows: the automatic row, or the first row of that size.
                for (int r = 0; r < box.rows.size(); ++r)
                    if (frameSizeOfRow(box.rows[r], automatic) == value) {
                        box.selected = r;
                        break;
                    }
                continue;
            }
            box.rows.clear();
            box.selected = -1;
            // With a list of its own, the automatic row leads only for an empty value and is then
            // the selection. Otherwise the first item equal to the value is selected.
            if (value.isEmpty()) {
                box.rows << automatic;
                box.selected = 0;
            }
            for (const QString& item : items) {
                if (item == value && box.selected < 0)
                    box.selected = int(box.rows.size());
                box.rows << sizeRow(item);
            }
            continue;
        }
        if (items.isEmpty()) {
            if (const qsizetype r = box.rows.indexOf(value); r >= 0)
                box.selected = int(r);
            continue;
        }
        box.rows = items;
        // A value missing from the list gives -1, meaning no selection.
        box.selected = int(items.indexOf(value));
    }
    return c;
}

QString frameSizeOfRow(const QString& row, const QString& automatic)
{
    if (row == automatic)
        return {};
    const qsizetype at = row.indexOf(QStringLiteral(" ("));
    return at < 0 ? row : row.left(at);
}

QString rebuildProfileLine(const QString& line, const EncoderChoices& choices, const std::array<int, 4>& rows,
                           const QString& automatic)
{
    std::array<QString, 4> values = choices.lineValues;
    for (int b = 0; b < 4; ++b) {
        const ChoiceBox& box = choices.boxes[b];
        // A row of -1, or one out of range, keeps the line's own value for that box.
        if (rows[b] < 0 || rows[b] >= box.rows.size())
            continue;
        values[b] = b == kFrameSizeBox ? frameSizeOfRow(box.rows[rows[b]], automatic) : box.rows[rows[b]];
    }
    const qsizetype at = line.indexOf(QLatin1Char('@'));
    // With an "@", the head is kept up to and including it. Without one, "@" is added to the text
    // before the first "+", so "mp4+lists" becomes "mp4@".
    const QString head = at < 0 ? headOf(line, QLatin1Char('+'), nullptr) + QLatin1Char('@') : line.left(at + 1);
    return head + values[0] + QLatin1Char('&') + values[1] + QLatin1Char('&') + values[2] + QLatin1Char('&') +
           values[3] + QLatin1Char('+') + choices.lastStr;
}

}  // namespace album
