#pragma once
// Snapshots of the preview: the file name of the next one, the checks of the snapshot folder
// and the writing of the current frame in the chosen format.

#include <QImage>
#include <QString>

#include <functional>

namespace converter {

// ImageFormats as the settings keep it: 0 BMP, 1 JPEG, 2 GIF, 3 PNG, 4 TIFF, 5 HD Photo;
// another value counts as BMP.
QString SnapshotExtension(int imageFormats);

// The name of the next snapshot: folder + the input's base name when the input exists, else
// + the task's caption; "_1", "_2", ... before the extension while the name is taken.
QString GetSaveImageFile(const QString& snapshotFolder, const QString& inputFileName, const QString& caption,
                         int imageFormats,
                         const std::function<bool(const QString&)>& exists = {});

// The folder as stored: cleaned, with a trailing slash.
QString SnapshotFolderText(const QString& folder);

struct SnapshotResult {
    bool written = false;
    QString fileName;
    QString error;   // empty when there was simply no frame
};

// Writes frame under the next name; a frame of width 0 writes nothing.
SnapshotResult SaveSnapshot(const QImage& frame, const QString& snapshotFolder, const QString& inputFileName,
                            const QString& caption, int imageFormats);

}  // namespace converter
