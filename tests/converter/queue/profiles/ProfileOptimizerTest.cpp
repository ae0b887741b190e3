// The optimiser lowers what a profile asks above its input, through the typed record, and
// shares the available memory among the run's scripts.

#include "converter/queue/profiles/ProfileOptimizer.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/profiles/ProfileApply.h"
#include "converter/queue/options/ProfileReaders.h"
#include "converter/queue/scripts/SubtitleCopies.h"

#include <gtest/gtest.h>

using namespace converter;

namespace {

const QString kMp4 = QStringLiteral(
    "视频||MP4||MP4||mp4||6&MP4@1280*720&h264&29.97&2000&44100&aac&2&128+Original|1280*720&h264&25|29.97&"
    "1200|2000&44100&aac&0|1|2&96|128");

struct Input {
    int videoBitRate = 0;       // bit/s
    double frameRate = 0;
    double audioBitRate = 0;    // bit/s
    int width = 0, height = 0;
};

std::unique_ptr<TOutFileSet> taskWith(const QString& line, const Input& in) {
    auto task = std::make_unique<TOutFileSet>();
    TOutFileSet& t = *task;
    t.ProfileStr = line;
    t.IFP_VideoBitRate = in.videoBitRate;
    t.IFP_VideoFrameRate = in.frameRate;
    t.IFP_AudioBitRate = in.audioBitRate;
    t.IFP_VideoWidth = in.width;
    t.IFP_VideoHeight = in.height;
    return task;
}

struct OptimizeCase {
    const char* name;
    QString line;
    Input input;
    bool needed;
    QString values;   // the selected values of the line afterwards
};

void PrintTo(const OptimizeCase& c, std::ostream* os) { *os << c.name; }

class OptimizeProfileCases : public ::testing::TestWithParam<OptimizeCase> {};

TEST_P(OptimizeProfileCases, LowersOnlyWhatIsAboveTheInput) {
    const OptimizeCase& c = GetParam();
    const ProfileOptimization r = OptimizeProfile(*taskWith(c.line, c.input), true);
    EXPECT_EQ(r.needed, c.needed);
    EXPECT_EQ(SplitProfileLine(r.line).values.join('&'), c.values);
    // The choice lists stay as they were; the record of the new line is what was decided.
    EXPECT_EQ(SplitProfileLine(r.line).lists, SplitProfileLine(c.line).lists);
}

const Input kBig{8000000, 29.97, 320000, 1920, 1080};

INSTANTIATE_TEST_SUITE_P(
    Table, OptimizeProfileCases,
    ::testing::Values(
        OptimizeCase{"nothing_above", kMp4, kBig, false, "1280*720&h264&29.97&2000&44100&aac&2&128"},
        OptimizeCase{"video_1500_of_2000", kMp4, {1500000, 29.97, 320000, 1920, 1080}, true,
                     "1280*720&h264&29.97&1504&44100&aac&2&128"},
        OptimizeCase{"audio_96_of_128", kMp4, {8000000, 29.97, 96000, 1920, 1080}, true,
                     "1280*720&h264&29.97&2000&44100&aac&2&96"},
        OptimizeCase{"audio_20_gives_64", kMp4, {8000000, 29.97, 20000, 1920, 1080}, true,
                     "1280*720&h264&29.97&2000&44100&aac&2&64"},
        OptimizeCase{"frame_rate_25", kMp4, {8000000, 25, 320000, 1920, 1080}, true,
                     "1280*720&h264&25.000&2000&44100&aac&2&128"},
        OptimizeCase{"smaller_picture_keeps_its_size", kMp4, {8000000, 29.97, 320000, 640, 480}, true,
                     "Original&h264&29.97&2000&44100&aac&2&128"},
        // A value the probe did not find says nothing: nothing goes down to 8 or 4 kbit/s.
        OptimizeCase{"unknown_input_values", kMp4, {0, 0, 0, 0, 0}, false,
                     "1280*720&h264&29.97&2000&44100&aac&2&128"},
        // The bit rate equals the frame rate's text: only the bit rate field changes.
        OptimizeCase{"same_text_in_two_fields",
                     "c||k||T||mp4||6&MP4@&h264&30&30&44100&aac&2&128+", {20000, 30, 320000, 0, 0}, true,
                     "&h264&30&24&44100&aac&2&128"},
        OptimizeCase{"disc_profile_untouched",
                     "c||k||DVD||pdvd||23&MPG@720*576&mpeg2video&25&6000&48000&ac3&2&448+",
                     {1000000, 23.976, 96000, 320, 240}, false, "720*576&mpeg2video&25&6000&48000&ac3&2&448"},
        OptimizeCase{"audio_only_profile_untouched", "c||k||MP3||mp3||24&MP3@&&&&44100&mp3&2&320+",
                     {0, 0, 96000, 0, 0}, false, "&&&&44100&mp3&2&320"}),
    [](const ::testing::TestParamInfo<OptimizeCase>& info) { return std::string(info.param.name); });

// Each checked task in turn; a script task counts towards the memory share.
class OptimizeList : public ::testing::Test {
protected:
    TaskNode* add(const QString& caption, const Input& in) {
        TaskNode* node = tree.addChild(nullptr);
        TMyRec& r = node->data();
        r.ImageIndex = TaskKind::MediaFile;
        r.CheckType = TCheckType::ctCheckBox;
        r.CheckState = TCheckState::csCheckedNormal;
        r.OutFileSet = taskWith(kMp4, in);
        r.OutFileSet->IFP_Caption = caption;
        return node;
    }
    OptimizerContext context(QList<OptimizeAnswer> answers) {
        OptimizerContext c;
        c.availableMemoryMiB = 2048;
        c.fileExists = [](const QString&) { return true; };
        c.ask = [this, answers](const QString& caption) mutable {
            asked << caption;
            return answers.isEmpty() ? OptimizeAnswer::No : answers.takeFirst();
        };
        c.storeAutoOpt = [this] { ++stored; };
        return c;
    }
    QString bitRateOf(TaskNode* n) { return SplitProfileLine(n->data().OutFileSet->ProfileStr.text()).values[3]; }

