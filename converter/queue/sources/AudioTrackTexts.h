#pragma once
// One description per audio stream of an input, for the audio-track combo: the language and
// title from the media facts, then the decoder's codec, channel count and stream number.

#include <QString>
#include <QStringList>

namespace media {
struct FileStreamInfo;
}

namespace converter {

// Appends count texts (language, " - " title) to list when the file exists; sets lengthUs to
// the file's duration when the media facts know one above 0 and leaves it otherwise.
void GetMediaInfoAudioLang(const QString& fileName, int count, double& lengthUs,
                           QStringList& list);

// Appends "codec, Nch [xN]" to the text of each audio stream in stream order (", " between
// a non-empty text and it); the codec is the decoder's text up to its first "(".
void AppendDecoderAudioTexts(const media::FileStreamInfo& decoder, QStringList& list);

}  // namespace converter
