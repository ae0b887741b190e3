/*
 * Builds the show's own looping audio chain and hands it to the player. The song list becomes
 * supply rows, and a decoder and audio supply produce 44100 Hz stereo samples. A wave input
 * adapter lets the player pull those samples through its read callback. start() always tears down
 * the previous chain first, and each failing step calls stop(), so no half-built chain is left
 * behind.
 */
#include "album/dialogs/preview/SlideShowMusic.h"

#include "album/render/audio/AudioSupply.h"
#include "platform/media/input/InputAdapters.h"
#include "platform/media/player/Player.h"

namespace album::preview {

namespace {

// The supply's output length is 24 hours in microseconds; with loopMusic set, the songs keep
// repeating for a show up to that long.
constexpr int64_t kEndless = 86400000000LL;  // 24 hours

}  // namespace

SlideShowMusic::SlideShowMusic(media::TFFPlayer& player) : player_(player) {}

SlideShowMusic::~SlideShowMusic()
{
    stop();
}

SlideShowMusic::Start SlideShowMusic::start(const QStringList& songs, QWidget* screen)
{
    stop();
    problem_.clear();
    if (songs.isEmpty())
        return Start::NoMusic;
    std::vector<MusicRow> rows;
    for (const QString& song : songs)
        rows.push_back(MusicRow{song, 0, QString()});
    AudioSupplySettings settings;
    settings.outputDuration = kEndless;
    settings.loopMusic = true;
    decoder_ = std::make_unique<MediaAudioDecoder>(kSampleRate, kChannels);
    supply_ = std::make_unique<AudioSupply>(*decoder_, std::move(rows), settings);
    // If the supply cannot start, its failure message, when it has one, becomes problem().
    if (!supply_->start()) {
        problem_ = supply_->failure() ? supply_->failure()->message : QString();
        stop();
        return Start::SongUnreadable;
    }
    media::registerAdapterInputs();
    input_ = std::make_unique<media::TWaveInputAdapter>();
    AudioSupply* supply = supply_.get();
    // This runs on the player's reader thread. Any exception becomes -1, so none crosses into the
    // player. The raw supply pointer stays valid because stop() closes the player before it frees
    // the supply.
    input_->OnReadWaveData = [supply](uint8_t* data, const media::TInputWaveInfo& info) {
        try {
            return supply->readWaveData(data, info.FrameSize, info.TimeStamp);
        } catch (...) {
            return -1;
        }
    };
    // The player opens the adapter by its handle number and is told the raw format: the decoder's
    // rate and channel count, as signed 16-bit samples.
    const QString options = QStringLiteral("-f waveinput -ar %1 -ac %2 -sample_fmt s16").arg(kSampleRate).arg(kChannels);
    if (!player_.Open(QString::number(input_->Handle()), screen, false, options)) {
        problem_ = player_.LastErrMsg();
        stop();
        return Start::PlayerFailed;
    }
    return Start::Playing;
}

void SlideShowMusic::stop()
{
    // The player's reader reads the supply: it ends first.
    if (input_ || player_.IsOpen())
        player_.Close();
    // The chain is freed in this order only after the player is closed, so the reader can no
    // longer call into it.
    input_.reset();
    supply_.reset();
    decoder_.reset();
}

}  // namespace album::preview
