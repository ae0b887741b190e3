// A preview's DVD subtitle: drawn on the shown picture from what the reader it opened hands
// over, and from no other reader of the same title. A film's own picture subtitles are drawn
// as the output draws them.

#include "DvdFixture.h"
#include "ToolRun.h"
#include "VobSubWriter.h"

#include "converter/queue/preview/PreviewSubtitles.h"
#include "platform/dvd/DvdInput.h"
#include "platform/dvd/DvdInputText.h"
#include "platform/media/input/InputSource.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace converter;

namespace {

// Reads the whole title as a player would, from the text given; false when it cannot be opened.
bool readThrough(const QString& text, int& boxedPictures)
{
    media::InputRequest request;
    request.url = text.toStdString();
    std::string error;
    auto source = media::openInputSource(request, error);
    if (!source)
        return false;
    const media::StreamFacts* video = source->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
    if (!video || source->selectStreams(video->index, -1) < 0)
        return false;
    const int* b = dvdfixture::kSubtitleBox;
    boxedPictures = 0;
    media::MediaFrame f;
    while (source->read(f) == 0) {
        if (f.type != AVMEDIA_TYPE_VIDEO)
            continue;
        double sum = 0;
        for (int y = b[1]; y < b[1] + b[3]; ++y)
            for (int x = b[0]; x < b[0] + b[2]; ++x)
                sum += f.frame->data[0][y * f.frame->linesize[0] + x];
        boxedPictures += sum / (b[2] * b[3]) > 225;
    }
    return true;
}

// Share of white pixels where the box lands on a picture of twice the title's size.
double boxShare(PreviewSubtitles& s, double seconds)
{
    QImage picture(704, 576, QImage::Format_RGB32);
    picture.fill(Qt::black);
    s.paint(picture, int64_t(seconds * 1e6));
    const int* b = dvdfixture::kSubtitleBox;
    int white = 0;
    for (int y = 2 * b[1] + 2; y < 2 * (b[1] + b[3]) - 2; ++y)
        for (int x = 2 * b[0] + 2; x < 2 * (b[0] + b[2]) - 2; ++x)
            white += qGray(picture.pixel(x, y)) > 215;
    return double(white) / ((2 * b[2] - 4) * (2 * b[3] - 4));
}

}  // namespace

TEST(PreviewSubtitles, ADvdTitlesOwnSubtitleComesFromTheReaderThePreviewOpened)
{
    if (dvdfixture::folder().empty())
        GTEST_FAIL() << dvdfixture::error();
    static int argc = 1;
    static char* argv[] = {const_cast<char*>("preview_subtitles"), nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    dvd::registerDvdInput();
    dvd::DvdInputSpec spec;
    spec.path = dvdfixture::folder();
    spec.toChapter = 99;
    spec.audioId = 0x80;
    spec.subtitleId = 0x20;
    const QString title = QString::fromStdString(dvd::formatDvdInput(spec));

    PreviewSubtitles shown, other;
    const QString opened = shown.setDocument(title);
    ASSERT_TRUE(opened.contains(QLatin1String(",SubtitleHandOver=")));
    EXPECT_EQ(shown.setDocument(title), opened) << "a reader opened again keeps its painter";
    const QString otherOpened = other.setDocument(title);
    EXPECT_NE(otherOpened, opened);
    EXPECT_TRUE(shown.wanted());

    int boxed = -1;
    ASSERT_TRUE(readThrough(opened, boxed));
    EXPECT_EQ(boxed, 0) << "handed over, not burnt in";
    // The box shows from 0.5 to 2.5 s, drawn on the shown picture at its size.
    EXPECT_LT(boxShare(shown, 0.2), 0.1);
    EXPECT_GT(boxShare(shown, 1.5), 0.9);
    EXPECT_LT(boxShare(shown, 2.8), 0.1);
    // The other preview's reader never opened: nothing reached its painter.
    EXPECT_LT(boxShare(other, 1.5), 0.1);

    // Without a document nothing is drawn and the title's own text is opened.
    EXPECT_TRUE(shown.setDocument(QString()).isEmpty());
    EXPECT_FALSE(shown.wanted());
    // A title whose painter is gone burns its subtitle in itself.
    ASSERT_TRUE(readThrough(opened, boxed));
    EXPECT_GT(boxed, 25);
}

TEST(PreviewSubtitles, AFilmsOwnPictureSubtitlesAreDrawnAtTheirTimesInTheirColours)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>("preview_subtitles"), nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    QTemporaryDir dir;
    const QString base = dir.path() + "/rip", film = dir.path() + "/rip.mkv";
    QString error;
    ASSERT_TRUE(testmedia::writeVobSub(base, 720, 576, testmedia::kRedThenGreenCues, 0, &error))
        << error.toStdString();
    const ToolResult r = runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                            "color=black:s=320x240:d=3", "-i", base + ".idx", "-map",
                                                            "0", "-map", "1", "-c:v", "mpeg4", "-c:s", "copy", film});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    PreviewSubtitles shown;
    EXPECT_TRUE(shown.setDocument(film).isEmpty());   // the film is opened as it is
    auto centreAt = [&](double seconds) {
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::black);
        shown.paint(picture, int64_t(seconds * 1e6));
        return picture.pixel(320, 240);
    };
    const QRgb first = centreAt(0.8), between = centreAt(1.4), next = centreAt(2.0);
    EXPECT_GT(qRed(first), 200);
    EXPECT_LT(qGreen(first), 40);
    EXPECT_EQ(between & 0xFFFFFF, 0u);
    EXPECT_GT(qGreen(next), 200);
    EXPECT_LT(qRed(next), 40);
}
