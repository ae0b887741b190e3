/*
 * Tests the two colour stages created by name through the native filter registry, on frames built
 * with libavutil. Each test registers both stages and routes libav logging into a shared,
 * mutex-guarded list, so that clamp notices, value summaries and parse errors can be compared as
 * "context: text" lines. Frames are filled and read back only over each plane's visible bytes,
 * going by linesize, so line padding never takes part in a comparison. Live values are handed to a
 * stage as integer tokens in its third and fourth argument fields, and set between frames to
 * change what the next frame gets.
 */
#include "platform/media/filters/LiveValues.h"
#include "platform/media/filters/NativeEqFilter.h"
#include "platform/media/filters/NativeFilter.h"
#include "platform/media/filters/NativeHueFilter.h"


#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

using namespace media;

namespace {

// av_frame_free takes the pointer's address, so the copy made for the call is what gets cleared;
// the frame and its buffer references go together.
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Visible size of each plane, written out by hand per format.
struct Layout {
    AVPixelFormat format;
    int width, height;
    int chromaWidth, chromaHeight;
    bool alpha;
};

// Chroma sizes are the luma size divided by the format's subsampling and rounded up: 7/2 gives 4
// for 4:2:0, 7/4 gives 2 for 4:1:1, and 5/4 gives 2 rows for 4:1:0.
const Layout kOddLayouts[] = {
    {AV_PIX_FMT_YUV444P, 7, 5, 7, 5, false},  {AV_PIX_FMT_YUV422P, 7, 5, 4, 5, false},
    {AV_PIX_FMT_YUV420P, 7, 5, 4, 3, false},  {AV_PIX_FMT_YUV411P, 7, 5, 2, 5, false},
    {AV_PIX_FMT_YUV410P, 7, 5, 2, 2, false},  {AV_PIX_FMT_YUV440P, 7, 5, 7, 3, false},
    {AV_PIX_FMT_YUVA420P, 7, 5, 4, 3, true},
};
// Tied to the table's order: the seventh entry is the 4:2:0 layout with alpha.
const Layout kYuva420p = kOddLayouts[6];

int planeCount(const Layout& l) { return l.alpha ? 4 : 3; }
// Planes 1 and 2 are chroma; plane 0 and the alpha plane 3 both use the luma size.
int planeWidth(const Layout& l, int p) { return p == 1 || p == 2 ? l.chromaWidth : l.width; }
int planeHeight(const Layout& l, int p) { return p == 1 || p == 2 ? l.chromaHeight : l.height; }

using Fill = std::function<std::uint8_t(int plane, int x, int y)>;

// A varied pattern that avoids the allocator's fill bytes.
std::uint8_t pattern(int plane, int x, int y)
{
    // Always in 1..180; for plane 1, x 2, y 3 it gives 1 + (61 + 51 + 10) % 180 = 123.
    return static_cast<std::uint8_t>(1 + (plane * 61 + y * 17 + x * 5) % 180);
}

// Returns null if no buffer could be had, which callers check with ASSERT_TRUE. The pts of 4242
// lets tests see that the stage carries it over to its output.
FramePtr makeFrame(const Layout& l, const Fill& fill)
{
    FramePtr f(av_frame_alloc());
    f->format = l.format;
    f->width = l.width;
    f->height = l.height;
    f->pts = 4242;
    // Alignment 0 lets libavutil choose, so linesize may exceed the width; every write below goes
    // by linesize.
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return nullptr;
    for (int p = 0; p < planeCount(l); ++p)
        for (int y = 0; y < planeHeight(l, p); ++y)
            for (int x = 0; x < planeWidth(l, p); ++x)
                f->data[p][y * f->linesize[p] + x] = fill(p, x, y);
    return f;
}

// Collects one plane row by row without the padding, so two frames with different line sizes
// compare equal when their pictures do.
std::vector<std::uint8_t> planeBytes(const AVFrame* f, const Layout& l, int p)
{
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < planeHeight(l, p); ++y)
        for (int x = 0; x < planeWidth(l, p); ++x)
            bytes.push_back(f->data[p][y * f->linesize[p] + x]);
    return bytes;
}

std::vector<std::uint8_t> filled(const Layout& l, int p, std::uint8_t value)
{
    return std::vector<std::uint8_t>(planeWidth(l, p) * planeHeight(l, p), value);
}

