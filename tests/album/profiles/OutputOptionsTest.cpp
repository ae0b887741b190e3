/*
 * Tests the parsing of output-profile lines into fields and the building of encoder option text
 * from them. Each line is a caption, "||", then &-joined fields: format, then extension@frame
 * size, video codec, frame rate and audio codec. SetOutputOptions splits a line into OutputFields
 * and leaves the record's Options empty. AppendOutputOptionText then appends the option text for
 * given picture sizes and lengths and reports whether 4:3 pictures must be stretched. The
 * remaining tests check the helpers for file extension, disc display aspect, aspect text and fixed
 * frame sizes.
 */
#include "album/profiles/OutputOptions.h"

#include "tests/support/CommaLocale.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace album;

namespace {

// Every line under test ends with this same tail of "|"-separated alternatives, so each case
// differs only in its head.
const char kChoices[] = "+720*576|640*480&xvid|h264&25|29.97&mp3|aac";

// The head is read as UTF-8 and the fixed ASCII tail as Latin-1, so captions with non-ASCII text
// still join correctly.
QString line(const char* head)
{
    return QString::fromUtf8(head) + QString::fromLatin1(kChoices);
}

}  // namespace

// Each case runs one line through SetOutputOptions and AppendOutputOptionText, then checks the
// exact option text, the extension and the stretch flag.
TEST(AlbumOutputOptions, LinesToOptionRecords)
{
    struct Case {
        const char* line;
        OptionTextInputs in;
        const char* options;
        const char* ext;
        bool stretch;
    };
    // The 720×576 frame gives the "5:4" seen in most cases. The CPU count of 4 shows up as
    // "-threads 4", but only for the libx264 and libvpx lines.
    OptionTextInputs wide;
    wide.frameWidth = 720;
    wide.frameHeight = 576;
    wide.CPUCount = 4;
    OptionTextInputs portrait = wide;
    // A fitMode of 1 on a 600×800 image gives "-aspect 3:4", and a fitMode of 2 on the same image
    // gives "4:3".
    portrait.fitMode = 1;
    portrait.ImageWidth = 600;
    portrait.ImageHeight = 800;
    OptionTextInputs turned = portrait;
    turned.fitMode = 2;
    // A 1024×768 original is 4:3. Under the NTSC target it yields a stretch, while under PAL it
    // yields the frame's 5:4 without one. The set timeLength adds a "-t" option, which the cases
    // with a zero length lack.
    OptionTextInputs dvd = wide;
    dvd.OrgImageWidth = 1024;
    dvd.OrgImageHeight = 768;
    dvd.timeLength = 65500000;
    OptionTextInputs disc = dvd;
    disc.displayAspect = "4:3";
    OptionTextInputs vcd = wide;
    vcd.displayAspect = "4:3";
    // All sizes are left at their defaults, so the expected text carries no "-aspect" at all.
    OptionTextInputs noSize;
    const Case cases[] = {
        // A disc gets its players' display aspect; its frames are drawn at it, so no stretch.
        {"DVD NTSC||ndvd&mpg@720*480&mpeg2video&29.97&ac3", disc,
         " -target ntsc-dvd -r 30000/1001 -q:v 0 -c:v mpeg2video -vf \"scale=720:480\" -c:a ac3 -b:a 128k -ac 2 "
         "-ar 48000 -t 00:01:06.500 -aspect 4:3",
         ".mpg", false},
        {"DVD PAL||pdvd&mpg@720*576&mpeg2video&25&ac3", disc,
         " -target pal-dvd -r 25 -q:v 0 -c:v mpeg2video -vf \"scale=720:576\" -c:a ac3 -b:a 128k -ac 2 -ar 48000 "
         "-t 00:01:06.500 -aspect 4:3",
         ".mpg", false},
        // Without one the frame's own ratio, and the NTSC stretch of 4:3 pictures.
        {"DVD NTSC||ndvd&mpg@720*480&mpeg2video&29.97&ac3", dvd,
         " -target ntsc-dvd -r 30000/1001 -q:v 0 -c:v mpeg2video -vf \"scale=720:480\" -c:a ac3 -b:a 128k -ac 2 "
         "-ar 48000 -t 00:01:06.500 -aspect 4:3",
         ".mpg", true},
        {"DVD PAL||pdvd&mpg@720*576&mpeg2video&25&ac3", dvd,
         " -target pal-dvd -r 25 -q:v 0 -c:v mpeg2video -vf \"scale=720:576\" -c:a ac3 -b:a 128k -ac 2 -ar 48000 "
         "-t 00:01:06.500 -aspect 5:4",
         ".mpg", false},
        // A disc keeps the sound its players take: 48 kHz on DVD, 224 kbit/s on VCD.
        {"VCD PAL||pvcd&mpg@352*288&mpeg1video&25&mp2", vcd,
         " -target pal-vcd -r 25 -q:v 0 -c:v mpeg1video -vf \"scale=352:288\" -c:a mp2 -b:a 224k -ac 2 -ar 44100 "
         "-aspect 4:3",
         ".mpg", false},
        {"SVCD||svcd&mpg@480*576&mpeg2video&25&mp2", wide,
         " -q:v 0 -c:v mpeg2video -r 25/1 -vf \"scale=480:576\" -c:a mp2 -b:a 128k -ac 2 -ar 44100 -aspect 5:4",
         ".mpg", false},
        // A name that merely contains a disc target's letters is a container, not a target.
        {"Odd||d.nv&mkv@720*576&h264&25&aac", wide,
         " -q:v 0 -f d.nv -c:v libx264 -r 25/1 -vf \"scale=720:576\" -c:a aac -astrict experimental -b:a 128k -ac 2 "
         "-ar 44100 -aspect 5:4 -threads 4",
         ".mkv", false},
        {"Mobile||3gp&3gp@176*144&h263&29.97&amr_nb", wide,
         " -q:v 0 -f 3gp -c:v h263 -r 30000/1001 -vf \"scale=176:144\" -c:a libopencore_amrnb -b:a 12.2k -ac 1 "
         "-ar 8000 -aspect 5:4",
         ".3gp", false},
        {"iPod||ipod&mp4@320*240&H264&23.976&AAC", wide,
         " -q:v 0 -vprofile baseline -c:v libx264 -r 24000/1001 -vf \"scale=320:240\" -c:a aac -astrict experimental "
         "-b:a 128k -ac 2 -ar 44100 -aspect 5:4 -threads 4",
         ".mp4", false},
        {"WebM||webm&webm@1280*720&libvpx&25&libvorbis", wide,
         " -q:v 0 -f webm -c:v libvpx -r 25/1 -vf \"scale=1280:720\" -c:a libvorbis -b:a 128k -ac 2 -ar 44100 "
         "-aspect 5:4 -threads 4",
         ".webm", false},
        // Portrait pictures: the aspect goes without blanks.
        {"AVI||&avi@&XviD&25&mp3", portrait,
         " -q:v 0 -c:v libxvid -r 25/1 -c:a libmp3lame -b:a 128k -ac 2 -ar 44100 -aspect 3:4", ".avi", false},
        {"AVI||&avi@&xvid&25&mp3", turned,
         " -q:v 0 -c:v libxvid -r 25/1 -c:a libmp3lame -b:a 128k -ac 2 -ar 44100 -aspect 4:3", ".avi", false},
        // No size known: no aspect option rather than a division by zero.
        {"AVI||&avi@&mpeg4&25&mp3", noSize, " -q:v 0 -c:v mpeg4 -r 25/1 -c:a libmp3lame -b:a 128k -ac 2 -ar 44100",
         ".avi", false},
    };
    for (const Case& c : cases) {
        OutputOptionsRecord p;
        OutputFields f = SetOutputOptions(p, line(c.line));
        // Disc format names become "-target" options (SVCD gets neither a target nor "-f"), so
        // none of them may stay behind as the forced format.
        EXPECT_TRUE(f.LForceFormat != "ndvd" && f.LForceFormat != "pdvd" && f.LForceFormat != "svcd") << c.line;
        EXPECT_EQ(f.LFileExt, QString::fromLatin1(c.ext)) << c.line;
        const OptionTextResult r = AppendOutputOptionText(p, f, c.in);
        EXPECT_EQ(p.Options.toStdString(), std::string(c.options)) << c.line;
        EXPECT_EQ(r.StretchForAspect, c.stretch) << c.line;
        // The extension is also read straight from the line, with no parse, and must match the
        // parsed one.
        EXPECT_EQ(GetOutputFileExt(line(c.line)), QString::fromLatin1(c.ext)) << c.line;
    }
}

