/*
 * Checks how profile lines are matched against the installed FFmpeg: which encoders, muxers,
 * filters, demuxers and decoders a profile or the script reader needs and lacks, and how that is
 * worded. It also checks how the catalog shows a missing component as a tool tip and which frame
 * sizes each video encoder takes. The results depend on the FFmpeg present when the tests run.
 */
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/profiles/ProfileComponents.h"
#include "platform/media/conversion/ComponentCheck.h"

#include <gtest/gtest.h>

using namespace converter;

TEST(ProfileComponents, AProfileNamingAnEncoderThisFFmpegLacksIsUnavailable)
{
    // AMR-NB has no encoder in Debian's FFmpeg; MP4 with MPEG-4 and AAC has everything.
    const QString amr = QStringLiteral("手机||3GP AMR||手机 3GP (H.263/AMR)||3gp||20&3GP@176*144&h263&15&256&8000&amr_nb&1&12+176*144&h263&15&256&8000&amr_nb&1&12");
    const QString mp4 = QStringLiteral("视频||MP4||MP4||mp4||6&MP4@640*480&mpeg4&25&1200&44100&aac&2&128+&&&&&&&");
    EXPECT_EQ(ProfileMissingComponents(amr), QStringLiteral("encoder libopencore_amrnb"));
    EXPECT_EQ(ProfileMissingComponents(mp4), QString());
    // The hint and the run's messages name the kind in words, the component as the detail.
    EXPECT_EQ(ProfileMissingText(amr), QStringLiteral("an encoder (libopencore_amrnb)"));
    EXPECT_EQ(ProfileMissingText(mp4), QString());
    const auto unavailable = UnavailableProfiles({mp4, amr});
    ASSERT_EQ(unavailable.size(), 1u);
    EXPECT_EQ(unavailable[0].title, QStringLiteral("手机 3GP (H.263/AMR)"));
    EXPECT_EQ(unavailable[0].missing, QStringLiteral("encoder libopencore_amrnb"));
    EXPECT_EQ(unavailable[0].missingText, QStringLiteral("an encoder (libopencore_amrnb)"));

    // Names in -vcodec, -acodec, -f and each filter of -vf are looked up. mp2, scale and the
    // pal-vcd target are expected to be present, so only the nosuch names come back.
    const auto needed = media::componentsOfOutputOptions(
        "-vcodec libnosuch -acodec mp2 -f nosuchmux -vf scale=2:2,nosuchfilter -target pal-vcd");
    // describeComponents gives "kind name" joined by commas, while ComponentsText gives the kind
    // with an article and the name in brackets, joined by "and".
    EXPECT_EQ(media::describeComponents(media::missingComponents(needed)),
              QStringLiteral("encoder libnosuch, muxer nosuchmux, filter nosuchfilter"));
    EXPECT_EQ(ComponentsText(media::missingComponents(needed)),
              QStringLiteral("an encoder (libnosuch) and a muxer (nosuchmux) and a filter (nosuchfilter)"));

    // What the script reader opens by name is looked for too; Debian's FFmpeg has it all.
    media::MediaComponents reader;
    reader.demuxers << QStringLiteral("vobsub") << QStringLiteral("nosuchdemuxer");
    reader.decoders << QStringLiteral("dvdsub") << QStringLiteral("nosuchdecoder");
    // Decoders are listed before demuxers although the demuxers were added first, so the order
    // follows the kind, not insertion.
    EXPECT_EQ(media::describeComponents(media::missingComponents(reader)),
              QStringLiteral("decoder nosuchdecoder, demuxer nosuchdemuxer"));
    EXPECT_EQ(ScriptReaderMissingComponents(), QString());
}

TEST(ProfileComponents, UnavailableProfilesCarryTheirReasonAsHint)
{
    ProfileCatalog catalog;
    // A bare combo item whose title the unavailable list names; its reason becomes the item's tool
    // tip.
    catalog.profiles()->append({QStringLiteral("AMR"), QStringLiteral("AMR"), {}, 0, {}});
    catalog.setUnavailableProfiles({{QStringLiteral("AMR"), QStringLiteral("lacks encoder libopencore_amrnb")}});
    EXPECT_EQ(catalog.profiles()->data(catalog.profiles()->index(0), Qt::ToolTipRole).toString(),
              QStringLiteral("lacks encoder libopencore_amrnb"));
}

TEST(ProfileComponents, FrameSizesBeyondWhatTheVideoEncoderTakesAreRefused)
{
    const auto line = [](const char* size, const char* encoder) {
        return QStringLiteral("视频||T||T||mp4||6&MP4@%1&%2&25&1200&44100&aac&2&128+&&&&&&&")
            .arg(QLatin1String(size), QLatin1String(encoder));
    };
    // Limits pinned by the table: h264 takes 8192*8192 and a 16384 side but not 16386. mpeg4, divx
    // and xvid refuse 8192*8192 yet take 8190. mpeg1video refuses 4096 and takes 4094. "Original"
    // names no size and passes.
    const struct {
        const char* size;
        const char* encoder;
        bool fits;
    } cases[] = {
        {"99999*99999", "h264", false}, {"99999*99999", "flv video", false}, {"3840*2160", "h264", true},
        {"8192*8192", "h264", true},    {"16384*64", "h264", true},         {"16386*64", "h264", false},
        {"8192*8192", "mpeg4", false},  {"8190*64", "mpeg4", true},         {"8192*8192", "divx", false},
        {"8192*8192", "xvid", false},   {"4096*2160", "mpeg1video", false}, {"4094*2160", "mpeg1video", true},
        {"Original", "h264", true},
        // 4:2:0 pictures: even sides only.
        {"853*480", "h264", false},     {"854*481", "mpeg4", false},        {"854*480", "h264", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileFrameSizeFits(line(c.size, c.encoder)), c.fits) << c.size << " " << c.encoder;
    // A profile without pictures is not held back by its size.
    EXPECT_TRUE(ProfileFrameSizeFits(QStringLiteral("音频||T||T||mp3||24&MP3@99999*99999&&&0&44100&mp3&2&192+&&&&&&&")));
}