struct LogLine {
    int level;
    std::string context;
    std::string text;
};

std::mutex logMutex;
std::vector<LogLine> logLines;

// Messages longer than 511 characters are cut by vsnprintf. A logging context starts with its
// AVClass pointer, which gives the class name used as the line's context; a null context yields an
// empty one.
void captureLog(void* avcl, int level, const char* fmt, va_list vl)
{
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, vl);
    const AVClass* cls = avcl ? *static_cast<const AVClass* const*>(avcl) : nullptr;
    // Formatting happens before the lock, which only guards the shared list.
    std::lock_guard lock(logMutex);
    logLines.push_back({level, cls ? cls->class_name : "", text});
}

// Expands once (a macro never expands itself again) to the suite name of this build.

class NativeColourFilters : public testing::Test {
protected:
    void SetUp() override
    {
        // Both registrations happen before every test; the registry test checks that registering
        // again still returns true.
        RegisterNativeEq(true);
        RegisterNativeHue(false);
        // Cleared before the callback is installed, so each test starts with no lines from the
        // last.
        logLines.clear();
        av_log_set_callback(captureLog);
    }
    // Puts back the default callback so that logging after the fixture is gone no longer touches
    // the list.
    void TearDown() override { av_log_set_callback(av_log_default_callback); }

    static std::vector<std::string> logged(int level)
    {
        std::lock_guard lock(logMutex);
        std::vector<std::string> texts;
        for (const LogLine& line : logLines)
            if (line.level == level)
                texts.push_back(line.context + ": " + line.text);
        return texts;
    }
    static void clearLog()
    {
        std::lock_guard lock(logMutex);
        logLines.clear();
    }

    // EXPECT rather than ASSERT: a failed creation is recorded with its error text, and the null
    // result is left for the caller to ASSERT on.
    static std::unique_ptr<NativeFilter> create(const std::string& name, const std::string& args)
    {
        std::string error;
        auto filter = createNativeFilter(name, args, error);
        EXPECT_TRUE(filter) << name << "=" << args << ": " << error;
        return filter;
    }

    // Runs one frame through the stage; the output is a fresh frame the stage fills.
    static FramePtr run(NativeFilter& filter, const AVFrame* in)
    {
        FramePtr out(av_frame_alloc());
        EXPECT_EQ(filter.filter(in, out.get()), 0);
        return out;
    }
};

TEST_F(NativeColourFilters, RegistryKnowsBothFiltersAndRejectsOthers)
{
    EXPECT_TRUE(RegisterNativeEq(false));
    EXPECT_TRUE(RegisterNativeHue(true));
    EXPECT_TRUE(isNativeFilter("nativeeq"));
    EXPECT_TRUE(isNativeFilter("nativehue"));
    EXPECT_FALSE(isNativeFilter("eq"));

    std::string error;
    EXPECT_FALSE(createNativeFilter("nativeblur", "1:2", error));
    EXPECT_FALSE(error.empty());

    const std::vector<AVPixelFormat> expected = {
        AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV411P,
        AV_PIX_FMT_YUV410P, AV_PIX_FMT_YUV440P, AV_PIX_FMT_YUVA420P};
    for (const char* name : {"nativeeq", "nativehue"}) {
        auto filter = create(name, "0:0");
        ASSERT_TRUE(filter);
        // Compared as a vector, so the order of the accepted formats counts as well as their set.
        EXPECT_EQ(filter->acceptedFormats(), expected);
        EXPECT_EQ(filter->configure(AV_PIX_FMT_YUV420P, 7, 5), 0);
        EXPECT_EQ(filter->configure(AV_PIX_FMT_RGB24, 7, 5), AVERROR(EINVAL));

        FramePtr rgb(av_frame_alloc());
        rgb->format = AV_PIX_FMT_RGB24;
        rgb->width = 4;
        rgb->height = 4;
        ASSERT_EQ(av_frame_get_buffer(rgb.get(), 0), 0);
        FramePtr out(av_frame_alloc());
        // Rejected again at filter time, not only by configure.
        EXPECT_EQ(filter->filter(rgb.get(), out.get()), AVERROR(EINVAL));
    }
}

