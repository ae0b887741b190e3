// The subtitle document handed to libass: an SRT gets its style file as header, an SSA keeps
// its events and takes the style file's frame size and same-named styles. A Matroska film's
// own picture subtitles are painted as its text ones are.

#include "platform/avs/ScriptError.h"
#include "platform/avs/SubtitleClip.h"
#include "tests/support/ToolRun.h"
#include "tests/support/VobSubWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

bool has(const std::string& doc, const std::string& part) { return doc.find(part) != std::string::npos; }

TEST(SubtitleDocument, SrtTakesTheStyleFileAndBecomesEvents)
{
    QTemporaryDir dir;
    const QString srt = dir.path() + "/1.srt";
    write(srt, "1\r\n00:00:01,500 --> 00:00:02,000\r\n<i>a</i>\r\nb\r\n\r\n2\r\n00:01:00,000 --> 00:01:01,250\r\nc\r\n");
    write(srt + ".style", "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 640\r\nPlayResY: 480\r\n[V4+ Styles]\r\n"
                          "Style: Default,Tahoma,26,&H00FFFFFF,&H0000ffff,&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,2,0,2,20,20,20,1\r\n");
    const std::string doc = avs::buildSubtitleDocument(srt.toStdString(), -1);
    EXPECT_TRUE(has(doc, "PlayResX: 640")) << doc;
    EXPECT_TRUE(has(doc, "Style: Default,Tahoma,26,")) << doc;
    EXPECT_TRUE(has(doc, "Dialogue: 0,0:00:01.50,0:00:02.00,Default,,0,0,0,,{\\i1}a{\\i0}\\Nb\n")) << doc;
    EXPECT_TRUE(has(doc, "Dialogue: 0,0:01:00.00,0:01:01.25,Default,,0,0,0,,c\n")) << doc;
}

TEST(SubtitleDocument, SsaKeepsItsEventsAndTakesSizeAndStylesFromTheStyleFile)
{
    QTemporaryDir dir;
    const QString ssa = dir.path() + "/2.ssa";
    write(ssa, "[Script Info]\r\nScriptType: v4.00\r\nPlayResX: 384\r\nPlayResY: 288\r\n\r\n[V4 Styles]\r\n"
               "Format: Name, Fontname, Fontsize\r\nStyle: Default,Arial,18\r\nStyle: Sign,Arial,12\r\n\r\n"
               "[Events]\r\nFormat: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
               "Dialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0000,0000,0000,,hello\r\n");
    write(ssa + ".style", "[Script Info]\r\nScriptType: v4.00\r\nPlayResX: 720\r\nPlayResY: 472\r\n[V4 Styles]\r\n"
                          "Style: Default,Tahoma,26,&HFFFFFF,&H00ff00,&H00ff00,&H000000,0,0,1,2,0,2,20,20,20,0,1\r\n");
    const std::string doc = avs::buildSubtitleDocument(ssa.toStdString(), -1);
    EXPECT_TRUE(has(doc, "PlayResX: 720\nPlayResY: 472\n")) << doc;
    EXPECT_FALSE(has(doc, "PlayResY: 288")) << doc;
    EXPECT_TRUE(has(doc, "Style: Default,Tahoma,26,&HFFFFFF")) << doc;
    EXPECT_FALSE(has(doc, "Style: Default,Arial")) << doc;
    EXPECT_TRUE(has(doc, "Style: Sign,Arial,12")) << doc;
    EXPECT_TRUE(has(doc, "Dialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0000,0000,0000,,hello")) << doc;
}

TEST(SubtitleDocument, TextInTheStyleCharacterSetIsDecoded)
{
    QTemporaryDir dir;
    const QString srt = dir.path() + "/3.srt";
    // "中文" in Big5; the style file names character set 136.
    write(srt, "1\r\n00:00:00,000 --> 00:00:01,000\r\n\xA4\xA4\xA4\xE5\r\n");
    write(srt + ".style", "[Script Info]\r\n[V4+ Styles]\r\nStyle: Default,Tahoma,26,&H00FFFFFF,&H0000ffff,"
                          "&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,2,0,2,20,20,20,136\r\n");
    EXPECT_TRUE(has(avs::buildSubtitleDocument(srt.toStdString(), -1), "\xE4\xB8\xAD\xE6\x96\x87"));
}

