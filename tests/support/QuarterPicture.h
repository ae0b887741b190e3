#pragma once
// A picture of four coloured quarters, for telling turns and flips apart: r(ed) top left,
// g(reen) top right, b(lue) bottom left, y(ellow) bottom right.
#include <QImage>
#include <QPainter>

#include <string>

inline QImage quarterPicture()
{
    QImage quarters(120, 80, QImage::Format_RGB32);
    QPainter p(&quarters);
    p.fillRect(0, 0, 60, 40, Qt::red);
    p.fillRect(60, 0, 60, 40, Qt::green);
    p.fillRect(0, 40, 60, 40, Qt::blue);
    p.fillRect(60, 40, 60, 40, Qt::yellow);
    return quarters;
}

// The colours seen near the top left, top right, bottom left and bottom right corners, as their
// letters ('?' for any other colour).
inline std::string quarterCorners(const QImage& img)
{
    auto name = [&](double fx, double fy) {
        const QRgb c = img.pixel(int(fx * img.width()), int(fy * img.height()));
        const bool r = qRed(c) > 128, g = qGreen(c) > 128, b = qBlue(c) > 128;
        return r && g && !b ? 'y' : r && !g && !b ? 'r' : !r && g && !b ? 'g' : !r && !g && b ? 'b' : '?';
    };
    return std::string{name(0.1, 0.1), name(0.9, 0.1), name(0.1, 0.9), name(0.9, 0.9)};
}

// The corners (as quarterCorners reads them) of a picture turned clockwise by 90, 180 or 270
// degrees.
inline std::string turnedCorners(std::string c, int degrees)
{
    // Each quarter turn to the right brings the bottom left to the top left.
    for (int turned = 0; turned < degrees; turned += 90)
        c = std::string{c[2], c[0], c[3], c[1]};
    return c;
}
