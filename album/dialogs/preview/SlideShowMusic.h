#pragma once
// The slide show's music: the album's songs in order, looped without end, each decoded and
// resampled to one rate (any source rate) by an audio supply of the show's own, and played by
// the player through the wave input. The making run's supply is never touched.
//
// Main thread: start() and stop(); the supply is read on the player's reader thread, and stop()
// ends that thread (it never waits for the main thread) before the supply is freed.

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace media {
class TFFPlayer;
class TWaveInputAdapter;
}

namespace album {
class AudioSupply;
class MediaAudioDecoder;
}

namespace album::preview {

class SlideShowMusic {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    explicit SlideShowMusic(media::TFFPlayer& player);
    ~SlideShowMusic();

    enum class Start { Playing, NoMusic, SongUnreadable, PlayerFailed };
    // Starts playing the songs; nothing plays unless the answer is Playing. problem() tells why.
    Start start(const QStringList& songs, QWidget* screen);
    void stop();
    QString problem() const { return problem_; }

private:
    media::TFFPlayer& player_;
    std::unique_ptr<MediaAudioDecoder> decoder_;
    std::unique_ptr<AudioSupply> supply_;
    std::unique_ptr<media::TWaveInputAdapter> input_;
    QString problem_;
};

}  // namespace album::preview
