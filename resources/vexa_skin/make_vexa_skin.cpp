// Draws VexaPro's built-in pictures into this folder. Not part of the build: run it by hand
// after a change, e.g.
//   c++ -std=c++20 -fPIC make_vexa_skin.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_vexa_skin
//   QT_QPA_PLATFORM=offscreen /tmp/make_vexa_skin resources/vexa_skin

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cmath>
#include <functional>

namespace {

// Set in main before any save, and used as the output folder, without a trailing slash.
QString outDir;

void save(const QImage& img, const QString& name, const char* format = "PNG")
{
    // JPG is written at quality 90, and every other format at Qt's default quality.
    img.save(outDir + "/" + name, format, QByteArray(format) == "JPG" ? 90 : -1);
}

// Always transparent. The opaque pictures build their own RGB32 images instead.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

using Draw = std::function<void(QPainter&, double s)>;

// An icon drawn on a unit grid of s pixels per unit (icons are 10 units wide).
QImage icon(int size, const Draw& draw)
{
    // The drawing code works in units from 0 to 10, and s converts units to pixels. For example, a
    // 24-pixel icon has s = 2.4, so the centre (5, 5) falls at (12, 12).
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size / 10.0);
    return img;
}

// Round caps and joins keep line ends soft at small sizes.
QPen pen(const QColor& c, double w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void arrowArc(QPainter& p, double s, double startDeg, double spanDeg, const QColor& c)
{
    // The arc lies on a circle of radius 3 units around the icon's centre (5, 5).
    const QRectF r(2 * s, 2 * s, 6 * s, 6 * s);
    p.setPen(pen(c, 0.9 * s));
    p.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree, with angles counted anticlockwise from three o'clock.
    // A negative span therefore runs clockwise.
    p.drawArc(r, int(startDeg * 16), int(spanDeg * 16));
    const double end = (startDeg + spanDeg) * M_PI / 180.0;
    // The y term is subtracted because screen y grows downward while the angles turn
    // anticlockwise. An end angle of -90 degrees puts the tip at (5s, 8s), at the bottom of the
    // circle.
    const QPointF tip(5 * s + 3 * s * std::cos(end), 5 * s - 3 * s * std::sin(end));
    const double dir = spanDeg < 0 ? -1 : 1;
    // This is the direction of travel at the end of the arc: (-sin, -cos) for an anticlockwise
    // arc, reversed for a clockwise one. n points outward from the centre.
    const QPointF t(-std::sin(end) * dir, -std::cos(end) * dir);  // tangent
    const QPointF n(std::cos(end), -std::sin(end));
    QPolygonF head;
    // The head reaches 1.6 units ahead along the travel direction, and its base spreads 1.2 units
    // to either side of the arc.
    head << tip + t * 1.6 * s << tip + n * 1.2 * s << tip - n * 1.2 * s;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(head);
}

void musicNote(QPainter& p, double s, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Two note heads, each followed by its stem, with a thicker beam joining the stem tops.
    p.drawEllipse(QRectF(1.5 * s, 6.3 * s, 2.6 * s, 2 * s));
    p.drawEllipse(QRectF(5.5 * s, 5.3 * s, 2.6 * s, 2 * s));
    p.setPen(pen(c, 0.6 * s));
    p.drawLine(QPointF(4 * s, 7.2 * s), QPointF(4 * s, 2 * s));
    p.drawLine(QPointF(8 * s, 6.2 * s), QPointF(8 * s, 1.2 * s));
    p.setPen(pen(c, 1.0 * s));
    p.drawLine(QPointF(4 * s, 2 * s), QPointF(8 * s, 1.2 * s));
}

void photo(QPainter& p, double s, const QColor& frame)
{
    p.setPen(pen(frame, 0.6 * s));
    p.setBrush(QColor(255, 255, 255, 60));
    // The frame is 8 by 6 units. A closed path of hills and a yellow sun are drawn inside it.
    p.drawRoundedRect(QRectF(1 * s, 2 * s, 8 * s, 6 * s), 0.6 * s, 0.6 * s);
    QPainterPath hills;
    hills.moveTo(1.5 * s, 7.5 * s);
    hills.lineTo(4 * s, 4.5 * s);
    hills.lineTo(5.6 * s, 6.2 * s);
    hills.lineTo(6.8 * s, 5 * s);
    hills.lineTo(8.5 * s, 7.5 * s);
    hills.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 210, 120));
    p.drawPath(hills);
    p.setBrush(QColor(255, 210, 90));
    p.drawEllipse(QPointF(7 * s, 3.6 * s), 0.7 * s, 0.7 * s);
}

