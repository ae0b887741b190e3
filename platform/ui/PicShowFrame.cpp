/*
 * Lays out transition frames: pictureRect places a picture in the frame, and composeBackground
 * paints the background alone. composePicture draws the picture over such a background, and skips
 * the background when pictureFillsFrame shows that the picture covers every pixel opaquely.
 */
#include "platform/ui/PicShowFrame.h"

#include <QPainter>
#include <algorithm>

namespace platform::ui {

QRect pictureRect(QSize frameSize, QSize pictureSize, const TPicShowLayout& layout)
{
    // An empty picture or frame gives an empty rectangle, so composePicture returns the background
    // unchanged.
    if (pictureSize.isEmpty() || frameSize.isEmpty()) return {};
    QSize size = pictureSize;
    if (layout.Stretch) {
        // Proportional stretching only shrinks: a 400x300 picture in a 200x200 frame becomes
        // 200x150, while a 100x50 one stays as it is.
        if (!layout.Proportional)
            size = frameSize;
        else if (size.width() > frameSize.width() || size.height() > frameSize.height())
            size = size.scaled(frameSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }
    if (!layout.Center) return QRect(QPoint(0, 0), size);
    // A picture larger than the frame gets negative coordinates and is cropped evenly on both
    // sides; the 200x150 example lands at (0,25).
    return QRect(QPoint((frameSize.width() - size.width()) / 2,
                        (frameSize.height() - size.height()) / 2),
                 size);
}

QImage composeBackground(QSize frameSize, const QImage& background, const TPicShowLayout& layout)
{
    const QSize size = frameSize.expandedTo(QSize(1, 1));
    QImage frame(size, QImage::Format_RGB32);
    // Filled first, so the color shows wherever the background image does not reach.
    frame.fill(layout.BgColor);
    if (background.isNull() || layout.BgMode == TBgMode::None) return frame;
    QPainter p(&frame);
    switch (layout.BgMode) {
    case TBgMode::Tile:
        // Plain images: the frames are also composed where no pixmaps can exist.
        for (int y = 0; y < size.height(); y += background.height())
            for (int x = 0; x < size.width(); x += background.width())
                p.drawImage(QPoint(x, y), background);
        break;
    case TBgMode::Stretch:
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(frame.rect(), background);
        break;
    case TBgMode::Center:
        p.drawImage(QPoint((size.width() - background.width()) / 2,
                           (size.height() - background.height()) / 2),
                    background);
        break;
    case TBgMode::None:
        break;
    }
    return frame;
}

bool pictureFillsFrame(QSize frameSize, const QImage& picture, const TPicShowLayout& layout)
{
    // Opaque, the same size and placed at the origin: the background would be covered entirely, so
    // it need not be composed.
    return !picture.isNull() && !picture.hasAlphaChannel() && picture.size() == frameSize &&
           pictureRect(frameSize, picture.size(), layout) == QRect(QPoint(0, 0), frameSize);
}

QImage composePicture(const QImage& backgroundFrame, const QImage& picture,
                      const TPicShowLayout& layout)
{
    QImage frame = backgroundFrame.convertToFormat(QImage::Format_RGB32);
    const QRect at = pictureRect(frame.size(), picture.size(), layout);
    if (at.isEmpty()) return frame;
    if (pictureFillsFrame(frame.size(), picture, layout))
        return picture.convertToFormat(QImage::Format_RGB32);
    QPainter p(&frame);
    // Pictures at their own size are drawn directly; only a resized one pays for smooth scaling.
    if (at.size() == picture.size()) {
        p.drawImage(at.topLeft(), picture);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(at, picture);
    }
    return frame;
}

}  // namespace platform::ui
