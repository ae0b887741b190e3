// The preview draws what the output gets, without a window: the source is put through the
// option text the conversion is given (crop, bars, turn, flips, size, then the overlays), and
// through the preview (turn, flips, then the overlays into the finished frame's area, shown at
// the preview's shape). The part of the preview showing the finished frame, at the output's
// shape, holds the same picture and overlays in the same places.

#include "converter/editing/FinishedFrame.h"
#include "converter/editing/PreviewHooks.h"
#include "converter/queue/options/OptionStrings.h"
#include "converter/queue/setup/OverlayHooks.h"
#include "platform/media/OptionString.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTransform>
#include <gtest/gtest.h>

#include <functional>

using namespace converter;
using namespace converter::editing;

namespace {

constexpr int W = 320, H = 180;

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "drawing_order";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

// Grey with a blue block: where it lands shows the crop, turn and flips.
QImage source()
{
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(qRgb(100, 100, 100));
    QPainter(&img).fillRect(QRect(200, 40, 40, 20), qRgb(0, 0, 255));
    return img;
}

QImage turned(const QImage& img, int degree)
{
    return degree == 1   ? img.transformed(QTransform().rotate(90))
           : degree == 2 ? img.transformed(QTransform().rotate(-90))
                         : img;
}

// What the option text does to the source, in its order, then the overlays on the frame.
QImage output(const QImage& src, const std::string& options, const media::TMakerFields& overlays)
{
    QImage img = src;
    QSize size;
    const std::vector<std::string> args = media::splitOptionString(options);
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-s") {
            const QStringList wh = QString::fromStdString(args[i + 1]).split(u'x');
            size = QSize(wh[0].toInt(), wh[1].toInt());
        }
        if (args[i] != "-vf")
            continue;
        for (const QString& filter : QString::fromStdString(args[i + 1]).split(u',')) {
            const QStringList v = filter.section(u'=', 1).split(u':');
            if (filter.startsWith(u"crop=")) {
                img = img.copy(v[2].toInt(), v[3].toInt(), v[0].toInt(), v[1].toInt());
            } else if (filter.startsWith(u"pad=")) {
                QImage padded(v[0].toInt(), v[1].toInt(), QImage::Format_RGB32);
                padded.fill(Qt::black);
                QPainter(&padded).drawImage(v[2].toInt(), v[3].toInt(), img);
                img = padded;
            } else if (filter.startsWith(u"transpose=")) {
                img = turned(img, v[0].toInt());
            } else if (filter == u"vflip") {
                img = img.mirrored(false, true);
            } else if (filter == u"hflip") {
                img = img.mirrored(true, false);
            }
        }
    }
    if (size.isValid())
        img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ApplyOverlays(img, overlays, 500000);
    return img;
}

