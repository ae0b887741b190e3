// Draws the converter's skin pictures into this folder. Not part of the build: run it by
// hand after a change, e.g.
//   c++ -std=c++20 -fPIC make_skin.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_skin
//   QT_QPA_PLATFORM=offscreen /tmp/make_skin resources/skin

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <functional>

namespace {

// Set once in main before any save, and used as the folder for every picture. It has no trailing
// slash, because save adds one.
QString outDir;

void save(const QImage& img, const QString& name, const char* format = "PNG")
{
    // JPG files are written at quality 90. Other formats pass -1, which lets Qt use its default
    // quality.
    img.save(outDir + "/" + name, format, QByteArray(format) == "JPG" ? 90 : -1);
}

QImage canvas(int w, int h, bool transparent = true)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // Pictures saved as JPG are made with transparent false, because JPG keeps no alpha.
    img.fill(transparent ? Qt::transparent : Qt::white);
    return img;
}

using Icon = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// State 0 normal, 1 under the mouse, 2 pressed.
QImage toolbarButton(int w, int h, int state, const Icon& icon)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // State 0 has no background. State 1 gets a light translucent gradient, and state 2 gets a
    // dark blue one. Both have a rounded, half-pixel-inset outline so the 1-pixel pen lands on
    // pixel centres.
    if (state > 0) {
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, state == 1 ? QColor(255, 255, 255, 90) : QColor(0, 20, 60, 110));
        g.setColorAt(1, state == 1 ? QColor(255, 255, 255, 30) : QColor(0, 20, 60, 60));
        p.setPen(QPen(QColor(255, 255, 255, 120), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 6, 6);
    }
    // The icon gets a 36x36 square centred in the button, which is one pixel lower when pressed.
    // For a 56x56 button that is (10, 10), or (10, 11) when pressed.
    const QRectF area(w / 2.0 - 18, h / 2.0 - 18 + (state == 2 ? 1 : 0), 36, 36);
    icon(p, area, QColor(255, 255, 255));
    return img;
}

void plusIcon(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(c, 2));
    p.setBrush(QColor(255, 255, 255, 40));
    // The film body is the icon square inset by 2 at the sides and 6 at the top and bottom. For a
    // 36x36 square that makes it 32x24.
    p.drawRoundedRect(r.adjusted(2, 6, -2, -6), 3, 3);
    for (int i = 0; i < 4; ++i) {  // film holes
        p.fillRect(QRectF(r.left() + 6 + i * 7, r.top() + 8, 3, 3), c);
        p.fillRect(QRectF(r.left() + 6 + i * 7, r.bottom() - 11, 3, 3), c);
    }
    p.setPen(QPen(QColor(120, 230, 120), 4, Qt::SolidLine, Qt::RoundCap));
    // The green plus sits 9 to the right of and 6 below the centre, with arms 7 pixels long, so it
    // overlaps the lower-right corner of the film.
    const QPointF m = r.center() + QPointF(9, 6);
    p.drawLine(m + QPointF(-7, 0), m + QPointF(7, 0));
    p.drawLine(m + QPointF(0, -7), m + QPointF(0, 7));
}

void mergeIcon(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(r.left() + 4, r.top() + 6);
    // Two curves start at the upper-left and lower-left and meet at a point just right of the
    // centre. A straight line then carries on to the arrowhead at the right edge.
    path.cubicTo(r.left() + 16, r.top() + 6, r.center().x() - 4, r.center().y(), r.center().x() + 2, r.center().y());
    path.moveTo(r.left() + 4, r.bottom() - 6);
    path.cubicTo(r.left() + 16, r.bottom() - 6, r.center().x() - 4, r.center().y(), r.center().x() + 2, r.center().y());
    path.moveTo(r.center().x() + 2, r.center().y());
    path.lineTo(r.right() - 4, r.center().y());
    p.drawPath(path);
    QPolygonF head{QPointF(r.right() - 2, r.center().y()), QPointF(r.right() - 11, r.center().y() - 6),
                   QPointF(r.right() - 11, r.center().y() + 6)};
    p.setBrush(c);
    p.drawPolygon(head);
}

