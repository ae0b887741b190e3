/*
 * Checks how a profile line is read into TOutputProfileOptions and what is derived from it. A
 * table of lines is checked against the fields and defaults they parse to. The readers built on
 * the parsed record (extension, channels, total bit rate, size estimate) are checked, and shown
 * not to depend on a comma-decimal locale. ProfileLine is checked to reparse its record whenever
 * it is assigned text and to carry that record along when a task is copied. Lines are built from a
 * shared head and choice-list tail, so each case changes only the eight values between '@' and
 * '+'.
 */
#include "converter/queue/options/ProfileReaders.h"
#include "converter/queue/profiles/ProfileApply.h"
#include "converter/queue/profiles/ProfileLine.h"

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

using namespace converter;

namespace {

// The cells are category, key, title and file format, then the index and format name joined by '&'
// and closed by '@'; the eight values follow.
const QString kHead = QStringLiteral("Cat||key||Title||mp4||3&MP4@");
// The choice lists after '+'. Without the '+', the parser drops the eighth value, as the "no plus"
// case shows (128 falls back to 64).
const QString kLists = QStringLiteral("+640*480|Original&h264|mpeg4&25|Original&1000&44100&aac&2&128");

// One row of the table: the line and the fields expected from it. A field the line leaves empty or
// unreadable expects the defaults: 44100 Hz, 2 channels and 64 for the audio bit rate.
struct ParseCase {
    const char* name;
    QString line;
    QString fileFormats, formats, resolution, vEncoder, frameRate;
    int vBitRate;
    int sampleRate;
    QString aEncoder;
    int channels;
    double aBitRate;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, FieldsAndDefaults) {
    const ParseCase& c = GetParam();
    TOutputProfileOptions o;
    o.V_Encoder = QStringLiteral("left over");   // the parser starts from scratch
    ParseProfileString(c.line, o);
    EXPECT_EQ(o.FileFormats, c.fileFormats);
    EXPECT_EQ(o.Formats, c.formats);
    EXPECT_EQ(o.V_Resolution, c.resolution);
    EXPECT_EQ(o.V_Encoder, c.vEncoder);
    EXPECT_EQ(o.V_FrameRate, c.frameRate);
    EXPECT_EQ(o.V_BitRate, c.vBitRate);
    EXPECT_EQ(o.A_SampleRate, c.sampleRate);
    EXPECT_EQ(o.A_Encoder, c.aEncoder);
    EXPECT_EQ(o.A_Channel, c.channels);
    EXPECT_DOUBLE_EQ(o.A_BitRate, c.aBitRate);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTable,
    ::testing::Values(
        ParseCase{"full", kHead + "1280*720&h264&29.97&2500&48000&aac&1&96.5" + kLists, "mp4",
                  "MP4", "1280*720", "h264", "29.97", 2500, 48000, "aac", 1, 96.5},
        ParseCase{"original", kHead + "Original&mpeg4&Original&800&22050&mp3&0&64" + kLists,
                  "mp4", "MP4", "", "mpeg4", "", 800, 22050, "mp3", 0, 64},
        ParseCase{"audio only, empty video fields", kHead + "&&&&44100&libvorbis&2&160" + kLists,
                  "mp4", "MP4", "", "", "", 0, 44100, "libvorbis", 2, 160},
        ParseCase{"no plus: eighth field ignored", kHead + "640*480&h264&25&1000&32000&aac&2&128",
                  "mp4", "MP4", "640*480", "h264", "25", 1000, 32000, "aac", 2, 64},
        ParseCase{"short line", kHead + "640*480&h264", "mp4", "MP4", "640*480", "", "", 0, 44100,
                  "", 2, 64},
        ParseCase{"numbers that are not numbers", kHead + "a&b&c&fast&high&d&x&loud" + kLists,
                  "mp4", "MP4", "a", "b", "c", 0, 44100, "d", 2, 64},
        ParseCase{"comma decimal is not a number", kHead + "&&&0&44100&aac&2&96,5" + kLists,
                  "mp4", "MP4", "", "", "", 0, 44100, "aac", 2, 64},
        ParseCase{"no image index separator", QStringLiteral("Cat||key||Title||avi||MP4@1&2"),
                  "avi", "", "", "", "", 0, 44100, "", 2, 64},
        ParseCase{"no format separator", QStringLiteral("Cat||key||Title||avi||1&AVI"), "avi", "",
                  "", "", "", 0, 44100, "", 2, 64},
        ParseCase{"too few cells", QStringLiteral("Cat||key"), "", "", "", "", "", 0, 44100, "", 2,
                  64},
        ParseCase{"empty", QString(), "", "", "", "", "", 0, 44100, "", 2, 64}),
    [](const ::testing::TestParamInfo<ParseCase>& info) {
        // gtest accepts only letters, digits and underscores in a case name, so every other
        // character becomes '_'; "short line" is named short_line.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(ProfileReaders, ExtensionChannelsAndBitRate) {
    const auto line = ParseProfileString(kHead + "640*480&h264&25&1000&44100&aac&1&128.4" + kLists);
    EXPECT_EQ(GetProfileExt(line), ".mp4");
    EXPECT_EQ(GetProfileExt(ParseProfileString(QStringLiteral("a||b||c||ipod||1&M4A@"))), ".m4a");
    EXPECT_EQ(GetFileOutPutChannels(line), 1);
    // The video and audio rates add up in kbit/s and are scaled to bit/s: (1000 + 128.4) * 1000 =
    // 1128400.
    EXPECT_EQ(GetVedioBitRate(line), 1128400);
    // Parts at 0 or below count nothing.
    EXPECT_EQ(GetVedioBitRate(ParseProfileString(kHead + "&&&-5&44100&aac&2&0" + kLists)), 0);
    // The size estimate for 10e6 at that total. The comma-locale test expects 1.34MB for a total
    // of 1096500, so the figure follows the total.
    EXPECT_EQ(EstimatedOutputSize(line, 10e6), "1.38MB");
}

// A user locale with a decimal comma changes neither what the profile line reads nor the
// numbers written from it.
TEST(ProfileReaders, CommaLocaleChangesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // localedef writes a German locale into the temporary folder, and LOCPATH points the C library
    // at it, so no installed locale is needed. If either step fails, setlocale returns null and
    // the test is skipped.
    const QString localeName = QStringLiteral("de_DE.UTF-8");
    QProcess::execute(QStringLiteral("localedef"),
                      {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                       QStringLiteral("UTF-8"), dir.filePath(localeName)});
    setenv("LOCPATH", QDir::toNativeSeparators(dir.path()).toLocal8Bit().constData(), 1);
    const char* applied = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!applied) GTEST_SKIP() << "no comma locale can be made here";
    // Proves the C library really formats numbers with a comma before anything is parsed.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // The Qt default locale is kept so it can be restored along with the C locale.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    const QString line = kHead + "640*480&h264&29.97&1000&44100&aac&2&96.5" + kLists;
    const TOutputProfileOptions o = ParseProfileString(line);
    const int total = GetVedioBitRate(o);
    const QString size = EstimatedOutputSize(o, 10e6);
    // Also read under the comma locale: "96,5" must still count as no number and fall back to 64.
    const double comma = ParseProfileString(kHead + "&&&0&44100&aac&2&96,5" + kLists).A_BitRate;

    // Both locales and LOCPATH are restored before the checks, so a failing check does not leave
    // the rest of the run in the comma locale.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(before);
    unsetenv("LOCPATH");

    EXPECT_DOUBLE_EQ(o.A_BitRate, 96.5);
    EXPECT_EQ(o.V_FrameRate, "29.97");
    // 1000 + 96.5 kbit/s, read with the dot despite the locale.
    EXPECT_EQ(total, 1096500);
    EXPECT_EQ(size, "1.34MB");
    EXPECT_DOUBLE_EQ(comma, 64);
}

// A task's line is parsed when it is set: the frame size is read into numbers once, the
// record follows every new line and travels with its text when copied.
TEST(ProfileLine, ParsedWhenSetAndCopiedWithItsText) {
    struct Case {
        const char* resolution;
        int width, height;      // the record's numbers
        int readerWidth;        // GetVedioWidth: 640 when the profile keeps the input's size
    };
    // Spaces around the numbers are trimmed, a lone number gives only the width, a third part is
    // ignored, and text that is no number gives 0. For "Original" and an empty size, the reader
    // falls back to a width of 640 while the height stays 0.
    const Case cases[] = {
        {"640*480", 640, 480, 640},  {" 352 * 288 ", 352, 288, 352}, {"720", 720, 0, 720},
        {"Original", 0, 0, 640},     {"", 0, 0, 640},                {"abc*x", 0, 0, 0},
        {"1280*720*3", 1280, 0, 1280},
    };
    for (const Case& c : cases) {
        const QString text = kHead + QString::fromUtf8(c.resolution) + "&h264&25&1000&44100&aac&2&128" + kLists;
        ProfileLine line;
        // Assigning the text is what parses it; the record is checked right after, with no
        // separate parse call.
        line = text;
        EXPECT_EQ(line.text(), text);
        EXPECT_EQ(line.options().V_Width, c.width) << c.resolution;
        EXPECT_EQ(line.options().V_Height, c.height) << c.resolution;
        EXPECT_EQ(GetVedioWidth(line.options()), c.readerWidth) << c.resolution;
        EXPECT_EQ(GetVedioHeight(line.options()), c.height) << c.resolution;
    }

    TOutFileSet a, b;
    EXPECT_TRUE(a.ProfileStr.isEmpty());
    // An empty line reads as the defaults.
    EXPECT_EQ(a.ProfileStr.options().A_SampleRate, 44100);
    EXPECT_DOUBLE_EQ(a.ProfileStr.options().A_BitRate, 64);
    a.ProfileStr = kHead + "320*240&h264&25&1000&44100&aac&2&128" + kLists;
    // The trailing '+' lets the eighth value, 96, be read. This line sets no frame size, so the
    // width from the earlier 320*240 line must not survive.
    a.ProfileStr = QStringLiteral("Cat||key||Title||mp3||3&MP3@&&&0&44100&mp3&1&96+");
    EXPECT_EQ(a.ProfileStr.options().V_Width, 0) << "the record follows the new line";
    EXPECT_EQ(GetProfileExt(a.ProfileStr.options()), ".mp3");
    // The copy brings the parsed record as well as the text: channels 1 and bit rate 96 come out
    // of b without b ever being assigned a line.
    b.SetOutFileSet(a);
    EXPECT_EQ(b.ProfileStr, a.ProfileStr);
    EXPECT_EQ(b.ProfileStr.options().A_Channel, 1);
    EXPECT_DOUBLE_EQ(b.ProfileStr.options().A_BitRate, 96);
}

}  // namespace