void plus(QPainter& p, double s, QPointF at)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 190, 80));
    // A green disc 1.7 units in radius with a white cross, used as the "add" badge on the tool-bar
    // icons.
    p.drawEllipse(at, 1.7 * s, 1.7 * s);
    p.setPen(pen(Qt::white, 0.5 * s));
    p.drawLine(at + QPointF(-0.9 * s, 0), at + QPointF(0.9 * s, 0));
    p.drawLine(at + QPointF(0, -0.9 * s), at + QPointF(0, 0.9 * s));
}

QImage gradientBanner(int w, int h, QColor a, QColor b)
{
    // Opaque. fillRect covers every pixel, so the image needs no fill first.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    return img;
}

void sparkles(QPainter& p, int w, int h, int count, int seed)
{
    // A fixed seed gives the same sparkles on every run, so the saved pictures do not change
    // between runs.
    QRandomGenerator rng(seed);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF c(rng.bounded(w), rng.bounded(h));
        // bounded(6) gives 0 to 5, so r is 1 to 6 and each glow is 3 to 18 pixels across its
        // radius, fading to clear at the edge.
        const double r = 1 + rng.bounded(6);
        QRadialGradient g(c, r * 3);
        g.setColorAt(0, QColor(255, 255, 255, 150));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(g);
        p.drawEllipse(c, r * 3, r * 3);
    }
}