void removeIcon(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(c, 2));
    p.setBrush(QColor(255, 255, 255, 40));
    // This uses the same body and the same spot as the plus icon, but without holes, and shows a
    // red minus instead of the green plus.
    p.drawRoundedRect(r.adjusted(2, 6, -2, -6), 3, 3);
    p.setPen(QPen(QColor(255, 120, 110), 4, Qt::SolidLine, Qt::RoundCap));
    const QPointF m = r.center() + QPointF(9, 6);
    p.drawLine(m + QPointF(-7, 0), m + QPointF(7, 0));
}

void editIcon(QPainter& p, const QRectF& r, const QColor& c)
{
    // save and restore keep the translation and the 45-degree rotation from reaching the caller's
    // painter.
    p.save();
    p.translate(r.center());
    p.rotate(45);
    p.setPen(QPen(c, 2));
    p.setBrush(QColor(255, 210, 90));
    // The pencil body runs from -16 to 8 along its own axis, and the tip triangle reaches from 8
    // to 15. After the rotation the pencil lies diagonally across the centre.
    p.drawRect(QRectF(-4, -16, 8, 24));
    QPolygonF tip{QPointF(-4, 8), QPointF(4, 8), QPointF(0, 15)};
    p.setBrush(c);
    p.drawPolygon(tip);
    p.restore();
}

void gearIcon(QPainter& p, const QRectF& r, const QColor& c)
{
    p.save();
    p.translate(r.center());
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Each tooth is drawn straight up at 16 pixels out, and the rotations add up, turning the
    // painter by 45 degrees after each of the eight teeth. The restore then undoes the total.
    for (int i = 0; i < 8; ++i) {
        p.drawRoundedRect(QRectF(-3.5, -16, 7, 9), 1.5, 1.5);
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 11, 11);
    // The blue centre hole is drawn with the same blue as other parts of the skin, which makes it
    // read as a hole.
    p.setBrush(QColor(40, 90, 160));
    p.drawEllipse(QPointF(0, 0), 5, 5);
    p.restore();
}

QImage arrowButton(int state)
{
    const Icon arrow = [](QPainter& p, const QRectF& r, const QColor& c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const QPointF m = r.center();
        p.drawPolygon(QPolygonF{m + QPointF(-5, -2), m + QPointF(5, -2), m + QPointF(0, 4)});
    };
    // The wrapper ignores the area toolbarButton passes in and draws in the whole 16x56 rectangle.
    // The arrow therefore stays centred at (8, 28) and does not take the one-pixel shift of the
    // pressed state.
    QImage wide = toolbarButton(16, 56, state, [&](QPainter& p, const QRectF&, const QColor& c) {
        arrow(p, QRectF(0, 0, 16, 56), c);
    });
    return wide;
}

QImage startButton(int state)
{
    QImage img = canvas(84, 84);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre sits above and left of the circle's centre (42, 42), which puts the
    // highlight at the upper left.
    QRadialGradient g(QPointF(36, 30), 50);
    // State 1 is lighter and state 2 is darker than the normal green. The pressed circle and
    // triangle also move down one pixel.
    const QColor top = state == 1 ? QColor(110, 220, 120) : state == 2 ? QColor(40, 140, 60) : QColor(80, 195, 95);
    g.setColorAt(0, top.lighter(130));
    g.setColorAt(1, top.darker(140));
    p.setPen(QPen(QColor(255, 255, 255, 200), 3));
    p.setBrush(g);
    p.drawEllipse(QRectF(4, 4, 76, 76).translated(0, state == 2 ? 1 : 0));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal d = state == 2 ? 1 : 0;
    p.drawPolygon(QPolygonF{QPointF(33, 25 + d), QPointF(33, 59 + d), QPointF(61, 42 + d)});
    return img;
}

