// Turns the readable list of shipped profiles into the scrambled profile data file:
//   MakeProfileData <source.profiles> <KTVCD_CHS.ktd>
// Every profile line is checked first; a malformed one fails the build with its line number.

#include "common/IniFile.h"
#include "common/ProfileScramble.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// One [name] section of the output. keys and values are parallel lists, so keys[j] is written with
// values[j], and picture holds the text after "ii=".
struct Category {
    QString name;
    QString picture;
    QStringList keys;
    QStringList values;
};

int fail(const QString& source, int line, const QString& what) {
    std::fprintf(stderr, "%s:%d: %s\n", qPrintable(source), line, qPrintable(what));
    return 1;
}

// The reason a profile line (title onward) is malformed, or empty when it is fine.
QString checkLine(const QString& line) {
    const QStringList cells = line.split(QStringLiteral("||"));
    // Example of a line that passes: "Title||fmt||3&MP4@a&b&c&d&e&f&g&h+l1&l2&l3&l4&l5&l6&l7&l8".
    // A title or format key holding "||" adds cells and fails here.
    if (cells.size() != 3) return QStringLiteral("expected title||format key||values");
    if (cells[0].trimmed().isEmpty()) return QStringLiteral("empty title");
    // Each title becomes a key written as "title=value", so an '=' would end the key early, and a
    // leading ';' or '[' would make the line look like a comment or a section header.
    if (cells[0].contains(QLatin1Char('=')) || cells[0].startsWith(QLatin1Char(';')) ||
        cells[0].startsWith(QLatin1Char('[')))
        return QStringLiteral("a title cannot be a settings key");
    if (cells[1].trimmed().isEmpty()) return QStringLiteral("empty format key");
    const QString& body = cells[2];
    const qsizetype amp = body.indexOf(QLatin1Char('&'));
    const qsizetype at = body.indexOf(QLatin1Char('@'));
    const qsizetype plus = body.indexOf(QLatin1Char('+'));
    // Only the first '&', '@' and '+' count, and they must come in that order. A missing '@' or
    // '+' gives -1, which is below the earlier index and fails too.
    if (amp < 0 || at < amp || plus < at) return QStringLiteral("expected picture&FORMAT@values+lists");
    bool ok = false;
    // Everything before the first '&' must parse as an integer. An empty part fails because toInt
    // reports ok as false.
    body.left(amp).toInt(&ok);
    if (!ok) return QStringLiteral("picture number is not a number");
    if (body.mid(amp + 1, at - amp - 1).isEmpty()) return QStringLiteral("empty container");
    // Splitting on '&' gives eight parts only when there are exactly seven '&' between '@' and the
    // first '+'. Empty parts still count.
    if (body.mid(at + 1, plus - at - 1).split(QLatin1Char('&')).size() != 8)
        return QStringLiteral("expected eight selected values");
    // Everything after the first '+' is split the same way, so it also needs exactly seven '&'.
    if (body.mid(plus + 1).split(QLatin1Char('&')).size() != 8)
        return QStringLiteral("expected eight choice lists");
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: MakeProfileData <source> <data file>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) return fail(source, 0, "cannot read");
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));

    QList<Category> categories;
    QSet<QString> names;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const int number = i + 1;
        // Lines are trimmed before the checks, so indented comments and section headers are
        // recognised as well.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // Category names are compared in lower case, so "[Video]" and "[video]" count as a
            // repeat. The set holds the lowered form, while the section keeps the name as written.
            if (name.isEmpty() || names.contains(name.toLower()))
                return fail(source, number, "empty or repeated category");
            names.insert(name.toLower());
            categories.append({name, {}, {}, {}});
            continue;
        }
        // Every profile and every "ii=" line belongs to the most recent category, so one must come
        // first.
        if (categories.isEmpty()) return fail(source, number, "profile before any category");
        Category& c = categories.last();
        if (line.startsWith(QLatin1String("ii="))) {
            bool ok = false;
            line.mid(3).toInt(&ok);
            // The picture must be a number, may be given only once, and must come before the
            // category's first profile.
            if (!ok || !c.picture.isEmpty() || !c.keys.isEmpty())
                return fail(source, number, "ii= must be a number right after the category");
            c.picture = line.mid(3);
            continue;
        }
        const QString why = checkLine(line);
        if (!why.isEmpty()) return fail(source, number, why);
        // The key is the trimmed title cell, but the whole line, title included, is what gets
        // scrambled.
        const QString key = line.section(QStringLiteral("||"), 0, 0).trimmed();
        // Titles must differ within one category, ignoring case. The same title may appear again
        // in another category.
        for (const QString& k : c.keys)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return fail(source, number, "repeated title in the category");
        const std::optional<QString> hex =
            common::ScrambleProfileValue(line, common::ProfileScrambleKey());
        if (!hex) return fail(source, number, "the line cannot be scrambled");
        c.keys.append(key);
        c.values.append(*hex);
    }

    QString text;
    for (const Category& c : categories) {
        // Checked only after the whole file is read, so the message names the category instead of
        // a line.
        if (c.picture.isEmpty() || c.keys.isEmpty())
            return fail(source, 0, "category without picture or profiles: " + c.name);
        // Each section is written as "[name]", then "ii=picture", then one "key=hex" per profile,
        // followed by a blank line, all with CRLF ends.
        text += QLatin1Char('[') + c.name + QStringLiteral("]\r\nii=") + c.picture +
                QStringLiteral("\r\n");
        for (int j = 0; j < c.keys.size(); ++j)
            text += c.keys[j] + QLatin1Char('=') + c.values[j] + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    if (!common::IniFile::createUtf16(target, text)) return fail(target, 0, "cannot write");
    return 0;
}
