/*
 * Checks the option-string parsing alone, with no files and no encoder runs. The tests cover
 * splitting a string into arguments; output options with targets, stream-specific forms, old
 * aliases, filters, maps, metadata and error messages; encoder name renames; and input options for
 * a frame input.
 */
#include "platform/media/EncoderOptions.h"
#include "platform/media/OptionString.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

using namespace media;

TEST(OptionString, SplitsOnBlanksAndKeepsQuotedArgumentsWhole)
{
    // Leading, trailing and repeated blanks produce no empty arguments. Quotes are removed, and
    // the commas inside them are kept.
    auto a = splitOptionString(R"( -b:v 800k  -vf "crop=10:10:0:0,pad=20:20:5:5:black" -async 1 )");
    std::vector<std::string> want = {"-b:v", "800k", "-vf", "crop=10:10:0:0,pad=20:20:5:5:black", "-async", "1"};
    EXPECT_EQ(a, want);
    // Quotes inside an argument are dropped and its parts joined; a bare pair of quotes still
    // gives one empty argument.
    EXPECT_EQ(splitOptionString(R"(-metadata title="a b" "")"),
              (std::vector<std::string>{"-metadata", "title=a b", ""}));
}

TEST(OutputOptions, TargetExpandsAndLaterOptionsOverride)
{
    ParsedOutputOptions o;
    std::string err;
    // The target is expanded first. -s overrides its size, and -maxrate:v is added as a codec
    // option rather than a field.
    ASSERT_TRUE(parseOutputOptions("-target ntsc-dvd -maxrate:v 5000k -s 352x240", {}, o, err)) << err;
    EXPECT_EQ(o.format, "dvd");
    EXPECT_EQ(o.videoCodec, "mpeg2video");
    EXPECT_EQ(o.audioCodec, "ac3");
    EXPECT_EQ(o.width, 352);  // given after the target
    EXPECT_EQ(o.frameRate.num, 30000);
    EXPECT_EQ(o.frameRate.den, 1001);
    std::string maxrate;
    for (const auto& v : o.avOptions)
        if (v.name == "maxrate")
            maxrate = v.value;
    EXPECT_EQ(maxrate, "5000k");

    ParsedOutputOptions guessed;  // no norm: a 30000/1001 input means NTSC
    // No NTSC or PAL is named, so the hinted input rate of 30000/1001 picks the NTSC height.
    ASSERT_TRUE(parseOutputOptions("-target vcd", InputHint{{30000, 1001}}, guessed, err)) << err;
    EXPECT_EQ(guessed.height, 240);
}

TEST(OutputOptions, StreamFormsAliasesAndFilters)
{
    ParsedOutputOptions o;
    std::string err;
    // Mixes old spellings (-vcodec, -acodec, -ab, -vstrict, -astrict) with stream-specific ones.
    // The aspect is written as three separate arguments, "3", ":" and "4".
    ASSERT_TRUE(parseOutputOptions("-vcodec mpeg4 -tag:v DIVX -vstrict unofficial -acodec libfaac -astrict experimental "
                                   "-ab 128k -filter:v yadif -vf \"crop=8:8:0:0\" -vol 512 -map 0:a:1 -aspect 3 : 4 "
                                   "-t 00:00:01.500 -pix_fmt rgb32 -threads 2 -sn -metadata title=Other -metadata "
                                   "comment= -metadata:s:a:0 language=fre -map_metadata 1 -map_chapters -1",
                                   {}, o, err))
        << err;
    EXPECT_EQ(o.videoCodec, "mpeg4");
    EXPECT_EQ(o.videoTag, MKTAG('D', 'I', 'V', 'X'));
    EXPECT_EQ(o.audioCodec, "aac");  // the old AAC encoder's successor
    // -filter:v and -vf are joined with a comma in the order given.
    EXPECT_EQ(o.videoFilterChain(), "yadif,crop=8:8:0:0");
    EXPECT_EQ(o.volume, 512);
    ASSERT_EQ(o.maps.size(), 1u);
    EXPECT_EQ(o.maps[0].type, 'a');
    EXPECT_EQ(o.maps[0].index, 1);
    // Compared cross-multiplied, so any equal fraction such as 3/4 or 6/8 passes.
    EXPECT_EQ(o.aspect.num * 4, o.aspect.den * 3);
    // 00:00:01.500 is 1.5 s, or 1500000 microseconds.
    EXPECT_EQ(o.durationUs, 1500000);
    EXPECT_EQ(o.threads, 2);
    EXPECT_TRUE(o.noSubtitles);
    // The file's tags and where its tags and chapters come from; a stream's tags are its own.
    const std::vector<std::pair<std::string, std::string>> tags = {{"title", "Other"}, {"comment", ""}};
    EXPECT_EQ(o.metadata, tags);
    EXPECT_EQ(o.metadataFrom, 1);
    EXPECT_EQ(o.chaptersFrom, -1);
    ParsedOutputOptions old;
    ASSERT_TRUE(parseOutputOptions("-b 900k -deinterlace -vf scale=8:8", {}, old, err)) << err;
    // -deinterlace becomes a yadif filter placed ahead of the given -vf.
    EXPECT_EQ(old.videoFilterChain(), "yadif,scale=8:8");
    ASSERT_EQ(old.avOptions.size(), 1u);
    EXPECT_EQ(old.avOptions[0].streamType, 'v');  // a bare -b is the video bit rate
    int strictV = 0, strictA = 0;
    // -vstrict and -astrict must each give exactly one strict option for their own stream type.
    for (const auto& v : o.avOptions) {
        strictV += v.name == "strict" && v.streamType == 'v';
        strictA += v.name == "strict" && v.streamType == 'a';
    }
    EXPECT_EQ(strictV, 1);
    EXPECT_EQ(strictA, 1);
}

