// The norm a disc takes from its source, and the shape and rate the norm gives it.

#include "converter/queue/options/DiscNorm.h"

#include <gtest/gtest.h>

using namespace converter;

namespace {

// One row of the norm table: whether the source has a picture, its frame rate in frames per
// second, and the norm SourceNorm is expected to return for that pair.
struct NormCase {
    const char* name;
    bool hasPicture;
    double frameRate;
    TvNorm norm;
};

// Pal is the expected answer whenever the input gives no clear NTSC rate: no picture, a rate of 0,
// a rate of 15, and the PAL rates 25 and 50. Rates near 29.97 (including 29.92) and the whole
// rates 24, 30 and 60 map to Ntsc, as do 23.976 and 59.94.
const NormCase kNorms[] = {
    {"no_picture", false, 30000.0 / 1001, TvNorm::Pal},
    {"unknown_rate", true, 0, TvNorm::Pal},
    {"rate_of_neither_family", true, 15, TvNorm::Pal},
    {"pal_25", true, 25, TvNorm::Pal},
    {"pal_50", true, 50, TvNorm::Pal},
    {"ntsc_29_97", true, 30000.0 / 1001, TvNorm::Ntsc},
    {"ntsc_29_97_as_read", true, 29.97, TvNorm::Ntsc},
    {"ntsc_29_97_measured_on_a_phone", true, 29.92, TvNorm::Ntsc},
    {"film_23_976", true, 24000.0 / 1001, TvNorm::Ntsc},
    {"ntsc_59_94", true, 60000.0 / 1001, TvNorm::Ntsc},
    {"whole_30", true, 30, TvNorm::Ntsc},
    {"whole_24", true, 24, TvNorm::Ntsc},
    {"whole_60", true, 60, TvNorm::Ntsc},
};

class SourceNormTable : public ::testing::TestWithParam<NormCase> {};

TEST_P(SourceNormTable, RateGivesTheNorm)
{
    const NormCase& c = GetParam();
    EXPECT_EQ(SourceNorm(c.hasPicture, c.frameRate), c.norm);
}

// The lambda turns each row's name into its test name, so every name must be unique and a valid
// test identifier.
INSTANTIATE_TEST_SUITE_P(Rates, SourceNormTable, ::testing::ValuesIn(kNorms),
                         [](const auto& info) { return std::string(info.param.name); });

// profileSize is written "W*H". target, size and frameRateWritten are the exact strings expected
// in the DiscPlan; an empty string means the plan leaves that field empty.
struct PlanCase {
    const char* name;
    const char* kind;
    int normChoice;  // 0 Original, 1 PAL, 2 NTSC
    double frameRate;
    const char* profileSize;
    const char* target;
    const char* size;
    const char* frameRateWritten;
};

// With choice 0 the source rate picks the norm, and with 1 or 2 the choice overrides it. An NTSC
// plan keeps the profile's width and swaps the height: 576 becomes 480 and 288 becomes 240. A size
// that is not a disc size (1280*720) becomes the full 720*576. The svcd rows expect the size and
// rate to be left empty.
const PlanCase kPlans[] = {
    {"vcd_from_ntsc_source", "vcd", 0, 30000.0 / 1001, "352*288", "ntsc-vcd", "352*240", "30000/1001"},
    {"vcd_from_pal_source", "vcd", 0, 25, "352*288", "pal-vcd", "352*288", "25"},
    {"vcd_chosen_pal_over_the_source", "vcd", 1, 30000.0 / 1001, "352*240", "pal-vcd", "352*288", "25"},
    {"dvd_from_ntsc_source", "dvd", 0, 30000.0 / 1001, "720*576", "ntsc-dvd", "720*480", "30000/1001"},
    {"dvd_chosen_ntsc_over_the_source", "dvd", 2, 25, "720*576", "ntsc-dvd", "720*480", "30000/1001"},
    {"dvd_keeps_a_standard_width", "dvd", 0, 30000.0 / 1001, "704*576", "ntsc-dvd", "704*480", "30000/1001"},
    {"dvd_keeps_half_height", "dvd", 0, 30000.0 / 1001, "352*288", "ntsc-dvd", "352*240", "30000/1001"},
    {"dvd_without_a_standard_size", "dvd", 0, 25, "1280*720", "pal-dvd", "720*576", "25"},
    {"svcd_keeps_its_profile", "svcd", 0, 30000.0 / 1001, "480*576", "pal-svcd", "", ""},
    {"svcd_chosen_ntsc", "svcd", 2, 25, "480*576", "ntsc-svcd", "", ""},
};

class DiscPlanTable : public ::testing::TestWithParam<PlanCase> {};

TEST_P(DiscPlanTable, NormFixesTargetShapeAndRate)
{
    const PlanCase& c = GetParam();
    // The third argument is hasPicture, always true here, so the source rate always counts when
    // the choice is 0.
    const DiscPlan plan =
        PlanDisc(QString::fromLatin1(c.kind), c.normChoice, true, c.frameRate, QString::fromLatin1(c.profileSize));
    EXPECT_EQ(plan.target.toStdString(), c.target);
    EXPECT_EQ(plan.size.toStdString(), c.size);
    EXPECT_EQ(plan.frameRate.toStdString(), c.frameRateWritten);
}

INSTANTIATE_TEST_SUITE_P(Discs, DiscPlanTable, ::testing::ValuesIn(kPlans),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
