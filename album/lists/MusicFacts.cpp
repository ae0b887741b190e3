#include "album/lists/MusicFacts.h"

#include "common/FileNameBytes.h"

#include "album/render/texts/AlbumTexts.h"
#include "platform/media/input/Decoder.h"
#include "platform/os/TextLoading.h"

#include <QDateTime>
#include <QFileInfo>

namespace album {

namespace {

constexpr int kMeasureRate = 44100;

// The sound ends far before its header says: less than a third of it.
bool endsFarBeforeHeader(int64_t decoded, int64_t claimed)
{
    return claimed > 0 && decoded < claimed / 3;
}

QString dialogText(const char* key) { return albumText(QStringLiteral("Dialog"), QLatin1String(key)); }
QString makingText(const char* key) { return albumText(QStringLiteral("Making"), QLatin1String(key)); }

// What a file's header says it plays: its sound's own length, else the file's; 0 when neither.
// A length estimated from the bit rate says nothing.
int64_t claimedLength(const media::FileStreamInfo& info)
{
    if (info.statedDuration == media::kNoTime)
        return 0;
    const int64_t stream = info.streams[info.firstAudioStream].duration;
    if (stream != media::kNoTime && stream > 0)
        return stream;
    return info.duration != media::kNoTime && info.duration > 0 ? info.duration : 0;
}

bool lengthFits(int64_t length, int64_t claimed, int64_t fileSize)
{
    if (length <= 0)
        return false;
    if (claimed > 0)
        return !endsFarBeforeHeader(length, claimed) && length / 3 <= claimed;
    return length / 1000000 <= fileSize * 8 / 1000;
}

// The refusal in the interface language, and its detail: the decoder's words, or ours.
struct Refusal {
    QString headline;
    QString detail;
};

Refusal refusalOf(const MusicProbe& probe)
{
    switch (probe.failure) {
    case MusicProbe::Failure::NoAudio:
        return {dialogText("NotAudio"), {}};
    case MusicProbe::Failure::Damaged: {
        const double decoded = double(probe.decoded) / 1e6;
        const QString detail =
            endsFarBeforeHeader(probe.decoded, probe.claimed)
                ? albumTexts().format(QStringLiteral("Making"), QStringLiteral("SoundEndsBeforeHeader"),
                                      {decoded, double(probe.claimed) / 1e6})
                : albumTexts().format(QStringLiteral("Making"), QStringLiteral("SoundTooShort"), {decoded});
        return {makingText("SongDamaged"), detail};
    }
    case MusicProbe::Failure::UnknownLength:
        return {makingText("LengthUnknown"), probe.error};
    default:
        return {dialogText("NoAudioFile"), probe.error};
    }
}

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
    const QFileInfo info(common::openablePath(fileName));
    const int64_t size = info.size();
    const int64_t time = info.lastModified().toMSecsSinceEpoch();
    const media::FileStreamInfo streams = decoder.fileStreamInfo();
    decoder.setDesiredSampleRate(kMeasureRate);
    int64_t frames = 0;
    media::WaveData block;
    while (decoder.decodeAudio(&block))
        frames += block.frames;
    MusicProbe result;
    if (!decoder.audioEnded()) {
        // The decoder gave up inside the stream: no length to plan with.
        result.failure = MusicProbe::Failure::UnknownLength;
        result.error = decoder.lastErrMsg();
        return result;
    }
    const int64_t decoded = frames * 1000000 / kMeasureRate;
    const int64_t claimed = claimedLength(streams);
    if (soundDamaged(decoded, claimed)) {
        // A truncated song would be looped, or end the album's music far too soon.
        result.failure = MusicProbe::Failure::Damaged;
        result.decoded = decoded;
        result.claimed = claimed;
        return result;
    }
    result.facts = MusicFacts{decoded, streams.streams[streams.firstAudioStream].codecDescription, size, time};
    return result;
}

bool soundDamaged(int64_t decoded, int64_t claimed)
{
    // A whole song is as long as it plays, however short; only one that plays nothing, or
    // far less than its header says, is damaged.
    return decoded <= 0 || endsFarBeforeHeader(decoded, claimed);
}

QString musicRefusalText(const MusicProbe& probe, const QString& fileName)
{
    const Refusal r = refusalOf(probe);
    if (probe.failure == MusicProbe::Failure::NoAudio)
        return r.headline + QLatin1Char('\n') + common::readableFileName(fileName);
    QString text = dialogText("Error") + QStringLiteral(" : ") + r.headline + QLatin1Char('\n') +
                   common::readableFileName(fileName);
    if (!r.detail.isEmpty())
        text += QStringLiteral("\n\n") + r.detail;
    return text;
}

QString refusedSongsText(const QList<RefusedSong>& refused)
{
    QString text = makingText("SongsNotAdded");
    for (const RefusedSong& song : refused) {
        const Refusal r = refusalOf(song.probe);
        text += QStringLiteral("\n\n") + common::readableFileName(song.file) + QLatin1Char('\n') + r.headline;
        if (!r.detail.isEmpty())
            text += QLatin1Char(' ') + r.detail;
    }
    return text;
}

bool hasAudio(const QString& fileName)
{
    media::Decoder decoder;
    return !openAudio(decoder, fileName);
}

bool storedLengthFits(const QString& fileName, int64_t length)
{
    media::Decoder decoder;
    if (openAudio(decoder, fileName))
        return false;
    return lengthFits(length, claimedLength(decoder.fileStreamInfo()), QFileInfo(common::openablePath(fileName)).size());
}

QList<SongProblem> checkSongs(const QList<TMyRec>& music)
{
    QList<SongProblem> problems;
    for (const TMyRec& song : music) {
        if (!song.checked())
            continue;
        const QString& file = song.ImageFileName;
        const QFileInfo info(common::openablePath(file));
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
        if (measured && !lengthFits(song.MusicDuration, claimedLength(decoder.fileStreamInfo()), info.size())) {
            problems << SongProblem{file, albumText(QStringLiteral("Making"), QStringLiteral("SongChanged"))};
            continue;
        }
        media::WaveData block;
        if (!decoder.decodeAudio(&block))
            problems << SongProblem{file, decoder.audioEnded() ? makingText("NoSound") : decoder.lastErrMsg()};
    }
    return problems;
}

std::optional<QString> lyricFileBeside(const QString& musicFile)
{
    // Only the last extension is replaced: "a.b.mp3" gives "a.b.lrc".
    const QString suffix = QFileInfo(musicFile).suffix();
    const QString lrc = suffix.isEmpty() ? musicFile + QStringLiteral(".lrc")
                                         : musicFile.left(musicFile.size() - suffix.size()) + QStringLiteral("lrc");
    // Found by the bytes of its name; a file that is no text is not lyrics.
    if (common::isFileAt(lrc) && platform::os::isTextFile(lrc))
        return lrc;
    return std::nullopt;
}

}  // namespace album
