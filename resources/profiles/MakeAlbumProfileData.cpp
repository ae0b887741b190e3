// Turns the readable list of VexaPro's shipped profiles into the scrambled profile table:
//   MakeAlbumProfileData <source.profiles> <KTMTV.ktm>
// Every line is checked first; a malformed one fails the build with its line number.

#include "album/render/settings/AlbumProfileLine.h"
#include "common/IniFile.h"
#include "common/ProfileScramble.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const QString& source, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: %s\n", qPrintable(source), line, what);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The exit status is 2 for a wrong argument count and 1 for every other failure.
    if (argc != 3) {
        std::fprintf(stderr, "usage: MakeAlbumProfileData <source> <table file>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(source, 0, "cannot read");
    // Text mode turns CRLF into LF, so splitting on '\n' alone gives one entry per source line,
    // and index i + 1 is the 1-based line number used in messages.
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));

    // The output is a single [Profile] section with CRLF line ends, built up in memory and written
    // only after every line has passed.
    QString text = QStringLiteral("[Profile]\r\n");
    int count = 0;
    // Lines are trimmed first, so blank lines, indented lines and lines starting with '#' are
    // skipped as comments.
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!album::parseAlbumProfileLine(line))
            return fail(source, i + 1, "not a profile line: caption||format&ext@size&video&fps&audio+4 lists");
        const std::optional<QString> hex = common::ScrambleProfileValue(line, common::ProfileScrambleKey());
        if (!hex)
            return fail(source, i + 1, "the line cannot be scrambled");
        // Keys count only accepted lines, starting at 1, so skipped lines leave no gap: three
        // profiles become Profile1, Profile2 and Profile3.
        text += QStringLiteral("Profile%1=").arg(++count) + *hex + QStringLiteral("\r\n");
    }
    // A source with only comments or blank lines is refused rather than written as an empty table.
    if (count == 0)
        return fail(source, 0, "no profiles");
    if (!common::IniFile::createUtf16(target, text))
        return fail(target, 0, "cannot write");
    return 0;
}