// The preview's picture (the margins around the source, turned, then mirrored, as the player
// shows it, overlays by its video hook), and the part of it the finished frame shows, brought to
// the output frame's size.
QImage previewPart(const QImage& src, const TOutFileSet& task, const media::TMakerFields& overlays, QSize frame)
{
    const OptionEdits e = OptionEdits::InitOptions(task);
    const CropAmounts m = PreviewMargins(CropOf(e), e.crop && e.cropAddBar);
    QImage padded(src.width() + m.left + m.right, src.height() + m.top + m.bottom, QImage::Format_RGB32);
    padded.fill(Qt::black);
    QPainter(&padded).drawImage(m.left, m.top, src);
    QImage seen = turned(padded, e.rotateIndex).mirrored(e.horiFlip, e.vertFlip);
    PreviewOverlays o;
    o.fields = overlays;
    const QSize positions = turned(src, e.rotateIndex).size();
    o.frameWidth = positions.width();
    o.frameHeight = positions.height();
    const FinishedFrame finished = FinishedFrameOf(task, e, m);
    o.area = finished.area;
    o.seen = finished.seen;
    EXPECT_EQ(o.seen, seen.size());
    DrawPreviewPicture(seen, o, 500000);
    QImage part(o.area.size().toSize(), QImage::Format_RGB32);
    part.fill(Qt::black);
    QPainter(&part).drawImage(-o.area.topLeft(), seen);
    return part.scaled(frame, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QRect inkOf(const QImage& img, const std::function<bool(QRgb)>& is)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (is(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool near(const QRect& a, const QRect& b, int slack)
{
    return !a.isEmpty() && !b.isEmpty() && std::abs(a.left() - b.left()) <= slack &&
           std::abs(a.top() - b.top()) <= slack && std::abs(a.right() - b.right()) <= slack &&
           std::abs(a.bottom() - b.bottom()) <= slack;
}

struct OrderCase {
    const char* name;
    std::function<void(TOutFileSet&)> edit;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class DrawingOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(DrawingOrder, ThePreviewShowsWhatTheOutputGets)
{
    ensureApplication();
    TOutFileSet task;
    task.FileName = QStringLiteral("/in/clip.mp4");
    task.ProfileStr = QStringLiteral("C||k||T||mp4||0&MP4@&mpeg4&&1000&44100&mp3&2&128+&&&&&&&");
    task.IFP_VideoWidth = W;
    task.IFP_VideoHeight = H;
    task.IFP_VideoFrameRate = 25;
    task.IFP_FirstVideoStreamIndex = 0;
    task.IFP_DisplayAspectRatio = QStringLiteral("1.7777777777777777");
    task.ChangeToDisplayAspectRatio = task.IFP_DisplayAspectRatio;
    // A red text and a green picture, both at the position the user gave.
    task.chkAddTextChecked = true;
    task.edtAddTextText = QStringLiteral("WWW");
    task.TextFontDalog.name = QStringLiteral("DejaVu Sans");
    task.TextFontDalog.size = 14;
    task.TextFontDalog.color = 0x0000FF;
    task.sEdAddTextLeftValue = 20;
    task.sEdAddTextTopValue = 20;
    task.AddTextEndTimeValue = 1000000;
    task.chkAddImageChecked = true;
    task.AddBitmap = QImage(24, 16, QImage::Format_ARGB32);
    task.AddBitmap.fill(qRgb(0, 255, 0));
    task.edtImageFileText = QStringLiteral("/in/logo.png");
    task.edtAlphaBlendValue = 255;
    task.btnTransparentColorColorValue = 0xFF00FF;
    task.sEdAddImageLeftValue = 100;
    task.sEdAddImageTopValue = 60;
    task.AddImgEndTimeValue = 1000000;
    GetParam().edit(task);

    media::TOutputOptions options;
    OutputOptionContext context;
    context.outputFolder = QStringLiteral("/out");
    const std::unique_ptr<TOutFileSet> written = task.clone();
    SetOutputOptions(options, *written, context);
    const QImage out = output(source(), options.Options, options);
    const QImage shown = previewPart(source(), task, options, out.size());

    const auto red = [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90; };
    const auto green = [](QRgb p) { return qGreen(p) > 150 && qRed(p) < 90 && qBlue(p) < 90; };
    const auto blue = [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 90 && qGreen(p) < 90; };
    EXPECT_TRUE(near(inkOf(shown, red), inkOf(out, red), 3))
        << "text: preview " << inkOf(shown, red).x() << "," << inkOf(shown, red).y() << " output "
        << inkOf(out, red).x() << "," << inkOf(out, red).y() << " in " << options.Options;
    EXPECT_TRUE(near(inkOf(shown, green), inkOf(out, green), 2)) << "picture";
    EXPECT_TRUE(near(inkOf(shown, blue), inkOf(out, blue), 2)) << "source";

    // The finished frame's part of the preview is shown at the output's shape.
    const OptionEdits e = OptionEdits::InitOptions(task);
    const FinishedFrame f = FinishedFrameOf(task, e, PreviewMargins(CropOf(e), e.crop && e.cropAddBar));
    double whole = PreviewDisplayAspect(task, e, f);
    if (whole <= 0)
        whole = double(f.seen.width()) / f.seen.height();
    const double areaShape = whole * (f.area.width() / f.seen.width()) / (f.area.height() / f.seen.height());
    EXPECT_NEAR(areaShape, AspectValue(OutputAspectText(task)), 0.01);
}

const OrderCase kOrderCases[] = {
    {"crop_without_bars",
     [](TOutFileSet& t) {
         t.chkCropChecked = true;
         t.chkCropAddBarChecked = false;
         t.edtCropLeftText = QStringLiteral("50");
     }},
    {"crop_with_bars_turn_and_flip",
     [](TOutFileSet& t) {
         t.chkCropChecked = t.chkCropAddBarChecked = true;
         t.edtCropTopText = QStringLiteral("40");
         t.edtCropLeftText = QStringLiteral("30");
         t.RotateDegree = 1;
         t.chkVertFlipChecked = true;
     }},
    // The text lies on a bar beyond the source's edge: the preview's margin shows it.
    {"one_sided_crop_with_bars_turned_and_flipped",
     [](TOutFileSet& t) {
         t.chkCropChecked = t.chkCropAddBarChecked = true;
         t.edtCropLeftText = QStringLiteral("60");
         t.RotateDegree = 1;
         t.chkVertFlipChecked = true;
     }},
    {"turn_and_mirror",
     [](TOutFileSet& t) {
         t.RotateDegree = 2;
         t.chkHoriFlipChecked = true;
     }},
    {"crop_without_bars_turned",
     [](TOutFileSet& t) {
         t.chkCropChecked = true;
         t.chkCropAddBarChecked = false;
         t.edtCropRightText = QStringLiteral("60");
         t.edtCropBottomText = QStringLiteral("20");
         t.RotateDegree = 1;
     }},
};

INSTANTIATE_TEST_SUITE_P(CropTurnText, DrawingOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
