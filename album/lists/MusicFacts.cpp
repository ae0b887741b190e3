#include "album/lists/MusicFacts.h"

#include "platform/media/Decoder.h"

#include <QFileInfo>

namespace album {

MusicProbe probeMusic(const QString& fileName)
{
    MusicProbe result;
    media::Decoder decoder;
    if (!decoder.loadFile(fileName)) {
        result.failure = MusicProbe::Failure::CannotOpen;
        result.error = decoder.lastErrMsg();
        return result;
    }
    const media::FileStreamInfo info = decoder.fileStreamInfo();
    if (info.firstAudioStream < 0) {
        result.failure = MusicProbe::Failure::NoAudio;
        return result;
    }
    const media::StreamInfo& audio = info.streams[info.firstAudioStream];
    // The container's length, else the sound stream's own.
    int64_t length = info.duration;
    if (length == media::kNoTime || length <= 0)
        length = audio.duration;
    if (length == media::kNoTime || length <= 0) {
        result.failure = MusicProbe::Failure::UnknownLength;
        result.error = QStringLiteral("The length of \"%1\" cannot be read.").arg(QFileInfo(fileName).fileName());
        return result;
    }
    result.facts = MusicFacts{length, audio.codecDescription};
    return result;
}

std::optional<QString> lyricFileBeside(const QString& musicFile)
{
    // Only the last extension is replaced: "a.b.mp3" gives "a.b.lrc".
    const QString suffix = QFileInfo(musicFile).suffix();
    const QString lrc = suffix.isEmpty() ? musicFile + QStringLiteral(".lrc")
                                         : musicFile.left(musicFile.size() - suffix.size()) + QStringLiteral("lrc");
    if (QFileInfo(lrc).isFile())
        return lrc;
    return std::nullopt;
}

}  // namespace album
