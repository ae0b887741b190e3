#include "converter/queue/profiles/ProfileComponents.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "platform/media/ComponentCheck.h"

#include <gtest/gtest.h>

using namespace converter;

TEST(ProfileComponents, AProfileNamingAnEncoderThisFFmpegLacksIsUnavailable)
{
    // AMR-NB has no encoder in Debian's FFmpeg; MP4 with MPEG-4 and AAC has everything.
    const QString amr = QStringLiteral("手机||3GP AMR||手机 3GP (H.263/AMR)||3gp||20&3GP@176*144&h263&15&256&8000&amr_nb&1&12+176*144&h263&15&256&8000&amr_nb&1&12");
    const QString mp4 = QStringLiteral("视频||MP4||MP4||mp4||6&MP4@640*480&mpeg4&25&1200&44100&aac&2&128+&&&&&&&");
    EXPECT_EQ(ProfileMissingComponents(amr), QStringLiteral("encoder libopencore_amrnb"));
    EXPECT_EQ(ProfileMissingComponents(mp4), QString());
    const auto unavailable = UnavailableProfiles({mp4, amr});
    ASSERT_EQ(unavailable.size(), 1u);
    EXPECT_EQ(unavailable[0].title, QStringLiteral("手机 3GP (H.263/AMR)"));

    const auto needed = media::componentsOfOutputOptions(
        "-vcodec libnosuch -acodec mp2 -f nosuchmux -vf scale=2:2,nosuchfilter -target pal-vcd");
    EXPECT_EQ(media::describeComponents(media::missingComponents(needed)),
              QStringLiteral("encoder libnosuch, muxer nosuchmux, filter nosuchfilter"));

    // What the script reader opens by name is looked for too; Debian's FFmpeg has it all.
    media::MediaComponents reader;
    reader.demuxers << QStringLiteral("vobsub") << QStringLiteral("nosuchdemuxer");
    reader.decoders << QStringLiteral("dvdsub") << QStringLiteral("nosuchdecoder");
    EXPECT_EQ(media::describeComponents(media::missingComponents(reader)),
              QStringLiteral("decoder nosuchdecoder, demuxer nosuchdemuxer"));
    EXPECT_EQ(ScriptReaderMissingComponents(), QString());
}

TEST(ProfileComponents, UnavailableProfilesCarryTheirReasonAsHint)
{
    ProfileCatalog catalog;
    catalog.profiles()->append({QStringLiteral("AMR"), QStringLiteral("AMR"), {}, 0, {}});
    catalog.setUnavailableProfiles({{QStringLiteral("AMR"), QStringLiteral("lacks encoder libopencore_amrnb")}});
    EXPECT_EQ(catalog.profiles()->data(catalog.profiles()->index(0), Qt::ToolTipRole).toString(),
              QStringLiteral("lacks encoder libopencore_amrnb"));
}
