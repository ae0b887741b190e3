/*
 * Classifies picture files by extension, builds new album records for picture and music files, and
 * copies measured music facts into a record. Prepared records carry only the Id prefix; the number
 * is added when they join a list.
 */
#include "album/lists/AlbumItem.h"

#include "common/FileNameBytes.h"

#include "album/lists/MusicFacts.h"

#include <QFileInfo>
#include <QImageReader>

namespace album {

int pictureImageIndex(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return 4;
    if (ext == QLatin1String("bmp"))
        return 5;
    if (ext == QLatin1String("png"))
        return 6;
    if (ext == QLatin1String("gif"))
        return 7;
    // Read through Qt's image plugins, when they are installed; shown with the bitmap and PNG
    // images of the list.
    static const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    // The supported formats are queried once, on the first call that reaches this point, and kept
    // from then on, e.g. 'Scan.TIFF' gives 5 only when that list holds tiff.
    if ((ext == QLatin1String("tif") || ext == QLatin1String("tiff")) && readable.contains("tiff"))
        return 5;
    if (ext == QLatin1String("webp") && readable.contains("webp"))
        return 6;
    return 0;
}

QString fileNameOnly(const QString& path)
{
    // The stored name is first made readable, then stripped of its folder.
    return QFileInfo(common::readableFileName(path)).fileName();
}

TMyRec preparedPicture(const QString& fileName, int imageIndex, int width, int height)
{
    TMyRec d;
    d.OriginalImageFileName = d.ImageFileName = fileName;
    d.Text = fileNameOnly(fileName);
    d.ImageIndex = imageIndex;
    d.ImageSizeW = width;
    d.ImageSizeH = height;
    // Only the prefix is set here; makePictureItem appends the number.
    d.Id = QLatin1String(kPictureIdPrefix);
    return d;
}

TMyRec preparedMusic(const QString& fileName, const MusicFacts& facts)
{
    TMyRec d;
    d.OriginalImageFileName = d.ImageFileName = fileName;
    d.Text = fileNameOnly(fileName);
    d.ImageIndex = kMusicImageIndex;
    d.Id = QLatin1String(kMusicIdPrefix);
    takeMusicFacts(d, facts);
    return d;
}

void takeMusicFacts(TMyRec& song, const MusicFacts& facts)
{
    song.MusicDuration = facts.duration;
    song.MusicFormat = facts.format;
    song.MusicFileSize = facts.fileSize;
    song.MusicFileTime = facts.fileTime;
}

}  // namespace album
