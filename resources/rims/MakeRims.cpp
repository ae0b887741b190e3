// Draws the rim frames VexaPro ships into a folder: transparent PNGs whose opaque parts frame
// the picture. Usage: MakeRims <folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// Every rim is drawn at this fixed 800x600 size.
constexpr int kW = 800;
constexpr int kH = 600;

QImage blank()
{
    // The image starts fully transparent, so only what each rim paints is opaque and the window in
    // the middle shows the picture beneath.
    QImage img(kW, kH, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// A solid band of `width` pixels all round, with a thin inner line of `line`.
QImage plain(QColor band, QColor line, int width)
{
    QImage img = blank();
    QPainter p(&img);
    QPainterPath frame;
    frame.addRect(0, 0, kW, kH);
    // A QPainterPath fills with the odd-even rule by default, so the inner rectangle becomes a
    // hole. For example, width 24 leaves a window from 24 to 776 across and from 24 to 576 down.
    frame.addRect(width, width, kW - 2 * width, kH - 2 * width);
    p.fillPath(frame, band);
    p.setPen(QPen(line, 3));
    // The 3-pixel pen runs along the inner edge of the band. It is inset by one pixel and
    // shortened by 3 so that it stays around the window's edge.
    p.drawRect(width + 1, width + 1, kW - 2 * width - 3, kH - 2 * width - 3);
    return img;
}

// Everything outside a rounded window is `band`.
QImage rounded(QColor band, QColor line, int margin, int radius)
{
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outer;
    outer.addRect(0, 0, kW, kH);
    QPainterPath window;
    window.addRoundedRect(margin, margin, kW - 2 * margin, kH - 2 * margin, radius, radius);
    // Subtracting the rounded window from the full rectangle leaves the band, with rounded inner
    // corners of the given radius. For example, margin 26 gives a window 748x548.
    p.fillPath(outer.subtracted(window), band);
    p.setPen(QPen(line, 4));
    // The 4-pixel outline is centred on the window's edge, so half of it lies on the band and half
    // on the picture.
    p.drawPath(window);
    return img;
}

// Dark bands above and below with sprocket holes, as on a strip of film.
QImage filmStrip()
{
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The bands above and below are 64 pixels tall, and 10-pixel strips join them at the sides.
    const int band = 64;
    p.fillRect(0, 0, kW, band, QColor(18, 18, 18));
    p.fillRect(0, kH - band, kW, band, QColor(18, 18, 18));
    p.fillRect(0, band, 10, kH - 2 * band, QColor(18, 18, 18));
    p.fillRect(kW - 10, band, 10, kH - 2 * band, QColor(18, 18, 18));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 225));
    // Holes are 30 wide and repeat every 48 pixels from x = 18 while they still end before the
    // right edge. That puts the last hole at 738 and gives 16 holes in each band.
    for (int x = 18; x + 30 < kW; x += 48) {
        p.drawRoundedRect(x, 18, 30, 28, 5, 5);
        p.drawRoundedRect(x, kH - band + 18, 30, 28, 5, 5);
    }
    return img;
}

// Two thin lines with a coloured band between them, corners marked by squares.
QImage doubleLine(QColor colour)
{
    QImage img = blank();
    QPainter p(&img);
    QPainterPath frame;
    frame.addRect(0, 0, kW, kH);
    // The coloured band is 30 pixels wide. The two white lines lie inside it, at insets of 8 and
    // 24.
    frame.addRect(30, 30, kW - 60, kH - 60);
    p.fillPath(frame, colour);
    p.setPen(QPen(Qt::white, 3));
    p.drawRect(8, 8, kW - 17, kH - 17);
    p.drawRect(24, 24, kW - 49, kH - 49);
    // The 44-pixel corner squares reach 14 pixels past the 30-pixel band and into the window.
    for (QPoint c : {QPoint(0, 0), QPoint(kW - 44, 0), QPoint(0, kH - 44), QPoint(kW - 44, kH - 44)})
        p.fillRect(QRect(c, QSize(44, 44)), Qt::white);
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeRims <folder>\n");
        return 2;
    }
    // The offscreen platform must be chosen before QGuiApplication is created, so the tool runs
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(out.path()))
        return 1;
    // Each name becomes the file name "<name>.png" in the output folder.
    const std::pair<const char*, std::function<QImage()>> rims[] = {
        {"Plain White", [] { return plain(Qt::white, QColor(200, 200, 200), 24); }},
        {"Plain Black", [] { return plain(Qt::black, QColor(90, 90, 90), 24); }},
        {"Rounded White", [] { return rounded(Qt::white, QColor(210, 210, 210), 26, 70); }},
        {"Rounded Gold", [] { return rounded(QColor(201, 160, 58), QColor(250, 226, 140), 26, 70); }},
        {"Rounded Pink", [] { return rounded(QColor(236, 150, 180), Qt::white, 32, 110); }},
        {"Film Strip", filmStrip},
        {"Double Blue", [] { return doubleLine(QColor(38, 84, 170)); }},
        {"Double Green", [] { return doubleLine(QColor(46, 130, 70)); }},
    };
    for (const auto& [name, draw] : rims) {
        const QString file = out.filePath(QLatin1String(name) + QStringLiteral(".png"));
        // The tool stops at the first rim that cannot be saved, and the rims before it stay on
        // disk.
        if (!draw().save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
