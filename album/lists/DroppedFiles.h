#pragma once
// What files dropped on the album's lists are: pictures the picture loader reads (by their
// extension, TIFF and WebP only where Qt's image plugins read them), files named as pictures
// that it cannot read (refused with the unsupported-picture message, never taken for music),
// lyric files (".lrc", attached to the song of the same name), and the rest, tried as music.

#include "album/lists/AlbumItem.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace album {

struct DroppedFiles {
    QStringList pictures;
    QStringList unsupportedPictures;
    QStringList lyrics;
    QStringList music;
};

DroppedFiles sortDroppedFiles(const QStringList& files);

// The files a drop brings, in the order they join: a dropped folder's files (not its subfolders,
// links to folders or hidden files; see common::ScanFolderFiles) in the order a file manager
// shows them (common::FileManagerOrderLess), files dropped one by one in the order of the drop.
// Dropped folders that cannot be read join unreadable.
QStringList droppedFilesInOrder(const QStringList& paths, QStringList* unreadable = nullptr);

// The unsupported-picture message naming the pictures refused, one a line, as a person reads
// them (common::readableFileName).
QString refusedPicturesText(const QStringList& files);

// The row of the song a lyric file belongs to: the same file name but for the extension, in
// the same folder or not; -1 when the music list holds none.
int songForLyric(const QList<TMyRec>& music, const QString& lyricFile);

}  // namespace album
