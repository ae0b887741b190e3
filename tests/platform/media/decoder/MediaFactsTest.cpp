/*
 * Tests media::MediaFacts, which opens a media file and answers field queries by stream kind,
 * stream number and field name. Answers come as strings, or as optional integers and doubles
 * parsed from those strings. Clips come from testmedia::file, and the expected values follow from
 * how those clips are made: 160x120 video, 44.1 kHz stereo audio, one second long. Absent fields
 * and streams give empty answers, decimals are parsed the same way whatever the user's locale, a
 * second open replaces the first file, and failed opens leave an empty object.
 */
#include "platform/media/input/MediaFacts.h"

#include "QtPrinters.h"
#include "TestMedia.h"

#include <QLocale>

#include <gtest/gtest.h>

using media::MediaFacts;
using Stream = media::MediaFacts::Stream;

namespace {

TEST(MediaFacts, ReadsVideoAndAudioFacts)
{
    // The option is set through the class, not an instance, before the file is opened.
    MediaFacts::option("Complete", "1");
    MediaFacts mi;
    ASSERT_TRUE(mi.open(testmedia::file("h264_aac.mp4")));
    EXPECT_EQ(mi.get(Stream::General, 0, "Format"), "MPEG-4");
    EXPECT_EQ(mi.count(Stream::Video), 1);
    EXPECT_EQ(mi.count(Stream::Audio), 1);
    EXPECT_EQ(mi.getInt64(Stream::General, 0, "VideoCount"), 1);
    EXPECT_EQ(mi.getInt64(Stream::Video, 0, "Width"), 160);
    EXPECT_EQ(mi.getInt64(Stream::Video, 0, "Height"), 120);
    EXPECT_EQ(mi.get(Stream::Video, 0, "Format"), "AVC");
    EXPECT_EQ(mi.get(Stream::Video, 0, "DisplayAspectRatio/String"), "4:3");
    EXPECT_EQ(mi.get(Stream::Audio, 0, "Format"), "AAC");
    EXPECT_EQ(mi.getInt64(Stream::Audio, 0, "SamplingRate"), 44100);
    EXPECT_EQ(mi.getInt64(Stream::Audio, 0, "Channels"), 2);
    const auto ms = mi.getInt64(Stream::General, 0, "Duration");
    ASSERT_TRUE(ms.has_value());
    // Duration is read in milliseconds; the clip lasts one second, so the value is about 1000.
    EXPECT_NEAR(double(*ms), 1000.0, 100.0);
    EXPECT_TRUE(mi.get(Stream::General, 0, "PlayTime/String3").startsWith("00:00:01."));
    // Fields that are not there, and stream numbers beyond the last, are empty.
    EXPECT_EQ(mi.get(Stream::Video, 0, "Width_Original"), "");
    // There is only one audio stream, so stream number 1 gives an empty string.
    EXPECT_EQ(mi.get(Stream::Audio, 1, "Format"), "");
    // An absent field gives no value, not zero.
    EXPECT_FALSE(mi.getInt64(Stream::Video, 0, "Width_Original").has_value());
}

TEST(MediaFacts, DecimalsReadInTheCLocaleWhateverTheUserLocale)
{
    const QLocale before;
    // A German default locale uses a comma for decimals; it is restored before any assertion, so a
    // failure cannot leave it changed for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MediaFacts mi;
    ASSERT_TRUE(mi.open(testmedia::file("h264_vorbis.mkv")));
    const auto rate = mi.getDouble(Stream::Video, 0, "FrameRate");
    const auto dar = mi.getDouble(Stream::Video, 0, "DisplayAspectRatio");
    QLocale::setDefault(before);
    ASSERT_TRUE(rate.has_value());
    // The clip is generated at 25 frames per second.
    EXPECT_DOUBLE_EQ(*rate, 25.0);
    ASSERT_TRUE(dar.has_value());
    EXPECT_NEAR(*dar, 4.0 / 3.0, 0.001);
}

TEST(MediaFacts, AudioFileAndPicture)
{
    MediaFacts mi;
    ASSERT_TRUE(mi.open(testmedia::file("stereo.mp3")));
    EXPECT_EQ(mi.count(Stream::Video), 0);
    EXPECT_EQ(mi.get(Stream::Audio, 0, "Format_Profile"), "Layer 3");
    EXPECT_NEAR(double(mi.getInt64(Stream::General, 0, "Duration").value_or(0)), 1000.0, 100.0);

    // The png has no audio and reports its size as an Image stream; it has no duration at all.
    ASSERT_TRUE(mi.open(testmedia::file("still.png")));  // opening again replaces the file
    EXPECT_EQ(mi.count(Stream::Audio), 0);
    EXPECT_EQ(mi.getInt64(Stream::Image, 0, "Width"), 160);
    EXPECT_EQ(mi.get(Stream::General, 0, "Duration"), "");
}

TEST(MediaFacts, MissingFileGivesNothing)
{
    MediaFacts mi;
    // Both a path that does not exist and a folder fail to open; afterwards every query is empty.
    EXPECT_FALSE(mi.open(testmedia::dir() + "/not-there.mp4"));
    EXPECT_FALSE(mi.open(testmedia::dir()));
    EXPECT_FALSE(mi.isOpen());
    EXPECT_EQ(mi.get(Stream::General, 0, "Duration"), "");
    EXPECT_EQ(mi.count(Stream::Audio), 0);
    mi.close();  // closing twice is harmless
}

TEST(MediaFacts, NumberParsing)
{
    // parseInt64 trims surrounding spaces but rejects fractions and empty text.
    EXPECT_EQ(MediaFacts::parseInt64(" 1044 "), 1044);
    EXPECT_FALSE(MediaFacts::parseInt64("1044.5").has_value());
    EXPECT_FALSE(MediaFacts::parseInt64("").has_value());
    // parseDouble accepts only a dot as the decimal sign and rejects text that is not a number.
    EXPECT_EQ(MediaFacts::parseDouble("29.970"), 29.97);
    EXPECT_FALSE(MediaFacts::parseDouble("29,970").has_value());
    EXPECT_FALSE(MediaFacts::parseDouble("n/a").has_value());
}

}  // namespace