TEST(SubtitleDocument, EveryCharacterSetOfTheEditingDialogIsReadByItsName)
{
    QTemporaryDir dir;
    const QString srt = dir.path() + "/5.srt";
    // One byte that each named character set reads as its own letter (ANSI and default leave
    // it to the bytes).
    const struct {
        int charset;
        const char* utf8;
    } table[] = {{163, "\xC4\x90"}, {238, "\xC4\x90"}, {204, "\xD0\xA0"},
                 {161, "\xCE\xA0"},    {162, "\xC4\x9E"}, {177, "\xD7\x80"}, {178, "\xD8\xB0"},
                 {186, "\xC5\xA0"},    {222, "\xE0\xB8\xB0"}};
    write(srt, "1\r\n00:00:00,000 --> 00:00:01,000\r\n\xD0\r\n");
    for (const auto& row : table)
        EXPECT_TRUE(has(avs::buildSubtitleDocument(srt.toStdString(), row.charset), row.utf8)) << row.charset;
}

// A Matroska file's own subtitle stream becomes the document's events at its times; a file
// without one is refused.
TEST(SubtitleDocument, MatroskaGivesItsOwnSubtitleStream)
{
    QTemporaryDir dir;
    const QString srt = dir.path() + "/own.srt";
    write(srt, "1\r\n00:00:00,500 --> 00:00:01,500\r\nfirst, line\r\n\r\n2\r\n00:00:02,000 --> 00:00:02,750\r\nsecond\r\n");
    const QString mkv = dir.path() + "/own.mkv", bare = dir.path() + "/bare.mkv";
    ToolResult r = runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "color=black:s=64x48:d=3",
                                                      "-i", srt, "-c:v", "mpeg4", "-c:s", "srt", mkv});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    r = runTool(QStringLiteral("ffmpeg"),
                {"-v", "error", "-y", "-f", "lavfi", "-i", "color=black:s=64x48:d=1", "-c:v", "mpeg4", bare});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    const std::string doc = avs::buildSubtitleDocument(mkv.toStdString(), -1);
    EXPECT_TRUE(has(doc, "[Events]")) << doc;
    EXPECT_TRUE(has(doc, ",0:00:00.50,0:00:01.50,Default,,0,0,0,,first, line\n")) << doc;
    EXPECT_TRUE(has(doc, ",0:00:02.00,0:00:02.75,Default,,0,0,0,,second\n")) << doc;
    EXPECT_THROW(avs::buildSubtitleDocument(bare.toStdString(), -1), avs::ScriptError);
}

struct OwnPicturesCase {
    const char* name;
    const char* codec;   // the subtitle stream as written into the film
};

void PrintTo(const OwnPicturesCase& c, std::ostream* os) { *os << c.name; }

class OwnPictureSubtitles : public ::testing::TestWithParam<OwnPicturesCase> {};

// A red box from 0.4 s to 1.2 s, then a green one from 1.6 s to 2.4 s, over the middle of a
// 720x576 frame, in a film's own stream: painted at their times, in their colours, scaled to
// the picture painted on.
TEST_P(OwnPictureSubtitles, ArePaintedAtTheirTimesInTheirColours)
{
    QTemporaryDir dir;
    const QString base = dir.path() + "/rip", film = dir.path() + "/rip.mkv";
    QString error;
    ASSERT_TRUE(testmedia::writeVobSub(base, 720, 576,
                                       {{"en", {{400, 1200, 200, 200, 320, 176, 0xFF0000},
                                                {1600, 2400, 200, 200, 320, 176, 0x00FF00}}}},
                                       0, &error))
        << error.toStdString();
    const ToolResult r =
        runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "color=black:s=320x240:d=3", "-i",
                                           base + ".idx", "-map", "0", "-map", "1", "-c:v", "mpeg4", "-c:s",
                                           GetParam().codec, film});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    avs::SubtitlePainter painter(film.toStdString(), -1);
    auto centreAt = [&](int64_t ms) {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::black);
        painter.paint(picture, ms);
        return picture.pixel(80, 60);
    };
    const QRgb first = centreAt(800), between = centreAt(1400), next = centreAt(2000), after = centreAt(2700);
    EXPECT_GT(qRed(first), 200);
    EXPECT_LT(qGreen(first), 40);
    EXPECT_GT(qGreen(next), 200);
    EXPECT_LT(qRed(next), 40);
    EXPECT_EQ(between & 0xFFFFFF, 0u);
    EXPECT_EQ(after & 0xFFFFFF, 0u);
}

INSTANTIATE_TEST_SUITE_P(Matroska, OwnPictureSubtitles,
                         ::testing::Values(OwnPicturesCase{"Dvd", "copy"}, OwnPicturesCase{"Dvb", "dvbsub"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SubtitleDocument, OtherFormatsAreRefused)
{
    QTemporaryDir dir;
    write(dir.path() + "/4.txt", "{1}{25}text\n");
    EXPECT_THROW(avs::buildSubtitleDocument((dir.path() + "/4.txt").toStdString(), -1), avs::ScriptError);
}

}  // namespace