QImage runButton(int state, int kind)  // kind 0 pause, 1 resume, 2 stop
{
    QImage img = canvas(89, 33);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 33);
    // Stop (kind 2) is red, and pause and resume are blue. The state lightens or darkens this base
    // before the gradient and the border are worked out from it.
    QColor base = kind == 2 ? QColor(215, 80, 70) : QColor(60, 130, 210);
    if (state == 1)
        base = base.lighter(120);
    if (state == 2)
        base = base.darker(125);
    g.setColorAt(0, base.lighter(125));
    g.setColorAt(1, base.darker(115));
    p.setPen(QPen(base.darker(150), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1.5, 1.5, 86, 30), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QPointF m(44.5, 16.5 + (state == 2 ? 1 : 0));
    if (kind == 0) {
        // Two bars 5 wide and 16 tall stand on either side of the centre with a 4-pixel gap, from
        // x - 7 to x - 2 and from x + 2 to x + 7.
        p.drawRect(QRectF(m.x() - 7, m.y() - 8, 5, 16));
        p.drawRect(QRectF(m.x() + 2, m.y() - 8, 5, 16));
    } else if (kind == 1) {
        p.drawPolygon(QPolygonF{m + QPointF(-6, -9), m + QPointF(-6, 9), m + QPointF(9, 0)});
    } else {
        p.drawRoundedRect(QRectF(m.x() - 8, m.y() - 8, 16, 16), 2, 2);
    }
    return img;
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    // With no argument, pictures are written into the current folder.
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    {  // window header
        QImage img = canvas(1000, 72, false);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, 72);
        g.setColorAt(0, QColor(46, 110, 190));
        g.setColorAt(1, QColor(22, 64, 128));
        p.fillRect(img.rect(), g);
        p.setPen(QColor(255, 255, 255, 40));
        // Each line covers 72 pixels across. Starting at -72 fills the left edge, and a new line
        // begins every 24 pixels.
        for (int x = -72; x < 1000; x += 24)
            p.drawLine(x, 72, x + 72, 0);
        // The product name sits left of the tools button at the right edge.
        QFont f(QStringLiteral("DejaVu Sans"), 20, QFont::Bold);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 230));
        // The text is right-aligned in the first 930 pixels, leaving the 70 pixels at the right
        // free.
        p.drawText(QRect(0, 0, 930, 72), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Quorvid"));
        save(img, QStringLiteral("HFimage.jpg"), "JPG");
    }
    {  // banner
        // The banner keeps a transparent background, so its rounded corners stay see-through in
        // the PNG.
        QImage img = canvas(320, 80);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 320, 80);
        g.setColorAt(0, QColor(255, 160, 60));
        g.setColorAt(1, QColor(230, 80, 60));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0, 0, 320, 80), 8, 8);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 15, QFont::Bold));
        p.drawText(QRect(14, 8, 300, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VexaPro"));
        // The line below the name is the program's text in the interface language, painted
        // at run time into QRect(14, 40, 300, 30).
        save(img, QStringLiteral("ADimage.png"));
    }
    const std::pair<QString, Icon> toolbar[] = {
        {QStringLiteral("ADDimage"), plusIcon},     {QStringLiteral("Mergeimage"), mergeIcon},
        {QStringLiteral("Deleteimage"), removeIcon}, {QStringLiteral("EDITimage"), editIcon},
        {QStringLiteral("OPTimage"), gearIcon},
    };
    // Each button gets three files, numbered 1 for normal, 2 for under the mouse and 3 for
    // pressed, for example ADDimage1.png to ADDimage3.png.
    for (const auto& [name, icon] : toolbar)
        for (int s = 0; s < 3; ++s)
            save(toolbarButton(56, 56, s, icon), name + QString::number(s + 1) + ".png");
    for (int s = 0; s < 3; ++s) {
        // The state number follows the same 1 to 3 order, but its place in the file name differs
        // between these families.
        save(arrowButton(s), QStringLiteral("Downimage%1.png").arg(s + 1));
        save(startButton(s), QStringLiteral("Start%1image.png").arg(s + 1));
        save(runButton(s, 0), QStringLiteral("Pause%1image.png").arg(s + 1));
        save(runButton(s, 1), QStringLiteral("Resume%1image.png").arg(s + 1));
        save(runButton(s, 2), QStringLiteral("Stop%1image.png").arg(s + 1));
    }
    {  // preview area without video
        // Opaque, since it fills the whole area.
        QImage img = canvas(320, 240, false);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, 240);
        g.setColorAt(0, QColor(40, 44, 52));
        g.setColorAt(1, QColor(16, 18, 22));
        p.fillRect(img.rect(), g);
        p.setPen(QPen(QColor(255, 255, 255, 70), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(110, 80, 100, 80), 8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawPolygon(QPolygonF{QPointF(148, 100), QPointF(148, 140), QPointF(178, 120)});
        save(img, QStringLiteral("Previewimage.png"));
    }
    {  // empty list: drop files here
        QImage img = canvas(560, 360, false);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(img.rect(), QColor(246, 248, 251));
        p.setPen(QPen(QColor(150, 175, 210), 3, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(30, 30, 500, 300), 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 160, 215));
        // A film frame with six holes across the top and six across the bottom, every 15 pixels.
        // The holes are punched in the background colour.
        p.drawRoundedRect(QRectF(230, 110, 100, 78), 8, 8);
        p.setBrush(QColor(246, 248, 251));
        for (int i = 0; i < 6; ++i) {
            p.drawRect(QRectF(238 + i * 15, 116, 7, 7));
            p.drawRect(QRectF(238 + i * 15, 175, 7, 7));
        }
        p.setBrush(QColor(90, 190, 110));
        // A green badge with a white plus overlaps the frame's lower-right corner, and a down
        // arrow below points into the list.
        p.drawEllipse(QPointF(318, 190), 22, 22);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(306, 190), QPointF(330, 190));
        p.drawLine(QPointF(318, 178), QPointF(318, 202));
        p.setPen(QPen(QColor(120, 160, 215), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(280, 230), QPointF(280, 280));
        p.drawLine(QPointF(266, 266), QPointF(280, 280));
        p.drawLine(QPointF(294, 266), QPointF(280, 280));
        save(img, QStringLiteral("FGimage.jpg"), "JPG");
    }
    {  // splash and about picture
        // Opaque, because it is saved as JPG.
        QImage img = canvas(480, 300, false);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 480, 300);
        g.setColorAt(0, QColor(30, 86, 160));
        g.setColorAt(1, QColor(12, 36, 80));
        p.fillRect(img.rect(), g);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 25));
        p.drawEllipse(QPointF(400, 60), 140, 140);
        p.setBrush(QColor(80, 195, 95));
        p.drawEllipse(QPointF(80, 110), 38, 38);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF{QPointF(68, 90), QPointF(68, 130), QPointF(100, 110)});
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 30, QFont::Bold));
        p.drawText(QRect(135, 75, 330, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorvid"));
        p.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 14));
        p.drawText(QRect(30, 170, 420, 40), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Norvel全能视频转换器(Opalis)"));
        // The description line is painted at run time into QRect(30, 210, 420, 30).
        save(img, QStringLiteral("QDimage.jpg"), "JPG");
    }
    {  // drop-down arrow of the combo boxes
        // A 10x6 downward triangle that fills the whole transparent canvas.
        QImage img = canvas(10, 6);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 90, 130));
        p.drawPolygon(QPolygonF{QPointF(0, 0), QPointF(10, 0), QPointF(5, 6)});
        save(img, QStringLiteral("ComboArrow.png"));
    }
    {  // program icon
        QImage img = canvas(64, 64);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 64, 64);
        g.setColorAt(0, QColor(60, 140, 230));
        g.setColorAt(1, QColor(20, 60, 130));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // A rounded square inset 2 pixels, with a white play triangle.
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF{QPointF(24, 16), QPointF(24, 48), QPointF(50, 32)});
        save(img, QStringLiteral("ICOimage.png"));
    }
    return 0;
}
