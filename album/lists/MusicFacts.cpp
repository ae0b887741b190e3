#include "album/lists/MusicFacts.h"

#include "album/render/texts/AlbumTexts.h"
#include "platform/media/Decoder.h"

#include <QDateTime>
#include <QFileInfo>

namespace album {

namespace {

constexpr int kMeasureRate = 44100;

// Opens the file and checks that it has sound: empty when it does, else why not.
std::optional<MusicProbe> openAudio(media::Decoder& decoder, const QString& fileName)
{
    MusicProbe result;
    if (!decoder.loadFile(fileName)) {
        result.failure = MusicProbe::Failure::CannotOpen;
        result.error = decoder.lastErrMsg();
        return result;
    }
    if (decoder.fileStreamInfo().firstAudioStream < 0) {
        result.failure = MusicProbe::Failure::NoAudio;
        return result;
    }
    return std::nullopt;
}

}  // namespace

MusicProbe probeMusic(const QString& fileName)
{
    media::Decoder decoder;
    if (std::optional<MusicProbe> refused = openAudio(decoder, fileName))
        return *refused;
    const QFileInfo info(fileName);
    const int64_t size = info.size();
    const int64_t time = info.lastModified().toMSecsSinceEpoch();
    const media::FileStreamInfo streams = decoder.fileStreamInfo();
    decoder.setDesiredSampleRate(kMeasureRate);
    int64_t frames = 0;
    media::WaveData block;
    while (decoder.decodeAudio(&block))
        frames += block.frames;
    MusicProbe result;
    if (!decoder.audioEnded() || frames == 0) {
        // A damaged stream gives up, or nothing could be heard: no length to plan with.
        result.failure = MusicProbe::Failure::UnknownLength;
        result.error = decoder.lastErrMsg();
        return result;
    }
    result.facts = MusicFacts{frames * 1000000 / kMeasureRate,
                              streams.streams[streams.firstAudioStream].codecDescription, size, time};
    return result;
}

QString musicRefusalText(const MusicProbe& probe, const QString& fileName)
{
    if (probe.failure == MusicProbe::Failure::NoAudio)
        return albumText(QStringLiteral("Dialog"), QStringLiteral("NotAudio")) + QLatin1Char('\n') + fileName;
    const QString what = probe.failure == MusicProbe::Failure::UnknownLength
                             ? albumText(QStringLiteral("Making"), QStringLiteral("LengthUnknown"))
                             : albumText(QStringLiteral("Dialog"), QStringLiteral("NoAudioFile"));
    QString text = albumText(QStringLiteral("Dialog"), QStringLiteral("Error")) + QStringLiteral(" : ") + what +
                   QLatin1Char('\n') + fileName;
    if (!probe.error.isEmpty())
        text += QStringLiteral("\n\n") + probe.error;
    return text;
}

bool hasAudio(const QString& fileName)
{
    media::Decoder decoder;
    return !openAudio(decoder, fileName);
}

QList<SongProblem> checkSongs(const QList<TMyRec>& music)
{
    QList<SongProblem> problems;
    for (const TMyRec& song : music) {
        if (!song.checked())
            continue;
        const QString& file = song.ImageFileName;
        const QFileInfo info(file);
        if (!info.isFile()) {
            problems << SongProblem{file, albumText(QStringLiteral("Making"), QStringLiteral("SongGone"))};
            continue;
        }
        const bool measured = song.MusicFileSize > 0;
        if (measured && (info.size() != song.MusicFileSize ||
                         info.lastModified().toMSecsSinceEpoch() != song.MusicFileTime)) {
            problems << SongProblem{file, albumText(QStringLiteral("Making"), QStringLiteral("SongChanged"))};
            continue;
        }
        media::Decoder decoder;
        if (std::optional<MusicProbe> refused = openAudio(decoder, file)) {
            problems << SongProblem{file, refused->error.isEmpty()
                                              ? albumText(QStringLiteral("Dialog"), QStringLiteral("NotAudio"))
                                              : refused->error};
            continue;
        }
        media::WaveData block;
        if (!decoder.decodeAudio(&block))
            problems << SongProblem{file, decoder.lastErrMsg()};
    }
    return problems;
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
