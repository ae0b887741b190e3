#pragma once
// The facts of a task's input as a tree of labelled lines: one node for the file
// ("General") and one per video and audio stream. Media files are described from the media
// facts library, DVD titles and trimmed clips from the decoder.

#include "converter/queue/model/TaskTree.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace media {
struct FileStreamInfo;
}

namespace converter {

struct FileInfoNode {
    QString title;
    QStringList lines;
    bool operator==(const FileInfoNode&) const = default;
};
using FileInfoTree = QList<FileInfoNode>;

// The values of a stream the codec text is made of.
struct CodecFields {
    QString codecId, codecIdInfo, format, formatInfo, formatVersion, formatProfile;
};
// The codec text: the codec id (whole numbers dropped) with its info, else the format with
// its info, the format added when only one codec-id value is known; MPEG video and audio
// named by version and layer.
QString CodecText(const CodecFields& f, bool video);

// SetFileInfos: the tree of a media file from the media facts (a frame rate they lack from the
// decoder); empty when the file does not exist or cannot be read. Missing values give empty
// texts, never a failure.
FileInfoTree BuildFileInfos(const QString& fileName);

// SetDVDInfos: the tree of a DVD title or trimmed clips from the decoder's facts of the
// task's input; rec gives the caption of a title and the frame rate of its settings.
FileInfoTree BuildDecoderInfos(const media::FileStreamInfo& info, const TMyRec& rec);

}  // namespace converter
