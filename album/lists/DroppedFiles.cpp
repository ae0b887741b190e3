#include "album/lists/DroppedFiles.h"

#include "album/render/texts/AlbumTexts.h"
#include "common/FolderScan.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

#include <algorithm>

namespace album {

namespace {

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

QStringList droppedFilesInOrder(const QStringList& paths)
{
    QStringList files;
    for (const QString& p : paths) {
        if (!QFileInfo(p).isDir()) {
            files << p;
            continue;
        }
        const QDir dir(p);
        QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::NoSort);
        std::stable_sort(names.begin(), names.end(), common::FileManagerOrderLess);
        for (const QString& name : names)
            files << dir.filePath(name);
    }
    return files;
}

QString refusedPicturesText(const QStringList& files)
{
    return albumText(QStringLiteral("Dialog"), QStringLiteral("NotSupImage")) + QLatin1Char('\n') +
           files.join(QLatin1Char('\n'));
}

int songForLyric(const QList<TMyRec>& music, const QString& lyricFile)
{
    const QString name = QFileInfo(lyricFile).completeBaseName();
    for (int row = 0; row < music.size(); ++row)
        if (QFileInfo(music[row].ImageFileName).completeBaseName() == name)
            return row;
    return -1;
}

}  // namespace album
