#pragma once
// One album output profile as a line of text:
//   caption "||" force-format "&" extension "@" frame-size "&" video "&" frame-rate "&" audio
//   "+" sizes "&" video encoders "&" frame rates "&" audio encoders   (choices "|"-separated)
// An empty frame size ("@&") means the size is chosen per album.

#include <QString>
#include <QStringList>
#include <optional>

namespace album {

struct AlbumProfileLine {
    QString caption;
    QString forceFormat;
    QString extension;
    QString frameSize;    // "W*H" or empty
    QString videoEncoder;
    QString frameRate;
    QString audioEncoder;
    QStringList choiceLists;  // four lists, each "|"-separated
};

// The fields of a line; nothing when the line does not follow the grammar (a caption, the
// extension, the encoders and the four choice lists must be present, a frame size is W*H).
std::optional<AlbumProfileLine> parseAlbumProfileLine(const QString& line);

// The caption of a line: the text before the first "||".
QString profileTitle(const QString& line);

struct ProfileCaptionLabels {
    QString resolution;    // Main.Resolution
    QString videoEncoder;  // Main.VideoEncoder
    QString frameRate;     // Main.FrameRate
    QString audioEncoder;  // Main.AudioEncoder
    QString automatic;     // the fixed "automatic" text
};

// The two-line description the profile combo shows under a profile's title; title empty: the
// line's own caption.
QString profileComboCaption(const QString& line, const ProfileCaptionLabels& labels, const QString& title = {});

// The title the profile combo shows for a line. The line's caption names the shipped choices
// ("MP4 高清视频 (H.264, 1280×720)"): once Settings has chosen others, its bracket is rebuilt
// from the chosen values, the video encoder and the frame size (`automatic` when the size is
// chosen per album), then the frame rate and the audio encoder where they differ from the
// shipped line. A line with the shipped choices, a caption other than the shipped line's, or
// either line unreadable: the caption.
QString profileShownTitle(const QString& line, const QString& shippedLine, const QString& automatic);

}  // namespace album
