#pragma once
// One item of the album's picture list or music list. Which list an item belongs to is told
// by its Id: "Pictrues" + number for pictures, "Musics" + number for music.

#include <QString>
#include <Qt>
#include <cstdint>

namespace album {

inline constexpr char kPictureIdPrefix[] = "Pictrues";
inline constexpr char kMusicIdPrefix[] = "Musics";
inline constexpr int kMusicImageIndex = 1;
inline constexpr int kFirstTransition = 1;
inline constexpr int kLastTransition = 176;

struct TMyRec {
    QString Text;                   // file name without its folder
    int ImageIndex = 0;             // 4 JPEG, 5 BMP, 6 PNG, 7 GIF; 1 music
    QString Id;
    Qt::CheckState CheckState = Qt::Checked;
    QString OriginalImageFileName;  // the file as added
    QString ImageFileName;          // the file the renderer reads (the edited copy when edited)
    double PictureDelay = 0;        // seconds
    double TransitionDelay = 0;     // seconds
    int TransitionID = 0;           // 1..176
    uint8_t PushPullLen = 0;        // 0 static, 1 pull, 2 push, 3 pan
    uint8_t LenDirection = 0;       // 0..8 (pan 1..8)
    int ImageSizeW = 0;
    int ImageSizeH = 0;
    int64_t MusicDuration = 0;      // microseconds
    int64_t PreMusicDuration = 0;   // microseconds
    int64_t MusicFileSize = 0;      // the song file as measured: bytes, 0 unknown
    int64_t MusicFileTime = 0;      // its last change, ms since the epoch (UTC)
    QString ImageFormat;
    QString MusicFormat;            // codec description of the first audio stream
    QString LrcFileName;
    int64_t LrcDelayTime = 0;       // microseconds
    QString LrcTextProperty;
    bool hasAddText = false;
    QString AddTexts;
    QString AddImages;
    bool hasAddImage = false;
    QString AddEdgeImage;
    bool EnableEdge = false;
    bool FlipHorizontal = false;
    bool FlipVertical = false;
    int Rotate = 0;                 // 0, 90, 180, 270 clockwise
    bool beEdited = false;

    bool isPicture() const { return Id.contains(QLatin1String(kPictureIdPrefix)); }
    bool isMusic() const { return Id.contains(QLatin1String(kMusicIdPrefix)); }
    bool checked() const { return CheckState == Qt::Checked; }
};

// The list image of a picture file by its extension, in any case: 4 .jpg/.jpeg, 5 .bmp,
// 6 .png, 7 .gif, and 5 .tif/.tiff and 6 .webp where Qt's plugins read them; 0 for any other
// file (not accepted into the list).
int pictureImageIndex(const QString& fileName);

// The file name without its folder, as a person reads it (common::readableFileName).
QString fileNameOnly(const QString& path);

// The prepared record of a picture file of the given size (no Id number yet).
TMyRec preparedPicture(const QString& fileName, int imageIndex, int width, int height);

// The prepared record of a music file.
struct MusicFacts;
TMyRec preparedMusic(const QString& fileName, const MusicFacts& facts);
// A song's record takes the facts measured of its file.
void takeMusicFacts(TMyRec& song, const MusicFacts& facts);

}  // namespace album
