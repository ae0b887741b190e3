/*
 * Draws a task's subtitles on the finished picture. A plain subtitle document goes straight into a
 * painter. A DVD title's own subtitle, and each joined DVD piece's, instead gets a new hand-over
 * whose track feeds the painter and whose key the title's reader is told to open.
 */
#include "converter/queue/scripts/FinishedSubtitles.h"

#include "platform/avs/SubtitleClip.h"
#include "platform/dvd/DvdInputText.h"
#include "platform/media/input/SourceSubtitles.h"

namespace converter {

FinishedSubtitles PaintFinishedSubtitles(const QString& document, double framesPerSecond)
{
    FinishedSubtitles f;
    if (document.isEmpty())
        return f;
    const std::string text = document.toStdString();
    // Any document that is not a DVD input text is painted as it stands, with no hand-over.
    if (!dvd::isDvdInput(text)) {
        f.painter = std::make_shared<avs::SubtitlePainter>(text, -1, framesPerSecond);
        return f;
    }
    // A DVD title gets a new hand-over: the painter draws its track, and the returned source is
    // the title's text rewritten to name the key.
    media::SourceSubtitleHandOver h = media::newSourceSubtitles();
    f.painter = std::make_shared<avs::SubtitlePainter>(std::vector{h.track});
    f.handOver = h.key;
    f.source = QString::fromStdString(dvd::withSubtitleHandOver(text, h.key));
    return f;
}

bool HandsOwnSubtitleOver(const TOutFileSet& piece, const QString& source)
{
    // A subtitle file enabled on the piece takes the place of the title's own subtitle.
    if (piece.SubtitleEnabled && !piece.SubtitleFile.isEmpty())
        return false;
    dvd::DvdInputSpec spec;
    std::string error;
    // Text that fails to parse, names subtitle id 0, or has video disabled hands nothing over.
    return dvd::parseDvdInput(source.toStdString(), spec, error) && spec.subtitleId != 0 && !spec.disableVideo;
}

JoinedSubtitles PaintJoinedSubtitles(const std::vector<std::pair<const TOutFileSet*, QString>>& pieces)
{
    JoinedSubtitles j;
    std::vector<std::shared_ptr<media::SourceSubtitleTrack>> tracks;
    for (const auto& [piece, source] : pieces) {
        if (!piece || !HandsOwnSubtitleOver(*piece, source))
            continue;
        media::SourceSubtitleHandOver h = media::newSourceSubtitles();
        j.handOvers[piece] = h.key;
        tracks.push_back(std::move(h.track));
    }
    // The painter stays null when no piece hands a subtitle over.
    if (!tracks.empty())
        j.painter = std::make_shared<avs::SubtitlePainter>(tracks);
    return j;
}

}  // namespace converter
