#pragma once
// Burning text subtitles into the picture with libass. A ".srt" file is given its styles by
// the style file written beside it ("<subtitle>.style": script info and styles in the ASS
// form); an ".ssa" or ".ass" file keeps its own styles, with those of a style file beside
// it taking the place of the ones of the same name. A Matroska file gives its own first text
// subtitle stream. WebVTT (".vtt") and MicroDVD (a ".sub" in the {frame}{frame} form without an
// ".idx" beside it) are read by the media library's own readers, their frames counted at the
// video's rate. Every text goes through the text reader's one rule (platform/os/TextLoading).

#include "platform/avs/Clip.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {
class SourceSubtitleTrack;
}

namespace avs {

// charset: a Windows character-set number for texts that are neither UTF-8 nor marked, or -1
// for the one the style file names. Throws ScriptError when the file cannot be read or its
// format is not a text subtitle.
ClipPtr burnTextSubtitles(ClipPtr clip, const std::string& path, int charset);

// The subtitles of a document drawn onto finished 32-bit pictures of any size (the preview's
// picture, the output's frames): upright, after every other change to the picture, sized for
// the picture they are drawn on. The document is a text subtitle or DVD subtitle pictures
// named by their ".idx" or ".sub" (scaled from the index's frame to the picture), or a Matroska
// film whose own first subtitle stream that can be drawn is drawn, text or pictures (DVD, PGS,
// DVB), the streams that cannot being left out with a line in the engine's log; or the
// painter draws the subtitle pictures its sources hand over on their tracks
// (media/SourceSubtitles.h; each scaled from its source's picture size). One thread at a time.
class SubtitlePainter {
public:
    // Throws ScriptError as burnTextSubtitles and burnPictureSubtitles do, but never for a
    // Matroska film's own subtitles. framesPerSecond: the video's rate, for MicroDVD frames (0: the reader's default).
    SubtitlePainter(const std::string& path, int charset, double framesPerSecond = 0);
    // The tracks are held while the painter lives. Throws ScriptError without a DVD subtitle
    // decoder.
    explicit SubtitlePainter(const std::vector<std::shared_ptr<media::SourceSubtitleTrack>>& tracks);
    ~SubtitlePainter();
    // pixelAspect: libass's pixel aspect for a picture stored in another shape than it is shown
    // (stored width/height over shown width/height; 1: as shown).
    void paint(QImage& picture, int64_t milliseconds, double pixelAspect = 1.0);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The subtitle document as handed to libass (UTF-8 ASS text); exposed for tests.
std::string buildSubtitleDocument(const std::string& path, int charset, double framesPerSecond = 0);

// Whether a ".sub" file is MicroDVD text: no ".idx" beside it and its first line in the
// {frame}{frame} form. Other ".sub" files are DVD subtitle pictures.
bool isMicroDvdFile(const std::string& path);

// Whether a subtitle file gives anything to draw: DVD subtitle pictures that open, or a text
// document with at least one cue. An empty file, or one that is no subtitle file, gives false.
bool hasReadableSubtitles(const std::string& path, double framesPerSecond = 0);

}  // namespace avs
