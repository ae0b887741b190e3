/*
 * Names and writes preview snapshots. SaveSnapshot asks GetSaveImageFile for the next free name
 * and writes the frame in the format chosen by the ImageFormats number. That name joins the folder
 * text from SnapshotFolderText with the input's base name or the caption, and adds a counter until
 * no file has that name.
 */
#include "converter/queue/preview/Snapshots.h"

#include "platform/media/pictures/PictureWriter.h"

#include <QDir>
#include <QFileInfo>

namespace converter {

namespace {

media::PictureFormat formatOf(int imageFormats)
{
    // Numbers 0 to 5 map onto the picture formats in order, and anything else, negative numbers
    // included, is written as BMP.
    return imageFormats >= 0 && imageFormats <= 5 ? media::PictureFormat(imageFormats) : media::PictureFormat::Bmp;
}

}  // namespace

QString SnapshotExtension(int imageFormats)
{
    return media::pictureExtension(formatOf(imageFormats));
}

QString GetSaveImageFile(const QString& snapshotFolder, const QString& inputFileName, const QString& caption,
                         int imageFormats, const std::function<bool(const QString&)>& exists)
{
    // Without a test function the name's existence on disk decides, while callers can pass their
    // own test.
    const auto taken = exists ? exists : [](const QString& f) { return QFileInfo::exists(f); };
    const QString ext = SnapshotExtension(imageFormats);
    // The input's base name is used only when the input exists. "clip.part.mp4" gives "clip.part",
    // because only the last suffix is dropped.
    QString stem = !inputFileName.isEmpty() && taken(inputFileName) ? QFileInfo(inputFileName).completeBaseName()
                                                                    : caption;
    // A caption is a display text: it must not lead the name into another folder.
    stem.replace(u'/', u'_');
    const QString base = SnapshotFolderText(snapshotFolder) + stem;
    QString name = base + ext;
    // The counter starts at 1: if "clip.png" and "clip_1.png" are taken, the result is
    // "clip_2.png".
    for (int n = 1; taken(name); ++n)
        name = base + u'_' + QString::number(n) + ext;
    return name;
}

QString SnapshotFolderText(const QString& folder)
{
    // An empty folder stays empty, so the name is the stem alone, without a leading slash.
    if (folder.isEmpty())
        return folder;
    // cleanPath drops any trailing slash and collapses doubled ones, so exactly one slash is added
    // back: "shots//" becomes "shots/".
    QString f = QDir::cleanPath(folder);
    if (!f.endsWith(u'/'))
        f += u'/';
    return f;
}

SnapshotResult SaveSnapshot(const QImage& frame, const QString& snapshotFolder, const QString& inputFileName,
                            const QString& caption, int imageFormats)
{
    SnapshotResult r;
    // A null or zero-width frame returns with no name and no error, which tells it apart from a
    // failed write.
    if (frame.isNull() || frame.width() <= 0)
        return r;
    r.fileName = GetSaveImageFile(snapshotFolder, inputFileName, caption, imageFormats);
    r.written = media::writePicture(frame, r.fileName, formatOf(imageFormats), &r.error);
    return r;
}

}  // namespace converter
