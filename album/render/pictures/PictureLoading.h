#pragma once
// Loading the album's picture files and fitting them to the output frame, the picture
// editor's 690 x 420 canvas and the main window's preview box.
//
// - The kind of a file is told by its extension, in any case: jpg/jpeg, bmp, png, gif (first
//   frame) and tif/tiff. Any other extension loads nothing.
// - Every file is read as it is seen (media::PictureReader): an EXIF orientation is applied,
//   colours come in sRGB, and sizes, the one read before decoding and the one needed, are sizes
//   as seen.
// - A large photograph is decoded once, already scaled down to what its target needs (JPEG
//   decoding scales while it decodes), so memory stays bounded whatever the camera.
// - Loaded pictures are Format_RGB32; a picture with transparency is laid over black.
// - The fits never divide by zero: an empty source or target draws nothing and says so.
// All of this runs on the main thread; nothing here keeps state between calls.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace album {

enum class PictureKind { None, Jpeg, Bmp, Png, Gif, Tiff, WebP };

PictureKind pictureKind(const QString& fileName);

// A picture file of a known kind that cannot be read or decoded. message() is the whole text
// for logs; a window names file() in its own words and shows detail(), the reader's words.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const QString& message);
    PictureError(const QString& file, const QString& readerText);
    QString message() const { return QString::fromUtf8(what()); }
    QString file() const { return file_; }
    QString detail() const { return detail_.isEmpty() ? message() : detail_; }

private:
    QString file_;
    QString detail_;
};

// The picture of a file, decoded at no more than what covers `needed` (an empty size decodes
// the whole picture). Throws PictureError for a file that cannot be decoded; nothing for a
// file of another kind.
std::optional<QImage> loadPicture(const QString& fileName, QSize needed = {});

// The size a picture of `original` size is decoded at to cover `needed` without being
// enlarged; the aspect is kept and no side becomes zero.
QSize decodeSizeFor(QSize original, QSize needed);

// Loads fn into bmp by its kind; another kind leaves bmp as it was (false). Throws
// PictureError for a file that cannot be decoded.
bool GetBitmap(QImage& bmp, const QString& fn, QSize needed = {});

// What FitPictureToFrame reads besides the two pictures.
struct FrameFit {
    bool Tensile = false;            // stretch every picture over the whole frame
    bool StretchForAspect = false;   // stretch pictures narrower than the frame's aspect
    const QImage* Background = nullptr;  // drawn under letterbox and pillarbox bars when set
};

// Where the picture lands in the frame.
struct FitPlacement {
    QRect target;
    bool stretched = false;  // fills the whole frame
};

// The placement of a SW x SH picture in a DW x DH frame; nothing when either size is empty.
std::optional<FitPlacement> framePlacement(QSize dest, QSize src, const FrameFit& fit);

// Draws src into dest at dest's size, aspect kept with bars (or stretched). The bars are not
// painted: they show the background when given, else what dest held. False when either
// picture is empty.
bool FitPictureToFrame(QImage& dest, const QImage& src, const FrameFit& fit);

// The size a SW x SH picture takes in a MaxW x MaxH box (FitPictureToPreview) and the picture
// pixels per box pixel; nothing when either size is empty.
struct PreviewFit {
    QSize size;
    double scale = 1.0;
};
std::optional<PreviewFit> previewFit(QSize src, int maxW, int maxH);

// Resizes dest to fit a MaxW x MaxH box by src's aspect, fills it black and stretches src into
// it. previewScale receives the picture pixels per box pixel. False (dest untouched) when src
// or the box is empty.
bool FitPictureToPreview(QImage& dest, const QImage& src, int maxW, int maxH, double* previewScale = nullptr);

inline constexpr int kEditCanvasWidth = 690;
inline constexpr int kEditCanvasHeight = 420;
// FitPictureToPreview for the picture editor's canvas.
bool FitPictureToEditCanvas(QImage& dest, const QImage& src, double* previewScale = nullptr);

// Draws a header's or trailer's overlays onto its picture (album::overlays::headerTrailerOverlays
// gives the one order every picture uses).
using PictureOverlays = std::function<void(QImage& picture)>;

// A header or trailer picture: loaded with its overlays drawn, then stretched over W x H (W < 1:
// kept at its own size). Never throws: a missing, unknown or damaged file, or a failing overlay,
// gives a black picture of W x H (W < 1: of bmp's size as it was). False on failure.
bool LoadImage(const QString& fn, QImage& bmp, int W, int H, const PictureOverlays& overlays = {});

// The background picture stretched to W x H; on failure a black W x H picture and false (the
// caller then switches the background off).
bool LoadBGImage(const QString& fn, int W, int H, QImage& background);

// The album frame picture with its transparency (Format_ARGB32); nothing when fn is empty,
// missing or cannot be decoded (the frame is then switched off).
std::optional<QImage> LoadFrameImage(const QString& fn);

}  // namespace album