TEST(OutputOptions, ErrorsNameTheOffendingOption)
{
    struct Case {
        const char* options;
        const char* message;
    } cases[] = {
        {"-frobnicate 3", "Unrecognized option 'frobnicate'"},
        {"-c:v nosuchcodec", "Unknown encoder 'nosuchcodec'"},
        {"-c:a libopencore_amrnb", "Unknown encoder 'libopencore_amrnb'"},
        {"-s", "Missing argument"},
        {"-r abc", "Invalid frame rate"},
        {"-target pal-laserdisc", "Unknown target"},
        {"stray", "Unexpected argument"},
        {"-c:v aac", "not a video encoder"},
        {"-f nosuchmuxer", "not a suitable output format"},
        {"-metadata title", "Invalid metadata"},
    };
    for (const auto& c : cases) {
        ParsedOutputOptions o;
        std::string err;
        EXPECT_FALSE(parseOutputOptions(c.options, {}, o, err)) << c.options;
        // Only a substring of the error is checked, so the wording around it may change.
        EXPECT_NE(err.find(c.message), std::string::npos) << c.options << " -> " << err;
    }
}

TEST(EncoderNames, OldNamesMapToEncodersThisBuildHas)
{
    // An empty result means there is no mapping; every non-empty result must be an encoder this
    // libavcodec build can find.
    for (const auto& r : encoderRenames()) {
        std::string resolved = resolveEncoderName(r.from);
        if (!resolved.empty())
            EXPECT_NE(avcodec_find_encoder_by_name(resolved.c_str()), nullptr) << r.from;
    }
    EXPECT_EQ(resolveEncoderName("libfaac"), "aac");
    EXPECT_EQ(resolveEncoderName("libvo_aacenc"), "aac");
    // The lookup accepts an upper-case old name.
    EXPECT_EQ(resolveEncoderName("MSMPEG4V3"), "msmpeg4");
    EXPECT_EQ(resolveEncoderName("h264"), "libx264");
    EXPECT_EQ(resolveEncoderName("nosuch"), "");
}

TEST(InputOptions, FrameInputDescription)
{
    ParsedInputOptions o;
    std::string err;
    // "320*240" is accepted as a size with '*' between width and height.
    ASSERT_TRUE(parseInputOptions("-f frameinput -re -input_type canvas -pix_fmt bgra -r 30000/1001 -s 320*240", o, err))
        << err;
    EXPECT_EQ(o.format, "frameinput");
    EXPECT_TRUE(o.realTime);
    EXPECT_EQ(o.pixelFormat, AV_PIX_FMT_BGRA);
    EXPECT_EQ(o.frameRate.num, 30000);
    ParsedInputOptions bad;
    // An unknown decoder and a malformed time both make parsing fail.
    EXPECT_FALSE(parseInputOptions("-c:a nosuchdecoder", bad, err));
    EXPECT_FALSE(parseInputOptions("-ss 1:xx", bad, err));
}
