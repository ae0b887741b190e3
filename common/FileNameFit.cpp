/*
 * Measures names by their QFile::encodeName bytes, and cuts the base one grapheme at a time until
 * base and tail fit.
 */
#include "common/FileNameFit.h"

#include <QFile>
#include <QTextBoundaryFinder>

namespace common {

int FileNameBytes(const QString& name)
{
    return int(QFile::encodeName(name).size());
}

QString FitFileName(const QString& base, const QString& tail, int maxBytes)
{
    const int room = maxBytes - FileNameBytes(tail);
    if (FileNameBytes(base) <= room)
        return base + tail;
    qsizetype cut = 0;
    int used = 0;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, base);
    for (qsizetype at = characters.toNextBoundary(); at > 0; at = characters.toNextBoundary()) {
        used += FileNameBytes(base.mid(cut, at - cut));
        if (used > room)
            break;
        cut = at;
    }
    // With maxBytes 10 and tail ".mp4", room is 6: "résumé" keeps r, é, s, u and m (6 bytes) and
    // gives "résum.mp4".
    return base.left(cut) + tail;
}

}  // namespace common