// Values 0:0 never run the routine (it would take one off every luma byte); every plane of
// every format is copied whole, odd sizes included, chroma at its rounded-up size.
TEST_F(NativeColourFilters, ZeroValuesCopyEveryByteOfOddSizedFrames)
{
    for (const char* name : {"nativeeq", "nativehue"}) {
        for (const Layout& l : kOddLayouts) {
            SCOPED_TRACE(testing::Message() << name << " " << av_get_pix_fmt_name(l.format));
            auto filter = create(name, "0:0");
            ASSERT_TRUE(filter);
            ASSERT_EQ(filter->configure(l.format, l.width, l.height), 0);
            FramePtr in = makeFrame(l, pattern);
            ASSERT_TRUE(in);
            FramePtr out = run(*filter, in.get());
            ASSERT_EQ(out->format, l.format);
            EXPECT_EQ(out->width, l.width);
            EXPECT_EQ(out->height, l.height);
            EXPECT_EQ(out->pts, 4242);
            // Alpha is included, so 4:2:0 with alpha shows the fourth plane copied too.
            for (int p = 0; p < planeCount(l); ++p)
                EXPECT_EQ(planeBytes(out.get(), l, p), planeBytes(in.get(), l, p)) << "plane " << p;
        }
    }
}

// Stage arguments are "first:second" for brightness and contrast or hue and saturation. With
// "20:-10", C = 58982 and B = 306 - 128 - 115 = 63, so luma 100 gives (100 * 58982 >> 16) + 63 =
// 89 + 63 = 152. Hue "0:30" gives K = 85197; U 200 becomes ((72 * 85197 + 8421376) >> 16) = 222, V
// 60 becomes 40.
struct StageCase {
    const char* name;
    const char* args;
    std::uint8_t y, u, v;
    std::uint8_t expectedY, expectedU, expectedV;
};

// Known answers worked out by hand from the formulas (see ColourPlanesTest).
const StageCase kStageCases[] = {
    {"nativeeq", "100:0", 37, 200, 60, 255, 200, 60},
    {"nativeeq", "-100:-100", 200, 200, 60, 0, 200, 60},
    {"nativeeq", "0:100", 100, 200, 60, 71, 200, 60},
    {"nativeeq", "20:-10", 100, 200, 60, 152, 200, 60},
    {"nativeeq", " 20 : -10 ", 100, 200, 60, 152, 200, 60},
    {"nativeeq", "+20:-10:0:0", 100, 200, 60, 152, 200, 60},  // token 0 keeps own values
    {"nativeeq", ":100", 100, 200, 60, 71, 200, 60},
    {"nativeeq", "", 100, 200, 60, 100, 200, 60},
    {"nativehue", "0:-100", 37, 200, 60, 37, 128, 128},
    {"nativehue", "100:0", 37, 200, 60, 37, 56, 196},
    {"nativehue", "-100:0", 37, 200, 60, 37, 56, 196},
    {"nativehue", "50:0", 37, 100, 30, 37, 226, 100},
    {"nativehue", "0:30", 37, 200, 60, 37, 222, 40},
};

TEST_F(NativeColourFilters, StagesChangeOnlyTheirOwnPlanes)
{
    const Layout& l = kYuva420p;
    for (const StageCase& t : kStageCases) {
        SCOPED_TRACE(testing::Message() << t.name << "=" << t.args);
        auto filter = create(t.name, t.args);
        ASSERT_TRUE(filter);
        // Luma and chroma are flat so every output byte of a plane must equal one known answer;
        // alpha keeps the pattern to show it passes untouched.
        FramePtr in = makeFrame(l, [&](int p, int x, int y) -> std::uint8_t {
            switch (p) {
            case 0: return t.y;
            case 1: return t.u;
            case 2: return t.v;
            default: return pattern(p, x, y);
            }
        });
        FramePtr out = run(*filter, in.get());
        EXPECT_EQ(planeBytes(out.get(), l, 0), filled(l, 0, t.expectedY));
        EXPECT_EQ(planeBytes(out.get(), l, 1), filled(l, 1, t.expectedU));
        EXPECT_EQ(planeBytes(out.get(), l, 2), filled(l, 2, t.expectedV));
        EXPECT_EQ(planeBytes(out.get(), l, 3), planeBytes(in.get(), l, 3));
    }
}

