#pragma once
// Burning DVD picture subtitles into the picture: an ".idx" index with its ".sub" stream of
// subtitle pictures beside it, both named by one path without extension, or a film's own
// picture subtitle stream. The language the
// index marks with "langidx:" is shown; the pictures are scaled from the index's frame size
// to the clip's.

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

// The subtitle pictures of an index, read once, each given at its time scaled to the picture
// it is drawn on. One thread at a time.
class PictureSubtitles {
public:
    // Throws ScriptError when the index or its stream cannot be read. frameWidth/Height: the
    // size the pictures fit when the index names none.
    PictureSubtitles(const std::string& basePath, int frameWidth, int frameHeight);
    // A media file's own picture subtitle stream (DVD, PGS, DVB), read once, scaled from its
    // own frame size or else the film's. Throws ScriptError when its decoder does not open; a
    // damaged end keeps what was read before it.
    PictureSubtitles(const std::string& mediaPath, int stream);
    // A source's own DVD subtitles as its reader hands them over, scaled from its picture size.
    explicit PictureSubtitles(std::shared_ptr<media::SourceSubtitleTrack> track);
    ~PictureSubtitles();
    // The subtitle showing at ms on a planar YUV or 32-bit frame of any size.
    void burn(AVFrame* frame, int64_t ms);
    // The same on a 32-bit picture: drawn on the finished picture like text subtitles.
    void paint(QImage& picture, int64_t ms);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Whether a path names a picture subtitle (an ".idx" or ".sub", any letter case), and the
// path of the pair without the extension.
bool isPictureSubtitlePath(const std::string& path);
std::string pictureSubtitleBase(const std::string& path);

// Throws ScriptError when the index or its stream cannot be read, or the clip has no picture.
ClipPtr burnPictureSubtitles(ClipPtr clip, const std::string& basePath);

}  // namespace avs