    TaskTree tree;
    QStringList asked;
    int stored = 0;
};

TEST_F(OptimizeList, NoForOneTaskThenYesForTheNext) {
    TaskNode* a = add("a.mp4", {1500000, 29.97, 320000, 1920, 1080});
    TaskNode* b = add("b.mp4", {1500000, 29.97, 320000, 1920, 1080});
    const OptimizeListResult r = AutoOptimizeList(tree, context({OptimizeAnswer::No, OptimizeAnswer::Yes}));
    EXPECT_EQ(asked, (QStringList{"a.mp4", "b.mp4"}));
    EXPECT_EQ(bitRateOf(a), "2000");
    EXPECT_EQ(bitRateOf(b), "1504");
    EXPECT_EQ(b->data().OutFileSet->ProfileStr.options().V_BitRate, 1504);  // record and text agree
    EXPECT_EQ(r.changed, 1);
    EXPECT_FALSE(r.autoOpt);
    EXPECT_EQ(stored, 0);
}

TEST_F(OptimizeList, YesToAllIsStoredAndAsksNoMore) {
    TaskNode* a = add("a.mp4", {1500000, 29.97, 320000, 1920, 1080});
    TaskNode* b = add("b.mp4", {1500000, 29.97, 320000, 1920, 1080});
    TaskNode* unchecked = add("c.mp4", {1500000, 29.97, 320000, 1920, 1080});
    unchecked->data().CheckState = TCheckState::csUncheckedNormal;
    const OptimizeListResult r = AutoOptimizeList(tree, context({OptimizeAnswer::YesToAll}));
    EXPECT_EQ(asked, QStringList{"a.mp4"});
    EXPECT_TRUE(r.autoOpt);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(bitRateOf(a), "1504");
    EXPECT_EQ(bitRateOf(b), "1504");
    EXPECT_EQ(bitRateOf(unchecked), "2000");
}

TEST_F(OptimizeList, AutomaticSettingChangesWithoutAsking) {
    TaskNode* a = add("a.mp4", {1500000, 29.97, 320000, 1920, 1080});
    OptimizerContext c = context({});
    c.autoOpt = true;
    AutoOptimizeList(tree, c);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(bitRateOf(a), "1504");
}

// A frame lowered to the input's keeps the subtitle's style measured on the frame the task was
// previewed with: the text keeps its share of the picture. A frame kept, or a profile applied
// afterwards, measures it on the profile's own frame again.
TEST_F(OptimizeList, ASubtitleStaysMeasuredOnTheFrameTheRunLowered) {
    const auto playRes = [](const TOutFileSet& t) {
        const QStringList lines = StyleFileLines(t, 0, QStringLiteral("1"));
        return lines.filter(QStringLiteral("PlayRes")).join(QLatin1Char(' '));
    };
    TaskNode* lowered = add("small.mp4", {1500000, 29.97, 320000, 640, 360});
    TaskNode* kept = add("kept.mp4", {1500000, 29.97, 320000, 640, 360});
    TaskNode* large = add("large.mp4", {1500000, 29.97, 320000, 1920, 1080});
    AutoOptimizeList(tree, context({OptimizeAnswer::Yes, OptimizeAnswer::No, OptimizeAnswer::Yes}));
    const TOutFileSet& s = *lowered->data().OutFileSet;
    EXPECT_TRUE(GetVedioWidthHeight(s.ProfileStr.options()).isEmpty());   // written at the input's size
    EXPECT_EQ(playRes(s), "PlayResX: 1280 PlayResY: 720");
    EXPECT_EQ(playRes(*kept->data().OutFileSet), "PlayResX: 1280 PlayResY: 720");
    EXPECT_EQ(playRes(*large->data().OutFileSet), "PlayResX: 1280 PlayResY: 720");
    // A second run finds nothing more to lower and keeps the frame.
    AutoOptimizeList(tree, context({OptimizeAnswer::Yes, OptimizeAnswer::Yes, OptimizeAnswer::Yes}));
    EXPECT_EQ(playRes(s), "PlayResX: 1280 PlayResY: 720");
    // The input's own size once the user applies the input's frame.
    const QString original = QString(kMp4).replace(QStringLiteral("@1280*720&"), QStringLiteral("@Original&"));
    ApplyProfileToTask(tree, *lowered, original, 0, 0, QStringLiteral("/tmp/out"));
    EXPECT_EQ(playRes(s), "PlayResX: 640 PlayResY: 360");
}

TEST_F(OptimizeList, MemoryIsHalfTheAvailableSharedByTheScriptTasks) {
    struct Case {
        int memory, tasks, expected;
    } cases[] = {{2048, 3, 64}, {100, 4, 16}, {256, 0, 64}, {120, 1, 60}, {0, 2, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(AvsMemoryMax(c.memory, c.tasks), c.expected) << c.memory << " MB, " << c.tasks << " tasks";
    // Counted over the checked tasks that go through a script.
    for (int i = 0; i < 5; ++i) add("x", kBig);
    OptimizerContext c = context({});
    c.availableMemoryMiB = 100;
    int n = 0;
    c.throughScript = [&n](const TMyRec&) { return ++n <= 4; };
    EXPECT_EQ(AutoOptimizeList(tree, c).avsMemoryMax, 16);
    n = 0;
    c.availableMemoryMiB = 2048;
    EXPECT_EQ(AutoOptimizeList(tree, c).avsMemoryMax, 64);
}

}  // namespace
