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
    // A failed open records a fatal failure and returns from this helper only; the calling test
    // goes on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

bool has(const std::string& doc, const std::string& part) { return doc.find(part) != std::string::npos; }

TEST(SubtitleDocument, SrtTakesTheStyleFileAndBecomesEvents)
{
    QTemporaryDir dir;
    const QString srt = dir.path() + "/1.srt";
    // The cue times 00:00:01,500 and 00:01:01,250 must come out as 0:00:01.50 and 0:01:01.25: a
    // one-digit hour, a decimal point and hundredths. The two text lines of the first cue join
    // with \N.
    write(srt, "1\r\n00:00:01,500 --> 00:00:02,000\r\n<i>a</i>\r\nb\r\n\r\n2\r\n00:01:00,000 --> 00:01:01,250\r\nc\r\n");
    // The style file sits beside the subtitle under its name plus ".style", and its header and
    // styles become the document's header.
    write(srt + ".style", "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 640\r\nPlayResY: 480\r\n[V4+ Styles]\r\n"
                          "Style: Default,Tahoma,26,&H00FFFFFF,&H0000ffff,&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,2,0,2,20,20,20,1\r\n");
    // The second argument is a character set. The tests pass -1 wherever the style file or the
    // bytes are left to decide it.
    const std::string doc = avs::buildSubtitleDocument(srt.toStdString(), -1);
    EXPECT_TRUE(has(doc, "PlayResX: 640")) << doc;
    EXPECT_TRUE(has(doc, "Style: Default,Tahoma,26,")) << doc;
    // Every event gets layer 0, the Default style, zero margins and an empty effect, and ends with
    // a plain newline even though the input used CRLF.
    EXPECT_TRUE(has(doc, "Dialogue: 0,0:00:01.50,0:00:02.00,Default,,0,0,0,,{\\i1}a{\\i0}\\Nb\n")) << doc;
    EXPECT_TRUE(has(doc, "Dialogue: 0,0:01:00.00,0:01:01.25,Default,,0,0,0,,c\n")) << doc;
}