TEST_F(NativeColourFilters, OutOfRangeValuesAreClampedAndLogged)
{
    struct Case {
        const char* name;
        const char* args;
        std::vector<std::string> errors;
        std::vector<std::string> debug;
    };
    // Clamping is reported at creation, once per value at error level, followed by one debug line
    // with the values in use; values already in range log only that debug line.
    const Case cases[] = {
        {"nativeeq", "150:-300",
         {"nativeeq: Invalid brightness value 150, force to 100\n",
          "nativeeq: Invalid contrast value -300, force to -100\n"},
         {"nativeeq: brightness:100, contrast:-100\n"}},
        {"nativehue", "-101:101",
         {"nativehue: Invalid hue value -101, force to -100\n",
          "nativehue: Invalid saturation value 101, force to 100\n"},
         {"nativehue: hue:-100, saturation:100\n"}},
        {"nativeeq", "100:-100", {}, {"nativeeq: brightness:100, contrast:-100\n"}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.name << "=" << t.args);
        clearLog();
        auto filter = create(t.name, t.args);
        ASSERT_TRUE(filter);
        EXPECT_EQ(logged(AV_LOG_ERROR), t.errors);
        EXPECT_EQ(logged(AV_LOG_DEBUG), t.debug);

        // Own values were clamped once; frames log nothing more.
        clearLog();
        FramePtr in = makeFrame(kYuva420p, pattern);
        run(*filter, in.get());
        EXPECT_TRUE(logged(AV_LOG_ERROR).empty());
        EXPECT_TRUE(logged(AV_LOG_DEBUG).empty());
    }
}

TEST_F(NativeColourFilters, BadArgumentTextsAreRejected)
{
    // Each text fails parsing: not decimal, a sign twice, beyond int, a negative token, a token no
    // live value has, or a fourth field that takes the rest of the text and so holds "4:5".
    const char* const texts[] = {
        "abc", "1:x", "1.5", "0x10", "+-1", "1:2:abc", "1:2:0:4:5",  // field 4 is the whole rest
        "99999999999", "1:2:-1", "1:2:0:999999999999",               // no such live value
    };
    for (const char* name : {"nativeeq", "nativehue"}) {
        for (const char* text : texts) {
            SCOPED_TRACE(testing::Message() << name << "=" << text);
            clearLog();
            std::string error;
            EXPECT_FALSE(createNativeFilter(name, text, error));
            // rfind from position 0 is a prefix test.
            EXPECT_EQ(error.rfind("failed to parsing parameters: ", 0), 0u) << error;
            const auto errors = logged(AV_LOG_ERROR);
            ASSERT_EQ(errors.size(), 1u);
            // The same text goes to the log once, at error level, under the stage's own name with
            // a newline.
            EXPECT_EQ(errors[0], std::string(name) + ": " + error + "\n");
        }
    }
    std::string error;
    createNativeFilter("nativeeq", "abc", error);
    EXPECT_EQ(error, "failed to parsing parameters: 'abc' is not a valid integer value");
}

TEST_F(NativeColourFilters, LiveValuesChangeTheOutputBetweenFrames)
{
    const Layout& l = kYuva420p;
    FramePtr in = makeFrame(l, [](int p, int x, int y) -> std::uint8_t {
        return p == 0 ? 100 : (p == 1 ? 200 : (p == 2 ? 60 : pattern(p, x, y)));
    });

    LiveValue brightness(0);
    LiveValue contrast(0);
    // The own values 7:7 are ignored while tokens are given: at live values 0 the luma stays 100
    // rather than showing brightness 7.
    auto eq = create("nativeeq", "7:7:" + brightness.tokenText() + ":" + contrast.tokenText());
    ASSERT_TRUE(eq);
    // Live values at 0 leave the picture alone although the routine is installed.
    EXPECT_EQ(planeBytes(run(*eq, in.get()).get(), l, 0), filled(l, 0, 100));

    brightness.set(100);
    EXPECT_EQ(planeBytes(run(*eq, in.get()).get(), l, 0), filled(l, 0, 255));

    brightness.set(0);
    contrast.set(100);
    clearLog();
    EXPECT_EQ(planeBytes(run(*eq, in.get()).get(), l, 0), filled(l, 0, 71));
    // A change of live values is logged when the next frame reads them, with the same debug line
    // as at creation.
    EXPECT_EQ(logged(AV_LOG_DEBUG),
              std::vector<std::string>{"nativeeq: brightness:0, contrast:100\n"});

    // An out-of-range live value is clamped, logged and written back to its owner.
    clearLog();
    brightness.set(-250);
    contrast.set(-100);
    EXPECT_EQ(planeBytes(run(*eq, in.get()).get(), l, 0), filled(l, 0, 0));
    EXPECT_EQ(logged(AV_LOG_ERROR),
              std::vector<std::string>{"nativeeq: Invalid brightness value -250, force to -100\n"});
    // The clamped value is stored back into the live value, so its holder reads -100 from then on.
    EXPECT_EQ(brightness.get(), -100);

    LiveValue hue(0);
    LiveValue saturation(-100);
    auto hueStage = create("nativehue", "0:0:" + hue.tokenText() + ":" + saturation.tokenText());
    ASSERT_TRUE(hueStage);
    // Saturation -100 zeroes both factors, leaving chroma at 128.
    EXPECT_EQ(planeBytes(run(*hueStage, in.get()).get(), l, 1), filled(l, 1, 128));
    hue.set(100);
    saturation.set(0);
    FramePtr out = run(*hueStage, in.get());
    EXPECT_EQ(planeBytes(out.get(), l, 1), filled(l, 1, 56));
    EXPECT_EQ(planeBytes(out.get(), l, 2), filled(l, 2, 196));
    EXPECT_EQ(planeBytes(out.get(), l, 0), filled(l, 0, 100));
}

