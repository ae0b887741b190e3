#pragma once
// The subtitles a preview draws last, upright, on the shown picture (after its turn, flips and
// colour), as the output's painter draws them: a subtitle document, or a DVD title's own
// subtitle handed over by the reader the preview opens (FinishedSubtitles.h).
//
// Threads: setDocument() and wanted() on the UI thread, paint() on the player's thread (and on
// the UI thread for a snapshot: paints take turns); the document and painter are guarded by one
// short lock. The document is read at the next picture (a Matroska file's own subtitles take a
// pass over it).

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

namespace avs {
class SubtitlePainter;
}
namespace media {
class SourceSubtitleTrack;
}

namespace converter {

class PreviewSubtitles {
public:
    PreviewSubtitles();
    ~PreviewSubtitles();
    // The document to draw (empty: none; a DVD title's input text: its own subtitle). Returns
    // what the preview must open instead of the title's text so that its reader hands the
    // subtitle over (the same while the document stays), or empty when nothing is handed over.
    // framesPerSecond: the video's rate, for MicroDVD frames.
    QString setDocument(const QString& path, double framesPerSecond = 0);
    bool wanted() const;
    // pts in microseconds on the source's time line.
    void paint(QImage& picture, int64_t pts);

private:
    std::mutex paintLock_;   // one paint at a time: a painter is used by one thread at a time
    mutable std::mutex lock_;
    QString path_;                                      // guarded by lock_
    double framesPerSecond_ = 0;                        // guarded by lock_
    QString opened_;                                    // guarded by lock_
    // Every setting is read anew (a rewritten style copy keeps its path).
    int version_ = 0, paintedVersion_ = -1;             // guarded by lock_
    std::shared_ptr<avs::SubtitlePainter> painter_;     // guarded by lock_
    std::shared_ptr<avs::SubtitlePainter> handedOver_;  // guarded by lock_: a DVD title's, made at once
};

}  // namespace converter