// SRT markup as subtitle editors write it becomes what the tool's own SRT reader makes of it.
TEST(SubtitleDocument, SrtMarkupBecomesWhatTheToolsReaderMakesOfIt)
{
    // Each cue is read alone and its whole converted text is matched between the fixed event
    // prefix and the newline, so any extra or missing override tag fails the row. Colours are
    // written with their byte pairs reversed: #ff0000 becomes &HFF& and ff8800 becomes &H88FF&. On
    // the eight-digit #12345678 only the first six digits are used. Closing a nested font restores
    // the outer colour, and closing the outer one resets each of its attributes.
    const struct {
        const char* cue;
        const char* ass;
    } table[] = {
        {"<font color=\"#ff0000\">red</font> plain", "{\\c&HFF&}red{\\c} plain"},
        {"If 1 < 2 and 3 > 2 then", "If 1 < 2 and 3 > 2 then"},
        {"<font face=\"Arial\" size=\"30\" color=blue>A<font color=\"green\">B</font>C</font>D",
         "{\\fnArial}{\\fs30}{\\c&HFF0000&}A{\\c&H8000&}B{\\c&HFF0000&}C{\\fs}{\\c}{\\fn}D"},
        {"<FONT COLOR=\"Red\">R</FONT> <font color=ff8800>e</font> <font color=#12345678>f</font>",
         "{\\c&HFF&}R{\\c} {\\c&H88FF&}e{\\c} {\\c&H563412&}f{\\c}"},
        {"<font color=\"#00ff00\" face='Comic Sans MS'>G</font>", "{\\c&HFF00&}{\\fnComic Sans MS}G{\\c}{\\fn}"},
        {"<font color=nocolor>n</font> <font color=#00f>b</font> </font>x", "n b x"},
        {"<x>y</x> a<br>b <i/>q <b c>d</b > <I>cap</I>", "y a\\Nb q {\\b1}d{\\b0} {\\i1}cap{\\i0}"},
        {"1 <2 and 3> 2 | <3 | p<q r | a<>b", "1  2 | <3 | p<q r | ab"},
        {"{\\an8}top <u>u</u> <s>s</s>", "{\\an8}top {\\u1}u{\\u0} {\\s1}s{\\s0}"},
        {"<i>one\ntwo</i> < 3", "{\\i1}one\\Ntwo{\\i0} < 3"},
    };
    QTemporaryDir dir;
    const QString srt = dir.path() + "/markup.srt";
    for (const auto& row : table) {
        // The cue's own newlines are turned into CRLF, so the last row's two lines arrive as two
        // SRT lines and are expected joined by \N.
        write(srt, QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\n") + QByteArray(row.cue).replace("\n", "\r\n") + "\r\n");
        const std::string doc = avs::buildSubtitleDocument(srt.toStdString(), -1);
        EXPECT_TRUE(has(doc, std::string(",Default,,0,0,0,,") + row.ass + "\n")) << row.cue << "\n" << doc;
    }
}

// The SSA's own events are kept as written, including Marked=0 and four-digit margins. The frame
// size comes from the style file. A style of the same name (Default) is replaced, while one the
// style file lacks (Sign) stays.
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
    // Both sizes are expected on adjacent lines, each ending in a plain newline.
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
    // The document is UTF-8, so the expected text is searched for as UTF-8 bytes.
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
    // This cue is a single byte and no style file is written, so the character set passed as the
    // argument alone decides how it is read.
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
    // ffmpeg must be on the path. This makes a 3 s film carrying the SRT as its own subtitle
    // stream, and a 1 s film with no subtitle stream at all.
    ToolResult r = runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "color=black:s=64x48:d=3",
                                                      "-i", srt, "-c:v", "mpeg4", "-c:s", "srt", mkv});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    r = runTool(QStringLiteral("ffmpeg"),
                {"-v", "error", "-y", "-f", "lavfi", "-i", "color=black:s=64x48:d=1", "-c:v", "mpeg4", bare});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    const std::string doc = avs::buildSubtitleDocument(mkv.toStdString(), -1);
    EXPECT_TRUE(has(doc, "[Events]")) << doc;
    // The comma inside "first, line" survives because the text is the last field of the event.
    EXPECT_TRUE(has(doc, ",0:00:00.50,0:00:01.50,Default,,0,0,0,,first, line\n")) << doc;
    EXPECT_TRUE(has(doc, ",0:00:02.00,0:00:02.75,Default,,0,0,0,,second\n")) << doc;
    // A Matroska file with no subtitle stream makes the build throw ScriptError rather than return
    // an empty document.
    EXPECT_THROW(avs::buildSubtitleDocument(bare.toStdString(), -1), avs::ScriptError);
}

struct OwnPicturesCase {
    const char* name;
    // "copy" keeps the DVD subtitle pictures from the index as they are, while "dvbsub" has ffmpeg
    // re-encode them as DVB subtitles.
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
    ASSERT_TRUE(testmedia::writeVobSub(base, 720, 576, testmedia::kRedThenGreenCues, 0, &error))
        << error.toStdString();
    // The film's picture is 320x240 while the subtitles were made for 720x576, so the painter has
    // to scale the subtitles.
    const ToolResult r =
        runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "color=black:s=320x240:d=3", "-i",
                                           base + ".idx", "-map", "0", "-map", "1", "-c:v", "mpeg4", "-c:s",
                                           GetParam().codec, film});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    avs::SubtitlePainter painter(film.toStdString(), -1);
    // Each call paints onto a fresh black 160x120 picture and samples its centre pixel, so no call
    // sees another call's paint.
    auto centreAt = [&](int64_t ms) {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::black);
        painter.paint(picture, ms);
        return picture.pixel(80, 60);
    };
    // 800 ms falls inside the red box (400 to 1200 ms), 1400 ms lies between the boxes, 2000 ms
    // falls inside the green one (1600 to 2400 ms), and 2700 ms is after both.
    const QRgb first = centreAt(800), between = centreAt(1400), next = centreAt(2000), after = centreAt(2700);
    EXPECT_GT(qRed(first), 200);
    EXPECT_LT(qGreen(first), 40);
    EXPECT_GT(qGreen(next), 200);
    EXPECT_LT(qRed(next), 40);
    // pixel() includes the alpha byte, so only the colour bits are compared with black.
    EXPECT_EQ(between & 0xFFFFFF, 0u);
    EXPECT_EQ(after & 0xFFFFFF, 0u);
}