// The stages use their output memory again: a frame still held downstream keeps its picture
// while the next is filtered, and after the stage is gone.
TEST_F(NativeColourFilters, HeldOutputsKeepTheirPicturesWhileMemoryIsReused)
{
    const Layout& l = kYuva420p;
    // Luma 100 is set, and brightness 100 later drives it to 255, so the two held outputs show
    // different pictures.
    FramePtr in = makeFrame(l, [](int p, int x, int y) -> std::uint8_t { return p == 0 ? 100 : pattern(p, x, y); });
    LiveValue brightness(0);
    auto eq = create("nativeeq", "0:0:" + brightness.tokenText() + ":0");
    ASSERT_TRUE(eq);
    FramePtr first = run(*eq, in.get());
    // The last value set is 100, so the frame kept as last must show luma 255.
    for (int value : {100, -100, 100}) {
        brightness.set(value);
        run(*eq, in.get());   // released at once: its memory comes back for the next
    }
    FramePtr last = run(*eq, in.get());
    // The stage is destroyed before its held outputs are read, so their pictures must not depend
    // on it.
    eq.reset();
    EXPECT_EQ(planeBytes(first.get(), l, 0), filled(l, 0, 100));
    EXPECT_EQ(planeBytes(last.get(), l, 0), filled(l, 0, 255));
    EXPECT_EQ(planeBytes(first.get(), l, 3), planeBytes(in.get(), l, 3));
    EXPECT_EQ(first->pts, in->pts);
}

TEST_F(NativeColourFilters, ReleasedTokensNoLongerResolve)
{
    // The live value starts at 40; set to 100 before the stage takes its token, so the stage runs
    // with 100.
    LiveValues::Token token = LiveValues::create(40);
    EXPECT_EQ(LiveValues::get(token), 40);
    EXPECT_TRUE(LiveValues::set(token, 100));

    auto eq = create("nativeeq", "0:0:" + std::to_string(token));
    ASSERT_TRUE(eq);
    LiveValues::release(token);
    // After release the token neither reads nor writes, though the stage made earlier still runs.
    EXPECT_FALSE(LiveValues::get(token));
    EXPECT_FALSE(LiveValues::set(token, 1));

    // A stage that already holds the value keeps running safely.
    FramePtr in = makeFrame(kYuva420p, [](int, int, int) -> std::uint8_t { return 9; });
    // Luma 9 with brightness 100 and contrast 0 saturates at 255.
    EXPECT_EQ(planeBytes(run(*eq, in.get()).get(), kYuva420p, 0), filled(kYuva420p, 0, 255));

    std::string error;
    // A released token is refused when a new stage is created from it.
    EXPECT_FALSE(createNativeFilter("nativeeq", "0:0:" + std::to_string(token), error));
    EXPECT_NE(error.find("not a known live value"), std::string::npos) << error;

    LiveValues::Token second = LiveValues::create();
    EXPECT_NE(second, token);  // tokens are never handed out twice
    LiveValues::release(second);
}

}  // namespace