TEST(AlbumOutputOptions, DiscsTakeTheirPlayersDisplayAspect)
{
    struct Case {
        const char* line;
        const char* aspect;
    };
    // Only disc targets have a display aspect. A "16:9" in a DVD caption selects it, while the
    // same text on an MPEG-2 line gives an empty aspect.
    const Case cases[] = {
        {"DVD PAL||pdvd&mpg@720*576&mpeg2video&25&ac3", "4:3"},
        {"DVD NTSC||ndvd&mpg@720*480&mpeg2video&29.97&ac3", "4:3"},
        {"DVD PAL 16:9||pdvd&mpg@720*576&mpeg2video&25&ac3", "16:9"},
        {"VCD||nvcd&mpg@352*240&mpeg1video&29.97&mp2", "4:3"},
        {"MPEG-2 16:9||mpeg&mpg@720*576&mpeg2video&25&mp2", ""},
        {"MP4||mp4&mp4@1280*720&h264&25&aac", ""},
    };
    for (const Case& c : cases) {
        OutputOptionsRecord p;
        SetOutputOptions(p, line(c.line));
        EXPECT_EQ(DiscDisplayAspect(p, line(c.line)), QString::fromLatin1(c.aspect)) << c.line;
    }
}

TEST(AlbumOutputOptions, FieldsOfALine)
{
    OutputOptionsRecord p;
    // The codec and rate fields are normalised while parsing: XVID becomes libxvid, 29.97 becomes
    // 30000/1001 and MP3 becomes libmp3lame. A line with no audio bitrate gets 128.
    const OutputFields f = SetOutputOptions(p, line("Name & more||&avi@720*576&XVID&29.97&MP3"));
    EXPECT_TRUE(p.Options.isEmpty());
    EXPECT_EQ(f.LFrameSize, "720*576");
    EXPECT_EQ(f.LVideoCodec, "libxvid");
    EXPECT_EQ(f.LFrameRate, "30000/1001");
    EXPECT_EQ(f.LAudioCodec, "libmp3lame");
    EXPECT_EQ(f.LAudioBitrate, "128");
    // A caption with "&" in it does not shift the extension.
    EXPECT_EQ(GetOutputFileExt(line("Name & more||&avi@720*576&XVID&29.97&MP3")), ".avi");
}