INSTANTIATE_TEST_SUITE_P(Matroska, OwnPictureSubtitles,
                         ::testing::Values(OwnPicturesCase{"Dvd", "copy"}, OwnPicturesCase{"Dvb", "dvbsub"}),
                         [](const auto& info) { return std::string(info.param.name); });

// WebVTT and MicroDVD are read by the media library's own readers, their cues at their times
// (MicroDVD frames at the video's rate), their text through the text reader's one rule.
TEST(SubtitleDocument, WebVttAndMicroDvdBecomeEventsAtTheirTimes)
{
    QTemporaryDir dir;
    const QString vtt = dir.path() + "/cues.vtt", sub = dir.path() + "/cues.sub";
    write(vtt, "WEBVTT\n\n00:00:01.500 --> 00:00:02.500\nhello <b>vtt</b>\n\n00:03.000 --> 00:04.000\nПривет\n");
    // MicroDVD lines give start and end frames. At 25 fps, {25}{50} is 1.00 to 2.00 s; at 10 fps
    // it is 2.50 to 5.00 s and {75}{100} is 7.50 to 10.00 s. The "|" becomes \N.
    write(sub, "{25}{50}hello dvd\n{75}{100}second|line\n");
    const struct {
        QString path;
        double fps;
        std::vector<std::string> parts;
    } table[] = {
        {vtt, 0, {",0:00:01.50,0:00:02.50,", "hello {\\b1}vtt{\\b0}", ",0:00:03.00,0:00:04.00,", "Привет"}},
        {sub, 25, {",0:00:01.00,0:00:02.00,", "hello dvd", ",0:00:03.00,0:00:04.00,", "second\\Nline"}},
        {sub, 10, {",0:00:02.50,0:00:05.00,", ",0:00:07.50,0:00:10.00,"}},
    };
    for (const auto& row : table) {
        // The third argument is the video's rate used for MicroDVD frames.
        const std::string doc = avs::buildSubtitleDocument(row.path.toStdString(), -1, row.fps);
        for (const std::string& part : row.parts)
            EXPECT_TRUE(has(doc, part)) << part << "\n" << doc;
        // Every file that builds a document is also reported as having readable subtitles at the
        // same rate.
        EXPECT_TRUE(avs::hasReadableSubtitles(row.path.toStdString(), row.fps));
    }
    // Which kind of ".sub" a file is depends on whether an index file lies beside it, not only on
    // its contents.
    EXPECT_TRUE(avs::isMicroDvdFile(sub.toStdString()));
    // With an index beside it a ".sub" holds DVD subtitle pictures.
    write(dir.path() + "/cues.idx", "# VobSub index file, v7\n");
    EXPECT_FALSE(avs::isMicroDvdFile(sub.toStdString()));
}

// A file with nothing to draw: empty, or no subtitle file at all.
TEST(SubtitleDocument, FilesWithoutACueHaveNothingToDraw)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
    } table[] = {
        {"empty.srt", ""},
        {"words.srt", "just some words\nwithout any times\n"},
        {"empty.vtt", ""},
        {"header.vtt", "WEBVTT\n\n"},
        {"empty.ass", ""},
        {"words.sub", "no frames here\n"},
    };
    for (const auto& row : table) {
        const QString path = dir.path() + "/" + row.name;
        write(path, row.bytes);
        // Every file here exists, so a false answer means nothing could be read from it, not that
        // it was missing.
        EXPECT_FALSE(avs::hasReadableSubtitles(path.toStdString())) << row.name;
    }
    write(dir.path() + "/one.srt", "1\n00:00:01,000 --> 00:00:02,000\nx\n");
    EXPECT_TRUE(avs::hasReadableSubtitles((dir.path() + "/one.srt").toStdString()));
}

TEST(SubtitleDocument, OtherFormatsAreRefused)
{
    QTemporaryDir dir;
    write(dir.path() + "/4.txt", "{1}{25}text\n");
    // The same frame syntax a ".sub" holds is refused under a ".txt" name.
    EXPECT_THROW(avs::buildSubtitleDocument((dir.path() + "/4.txt").toStdString(), -1), avs::ScriptError);
}

}  // namespace