void filmStrip(QPainter& p, QRectF r, int frames, int seed)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 30, 220));
    p.drawRoundedRect(r, 6, 6);
    QRandomGenerator rng(seed);
    // The frames share the strip's width less 6 pixels at each end. For example, 500 wide with 5
    // frames gives fw = 97.6, and each frame is 91.6 wide after a 3-pixel gap on either side.
    const double fw = (r.width() - 12) / frames;
    for (int i = 0; i < frames; ++i) {
        const QRectF f(r.left() + 6 + i * fw + 3, r.top() + 14, fw - 6, r.height() - 28);
        QLinearGradient g(f.topLeft(), f.bottomRight());
        // Each frame gets a random pair of hues from its own seeded generator, so the strips also
        // come out the same on every run.
        g.setColorAt(0, QColor::fromHsv(int(rng.bounded(360)), 120, 240));
        g.setColorAt(1, QColor::fromHsv(int(rng.bounded(360)), 160, 160));
        p.setBrush(g);
        p.drawRect(f);
        p.setBrush(QColor(230, 230, 230));
        // The holes follow each frame every 9 pixels, in the strip's top and bottom margins.
        for (double x = f.left() + 3; x < f.right() - 4; x += 9) {
            p.drawRect(QRectF(x, r.top() + 4, 5, 6));
            p.drawRect(QRectF(x, r.bottom() - 10, 5, 6));
        }
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QColor white(255, 255, 255);
    const QColor ink(50, 70, 110);

    {  // Banner across the top of the main window.
        QImage img = gradientBanner(1100, 78, QColor(158, 38, 108), QColor(48, 70, 168));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // A seed other than the splash's gives the banner a sparkle pattern of its own.
        sparkles(p, 1100, 78, 40, 3);
        save(img, QStringLiteral("HFimage.jpg"), "JPG");
    }
    {  // Picture over the empty lists.
        QImage img(620, 420, QImage::Format_RGB32);
        img.fill(QColor(246, 244, 250));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        filmStrip(p, QRectF(60, 90, 500, 110), 5, 9);
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        f.setPixelSize(22);
        p.setFont(f);
        p.setPen(QColor(110, 90, 140));
        p.drawText(QRectF(0, 230, 620, 40), Qt::AlignCenter, QStringLiteral("添加图片和音乐，制作您的视频电子相册"));
        f.setPixelSize(15);
        p.setFont(f);
        p.setPen(QColor(150, 140, 170));
        p.drawText(QRectF(0, 270, 620, 30), Qt::AlignCenter,
                   QStringLiteral("点击上方的“添加图片”和“添加音乐”按钮，或把文件拖到这里"));
        save(img, QStringLiteral("FGimage.jpg"), "JPG");
    }
    {  // Splash and about picture.
        QImage img = gradientBanner(469, 250, QColor(120, 30, 110), QColor(30, 60, 150));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        sparkles(p, 469, 250, 60, 5);
        // Four frames are laid over the sparkles, below the two lines of text.
        filmStrip(p, QRectF(24, 140, 420, 80), 4, 11);
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        f.setPixelSize(30);
        f.setBold(true);
        p.setFont(f);
        p.setPen(white);
        p.drawText(QRectF(24, 30, 430, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VexaPro 电子相册"));
        f.setPixelSize(15);
        f.setBold(false);
        p.setFont(f);
        p.drawText(QRectF(26, 78, 430, 26), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("ZezoruDEV电子相册制作软件 · 图片 + 音乐 + 歌词 = MTV"));
        save(img, QStringLiteral("QDimage.jpg"), "JPG");
    }
    save(icon(64, [&](QPainter& p, double s) {
             p.setPen(Qt::NoPen);
             QLinearGradient g(0, 0, 10 * s, 10 * s);
             g.setColorAt(0, QColor(190, 50, 130));
             g.setColorAt(1, QColor(60, 80, 190));
             p.setBrush(g);
             p.drawRoundedRect(QRectF(0.3 * s, 0.3 * s, 9.4 * s, 9.4 * s), 2 * s, 2 * s);
             // The photo is drawn at 0.8 scale. The translate then moves the origin for everything
             // drawn after it, so the note lands lower and to the right, over the photo.
             photo(p, s * 0.8, white);
             p.translate(2.4 * s, 2.6 * s);
             musicNote(p, s * 0.7, white);
         }),
         QStringLiteral("ICOimage.png"));

    // The picture tools below the preview (24 px): right 90, left 90, 180, mirror, flip, text, rim.
    const int t = 24;
    // This arc runs clockwise from 150 degrees to -90, and the one in the next file runs
    // anticlockwise from 30 degrees to 270. Both end at the bottom of the circle, pointing in
    // opposite directions.
    save(icon(t, [&](QPainter& p, double s) { arrowArc(p, s, 150, -240, ink); }), QStringLiteral("Btn1image.png"));
    save(icon(t, [&](QPainter& p, double s) { arrowArc(p, s, 30, 240, ink); }), QStringLiteral("Btn2image.png"));
    // A clockwise half-circle on the right side, with a vertical line through the centre marking
    // the axis of the turn.
    save(icon(t, [&](QPainter& p, double s) {
             arrowArc(p, s, 90, -180, ink);
             p.setPen(pen(ink, 0.5 * s));
             p.drawLine(QPointF(5 * s, 1 * s), QPointF(5 * s, 9 * s));
         }),
         QStringLiteral("Btn3image.png"));
    // For the vertical case, the translate followed by the 90-degree rotation maps (x, y) to (10s
    // - y, x). The upright axis then becomes horizontal and the two triangles sit above and below
    // it.
    const auto mirror = [&](QPainter& p, double s, bool vertical) {
        if (vertical) {
            p.translate(10 * s, 0);
            p.rotate(90);
        }
        p.setPen(pen(ink, 0.4 * s));
        p.drawLine(QPointF(5 * s, 0.8 * s), QPointF(5 * s, 9.2 * s));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // The solid triangle on one side and its faint copy (alpha 90) on the other stand for the
        // picture and its mirror image.
        p.drawPolygon(QPolygonF{QPointF(4.2 * s, 2 * s), QPointF(4.2 * s, 8 * s), QPointF(1 * s, 8 * s)});
        p.setBrush(QColor(ink.red(), ink.green(), ink.blue(), 90));
        p.drawPolygon(QPolygonF{QPointF(5.8 * s, 2 * s), QPointF(5.8 * s, 8 * s), QPointF(9 * s, 8 * s)});
    };
    save(icon(t, [&](QPainter& p, double s) { mirror(p, s, false); }), QStringLiteral("Btn4image.png"));
    save(icon(t, [&](QPainter& p, double s) { mirror(p, s, true); }), QStringLiteral("Btn5image.png"));
    save(icon(t, [&](QPainter& p, double s) {
             QFont f(QStringLiteral("DejaVu Serif"));
             // 8 units of height, so 19 pixels on a 24-pixel icon after truncation.
             f.setPixelSize(int(8 * s));
             f.setBold(true);
             p.setFont(f);
             p.setPen(ink);
             p.drawText(QRectF(0, 0, 10 * s, 10 * s), Qt::AlignCenter, QStringLiteral("T"));
         }),
         QStringLiteral("Btn6image.png"));
    save(icon(t, [&](QPainter& p, double s) {
             p.setPen(pen(ink, 1.2 * s));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(1.5 * s, 1.5 * s, 7 * s, 7 * s));
             p.setPen(pen(QColor(200, 150, 60), 0.5 * s));
             p.drawRect(QRectF(3 * s, 3 * s, 4 * s, 4 * s));
         }),
         QStringLiteral("Btn7image.png"));

    // Lyrics: the tool-bar button (40 px), the menu item (16 px) and the lyrics maker (16 px).
    const auto lyrics = [&](QPainter& p, double s, const QColor& c) {
        musicNote(p, s * 0.8, c);
        p.setPen(pen(c, 0.55 * s));
        // Three text lines at 6.6, 7.8 and 9.0 units run right of the note, which is drawn at 0.8
        // scale.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(5.2 * s, (6.6 + i * 1.2) * s), QPointF(9.4 * s, (6.6 + i * 1.2) * s));
    };
    save(icon(40, [&](QPainter& p, double s) { lyrics(p, s, white); }), QStringLiteral("BtnLyricsImage40.png"));
    save(icon(16, [&](QPainter& p, double s) { lyrics(p, s, ink); }), QStringLiteral("BtnLyricsImage16.png"));
    save(icon(16, [&](QPainter& p, double s) {
             lyrics(p, s, ink);
             // The red stroke is what sets the lyrics maker's icon apart from the menu item's.
             p.setPen(pen(QColor(210, 80, 60), 0.8 * s));
             p.drawLine(QPointF(2 * s, 9.4 * s), QPointF(5 * s, 6.4 * s));
         }),
         QStringLiteral("LRCMakerimage.png"));

    // The tool-bar buttons (40 px, white on the banner).
    const int b = 40;
    save(icon(b, [&](QPainter& p, double s) {
             photo(p, s, white);
             // At 40 pixels, s is 4, so the badge's centre is at 32.8 pixels and its 6.8-pixel
             // radius stays inside the icon.
             plus(p, s, QPointF(8.2 * s, 8.2 * s));
         }),
         QStringLiteral("TopAddImage.png"));
    save(icon(b, [&](QPainter& p, double s) {
             musicNote(p, s, white);
             plus(p, s, QPointF(8.2 * s, 8.2 * s));
         }),
         QStringLiteral("TopAddMusic.png"));
    save(icon(b, [&](QPainter& p, double s) {
             photo(p, s, white);
             p.setPen(pen(QColor(255, 200, 80), 1.0 * s));
             p.drawLine(QPointF(4.5 * s, 8.8 * s), QPointF(9 * s, 4.3 * s));
         }),
         QStringLiteral("TopEdit.png"));
    save(icon(b, [&](QPainter& p, double s) {
             p.setPen(pen(white, 0.7 * s));
             p.setBrush(QColor(255, 255, 255, 50));
             // A bin with a lid line and a handle, marked with a red cross.
             p.drawRoundedRect(QRectF(2.5 * s, 3 * s, 5 * s, 6 * s), 0.5 * s, 0.5 * s);
             p.drawLine(QPointF(1.5 * s, 2.5 * s), QPointF(8.5 * s, 2.5 * s));
             p.drawLine(QPointF(4 * s, 1.3 * s), QPointF(6 * s, 1.3 * s));
             p.setPen(pen(QColor(255, 120, 120), 0.6 * s));
             p.drawLine(QPointF(4 * s, 4.5 * s), QPointF(6 * s, 7.5 * s));
             p.drawLine(QPointF(6 * s, 4.5 * s), QPointF(4 * s, 7.5 * s));
         }),
         QStringLiteral("TopRemove.png"));
    save(icon(b, [&](QPainter& p, double s) {
             p.setPen(Qt::NoPen);
             p.setBrush(white);
             for (int i = 0; i < 8; ++i) {
                 // Each tooth is wrapped in its own save and restore, so the rotation is set from
                 // scratch at i * 45 and does not build up.
                 p.save();
                 p.translate(5 * s, 5 * s);
                 p.rotate(i * 45);
                 p.drawRect(QRectF(-0.7 * s, -4 * s, 1.4 * s, 2 * s));
                 p.restore();
             }
             p.drawEllipse(QPointF(5 * s, 5 * s), 2.8 * s, 2.8 * s);
             // The centre is filled with a purple instead of being left transparent.
             p.setBrush(QColor(90, 60, 140));
             p.drawEllipse(QPointF(5 * s, 5 * s), 1.2 * s, 1.2 * s);
         }),
         QStringLiteral("TopOptions.png"));
    save(icon(b, [&](QPainter& p, double s) {
             p.setPen(pen(white, 0.7 * s));
             p.setBrush(QColor(255, 255, 255, 40));
             p.drawRoundedRect(QRectF(1 * s, 2 * s, 8 * s, 6 * s), 0.8 * s, 0.8 * s);
             p.setPen(Qt::NoPen);
             p.setBrush(white);
             p.drawPolygon(QPolygonF{QPointF(4 * s, 3.5 * s), QPointF(4 * s, 6.5 * s), QPointF(6.6 * s, 5 * s)});
         }),
         QStringLiteral("TopPreview.png"));
    save(icon(b, [&](QPainter& p, double s) {
             p.setPen(Qt::NoPen);
             // The gradient's centre sits above and left of the disc's centre, which puts the
             // highlight at the upper left.
             QRadialGradient g(QPointF(4 * s, 4 * s), 6 * s);
             g.setColorAt(0, QColor(120, 230, 120));
             g.setColorAt(1, QColor(30, 150, 60));
             p.setBrush(g);
             p.drawEllipse(QRectF(0.6 * s, 0.6 * s, 8.8 * s, 8.8 * s));
             p.setBrush(white);
             p.drawPolygon(QPolygonF{QPointF(4 * s, 3 * s), QPointF(4 * s, 7 * s), QPointF(7.2 * s, 5 * s)});
         }),
         QStringLiteral("TopStart.png"));
    save(icon(b, [&](QPainter& p, double s) {
             p.setPen(pen(white, 0.5 * s));
             for (int i = 0; i < 3; ++i) {
                 // Three overlapping squares step 1.3 units down and to the right, with hues 300,
                 // 240 and 180.
                 p.setBrush(QColor::fromHsv(300 - i * 60, 120, 240, 200));
                 p.drawRoundedRect(QRectF((1 + i * 1.3) * s, (1 + i * 1.3) * s, 5.5 * s, 5.5 * s), 0.6 * s, 0.6 * s);
             }
         }),
         QStringLiteral("TopTemplate.png"));

    {  // Behind the transition previews: a seamless tile, so it fills a control of any size.
        const int n = 72;
        QImage img(n, n, QImage::Format_RGB32);
        img.fill(QColor(30, 32, 48));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // A diamond touching the middle of each side: neighbouring tiles make a diagonal lattice.
        p.setBrush(QColor(38, 41, 62));
        // The diamond's corners touch the middle of each side, so where tiles meet, the diamonds'
        // edges continue into the next tile.
        p.drawPolygon(QPolygonF{QPointF(n / 2.0, 0), QPointF(n, n / 2.0), QPointF(n / 2.0, n), QPointF(0, n / 2.0)});
        p.setPen(QPen(QColor(58, 60, 92), 1.0));
        p.setBrush(Qt::NoBrush);
        // The outline is inset half a pixel so the 1-pixel pen lands on pixel centres instead of
        // being cut off at the tile's edge.
        p.drawPolygon(QPolygonF{QPointF(n / 2.0, 0.5), QPointF(n - 0.5, n / 2.0), QPointF(n / 2.0, n - 0.5),
                                QPointF(0.5, n / 2.0)});
        // A soft light at the centre and, wrapped, at the corners.
        p.setPen(Qt::NoPen);
        // Each corner glow is cut to a quarter by the tile's edge. Where four tiles meet, the
        // quarters join into one full glow like the one at the centre.
        for (const QPointF c : {QPointF(n / 2.0, n / 2.0), QPointF(0, 0), QPointF(n, 0), QPointF(0, n), QPointF(n, n)}) {
            QRadialGradient g(c, 7);
            g.setColorAt(0, QColor(170, 150, 220, 120));
            g.setColorAt(1, QColor(170, 150, 220, 0));
            p.setBrush(g);
            p.drawEllipse(c, 7, 7);
        }
        p.end();
        save(img, QStringLiteral("bjtimage.png"));
    }
    {  // Shown in the preview's place while a picture decodes.
        QImage img = canvas(48, 48);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(24, 24);
            p.rotate(i * 45);
            p.setPen(Qt::NoPen);
            // The alpha rises by 24 from 60 to 228 around the eight dots, 16 pixels from the
            // centre, so they form a fading trail.
            p.setBrush(QColor(110, 90, 160, 60 + i * 24));
            p.drawEllipse(QPointF(0, -16), 4, 4);
            p.restore();
        }
        save(img, QStringLiteral("Busyimage.png"));
    }
    return 0;
}