TEST(AlbumOutputOptions, AspectRatioTexts)
{
    // Ratios below 1 come out with blanks around the colon, whole numbers come out alone, and near
    // ratios snap to a short form: 1.7 gives 17:10, while 55/31 ≈ 1.774 gives 16:9.
    const std::pair<double, const char*> cases[] = {
        {16.0 / 9, "16:9"}, {4.0 / 3, "4:3"}, {1.5, "3:2"},   {0.75, "3 : 4"}, {2.0, "2"},
        {1.7, "17:10"},     {55.0 / 31, "16:9"}, {-1.5, "-3:2"}, {0.5, "1 : 2"},
    };
    for (const auto& [x, text] : cases)
        EXPECT_EQ(AspectRatioText(x), QString::fromLatin1(text)) << x;
    // Infinite and NaN ratios give an empty text rather than a malformed one.
    EXPECT_EQ(AspectRatioText(std::numeric_limits<double>::infinity()), "");
    EXPECT_EQ(AspectRatioText(std::nan("")), "");
}

TEST(AlbumOutputOptions, NumbersInTheCLocaleWhateverTheUserLocale)
{
    const CommaLocale comma;
    // The assert returns before the default locale is changed, so a failure here leaves nothing to
    // restore.
    ASSERT_TRUE(comma.available()) << comma.why();
    const QLocale before;
    // German formats decimals with a comma. Option text built under it must still use points, like
    // the "12.2k" audio bitrate checked below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    OutputOptionsRecord p;
    OutputFields f = SetOutputOptions(p, line("Mobile||&3gp@176*144&h263&29.97&aac"));
    OptionTextInputs in;
    in.frameWidth = 4;
    in.frameHeight = 3;
    in.timeLength = 1500;
    AppendOutputOptionText(p, f, in);
    EXPECT_TRUE(p.Options.contains("-b:a 12.2k"));
    EXPECT_TRUE(p.Options.contains("-t 00:00:01.001"));
    EXPECT_FALSE(p.Options.contains(','));
    // The earlier default is put back so that later tests see the locale they started with. The
    // EXPECTs above do not return, so this line always runs.
    QLocale::setDefault(before);
}

TEST(AlbumOutputOptions, FixedFrameSizes)
{
    // The VCD, DVD, and 3gp with h263 lines count as fixed, while 3gp with mpeg4 does not. This
    // shows that the codec as well as the container decides.
    const struct {
        const char* line;
        bool fixed;
    } cases[] = {
        {"VCD||pvcd&mpg@352*288&mpeg1video&25&mp2", true},
        {"DVD||ndvd&mpg@720*480&mpeg2video&29.97&ac3", true},
        {"3GP||3gp&3gp@176*144&h263&15&aac", true},
        {"3GP||3gp&3gp@176*144&mpeg4&15&aac", false},
        {"SVCD||svcd&mpg@480*576&mpeg2video&25&mp2", false},
        {"MP4||mp4&mp4@1280*720&h264&25&aac", false},
    };
    for (const auto& c : cases) {
        OutputOptionsRecord p;
        const OutputFields f = SetOutputOptions(p, line(c.line));
        EXPECT_EQ(FrameSizeIsFixed(p, f), c.fixed) << c.line;
    }
}
