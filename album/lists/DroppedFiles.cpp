/*
 * Sorts dropped paths into the four kinds of DroppedFiles, expands dropped folders into their
 * files, and builds the refusal text and the lyric-to-song match that drop handling uses. The
 * kinds are tested in a fixed order, so a file the picture loader reads is never also taken as
 * lyrics or music.
 */
#include "album/lists/DroppedFiles.h"

#include "album/render/texts/AlbumTexts.h"
#include "common/FolderScan.h"
#include "common/FileNameBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

#include <algorithm>

namespace album {

namespace {

// Matches by extension only, so the file is not opened; any MIME type under image/ counts, whether
// or not the picture loader can read it.
bool namedAsPicture(const QString& file)
{
    static const QMimeDatabase mimes;
    return mimes.mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().startsWith(QLatin1String("image/"));
}

}  // namespace

DroppedFiles sortDroppedFiles(const QStringList& files)
{
    DroppedFiles d;
    for (const QString& f : files) {
        // The order of the tests decides the kind: readable pictures first, then ".lrc" in any
        // letter case ("A.LRC" is lyrics), then anything named as a picture, and whatever remains
        // goes to music to be probed.
        if (pictureImageIndex(f))
            d.pictures << f;
        else if (QFileInfo(f).suffix().compare(QLatin1String("lrc"), Qt::CaseInsensitive) == 0)
            d.lyrics << f;
        else if (namedAsPicture(f))
            d.unsupportedPictures << f;
        else
            d.music << f;
    }
    return d;
}

QStringList droppedFilesInOrder(const QStringList& paths, QStringList* unreadable)
{
    QStringList files;
    for (const QString& p : paths) {
        // A name that is not UTF-8 is reached through its bytes.
        if (!QFileInfo(common::openablePath(p)).isDir()) {
            // Anything that is not a folder, including a path that no longer exists, is passed on
            // as a file.
            files << p;
            continue;
        }
        const common::FolderScanResult scan = common::ScanFolderFiles(p, QStringLiteral("*"), false);
        QStringList found = scan.files;
        // stable_sort keeps the scan order among names the comparison counts as equal.
        std::stable_sort(found.begin(), found.end(), common::FileManagerOrderLess);
        files += found;
        if (unreadable)
            *unreadable += scan.unreadable;
    }
    return files;
}

QString refusedPicturesText(const QStringList& files)
{
    QStringList names;
    for (const QString& f : files)
        names << common::readableFileName(f);
    return albumText(QStringLiteral("Dialog"), QStringLiteral("NotSupImage")) + QLatin1Char('\n') +
           names.join(QLatin1Char('\n'));
}

int songForLyric(const QList<TMyRec>& music, const QString& lyricFile)
{
    // completeBaseName drops only the last extension, so "a.b.lrc" matches "a.b.mp3"; when several
    // songs share the name, the first row wins.
    const QString name = QFileInfo(lyricFile).completeBaseName();
    for (int row = 0; row < music.size(); ++row)
        if (QFileInfo(music[row].ImageFileName).completeBaseName() == name)
            return row;
    return -1;
}

}  // namespace album
