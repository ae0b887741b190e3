/*
 * Checks the video filter chain: how chain text is split at its top-level commas, how a registered
 * native stage runs between built-in filters on an odd frame size, and how empty and unknown
 * chains behave. FillFilter stamps fixed byte values so a test can tell it ran. runChain feeds
 * grey frames, drains the chain after each push, and drains once more after the null end-of-stream
 * push.
 */
#include "platform/media/filters/FilterChain.h"
#include "platform/media/filters/NativeEqFilter.h"
#include "platform/media/filters/NativeFilter.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

using namespace media;

namespace {

// A native stage that writes a known value into every byte of its own output frame.
class FillFilter : public NativeFilter {
public:
    // Only YUV420P is accepted, so RGB24 frames reach this stage only through a format conversion
    // inside the chain.
    std::vector<AVPixelFormat> acceptedFormats() const override { return {AV_PIX_FMT_YUV420P}; }
    int configure(AVPixelFormat, int, int) override { return 0; }
    int filter(const AVFrame* in, AVFrame* out) override
    {
        out->format = in->format;
        out->width = in->width;
        out->height = in->height;
        // The output buffer is allocated here with the input's format and size, before the props
        // are copied onto it.
        int r = av_frame_get_buffer(out, 0);
        if (r < 0)
            return r;
        av_frame_copy_props(out, in);
        ++calls;
        for (int p = 0; p < 3; ++p) {
            // Chroma planes use the rounded-up half, so 81x61 gives 41x31 and the last odd column
            // and row are filled too.
            int w = p ? AV_CEIL_RSHIFT(in->width, 1) : in->width;
            int h = p ? AV_CEIL_RSHIFT(in->height, 1) : in->height;
            for (int y = 0; y < h; ++y)
                memset(out->data[p] + y * out->linesize[p], p ? 90 : 200, w);
        }
        return 0;
    }
    // This counter is shared by every instance; the test resets it after configure and expects one
    // call per frame.
    static inline int calls = 0;
};

FramePtr greyFrame(int w, int h, AVPixelFormat fmt, int64_t pts)
{
    FramePtr f = makeFrame();
    f->format = fmt;
    f->width = w;
    f->height = h;
    EXPECT_EQ(av_frame_get_buffer(f.get(), 0), 0);
    for (int p = 0; p < 4 && f->data[p]; ++p)
        memset(f->data[p], 128, size_t(f->linesize[p]) * h);
    f->pts = pts;
    return f;
}

std::vector<FramePtr> runChain(FilterChain& chain, int frames, int w, int h, AVPixelFormat fmt)
{
    std::vector<FramePtr> out;
    for (int i = 0; i < frames; ++i) {
        // Timestamps step by 40000 per frame, so the second frame out carries 40000 when pts pass
        // through unchanged.
        FramePtr f = greyFrame(w, h, fmt, i * 40000);
        EXPECT_EQ(chain.push(f.get()), 0) << chain.error();
        while (FramePtr o = chain.pull())
            out.push_back(std::move(o));
    }
    // The null push ends the stream, so any frames the chain still holds come out in the last
    // drain.
    EXPECT_EQ(chain.push(nullptr), 0);
    while (FramePtr o = chain.pull())
        out.push_back(std::move(o));
    return out;
}

}  // namespace

TEST(FilterChainSplit, TopLevelCommasOnly)
{
    // The quoted comma in drawtext and the spaces around stages do not split anything, and the
    // labels around hflip are not part of its name.
    auto s = splitFilterChain("scale=80:60, nativeeq=10:0 ,drawtext=text='a,b',[in]hflip[out],pad=w=iw+2");
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[1].name, "nativeeq");
    EXPECT_EQ(s[1].args, "10:0");
    EXPECT_EQ(s[2].text, "drawtext=text='a,b'");
    EXPECT_EQ(s[3].name, "hflip");
    EXPECT_EQ(s[4].args, "w=iw+2");
    EXPECT_TRUE(splitFilterChain("").empty());
}

TEST(FilterChainRun, NativeStageBetweenBuiltInRunsWithOddSize)
{
    registerNativeFilter("testfill", [](const std::string&, std::string&) { return std::make_unique<FillFilter>(); });
    FilterChain chain;
    std::string err;
    VideoFormat in{160, 120, AV_PIX_FMT_RGB24, {1, 1}, {25, 1}};
    // The scale runs in RGB24 while testfill takes only YUV420P, so configure must place a
    // conversion before the native stage.
    ASSERT_TRUE(chain.configure("scale=81:61,testfill,hflip,format=yuv420p", in, 2, err)) << err;
    EXPECT_EQ(chain.outputFormat().width, 81);
    EXPECT_EQ(chain.outputFormat().height, 61);
    FillFilter::calls = 0;
    auto out = runChain(chain, 3, 160, 120, AV_PIX_FMT_RGB24);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(FillFilter::calls, 3);
    const AVFrame* f = out.back().get();
    EXPECT_EQ(f->width, 81);
    // Every chroma byte of the odd-sized frame, including the last column and row, is written.
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 41; ++x)
            ASSERT_EQ(f->data[1][y * f->linesize[1] + x], 90) << x << "," << y;
    // Row 60, column 80 is the last luma pixel of an 81x61 frame, and hflip leaves the uniform
    // fill unchanged.
    EXPECT_EQ(f->data[0][60 * f->linesize[0] + 80], 200);
    EXPECT_EQ(out[1]->pts, 40000);
}

TEST(FilterChainRun, ColourFilterOfTheSuiteRunsNatively)
{
    RegisterNativeEq(true);
    FilterChain chain;
    std::string err;
    VideoFormat in{33, 17, AV_PIX_FMT_YUV420P, {1, 1}, {25, 1}};
    ASSERT_TRUE(chain.configure("yadif,nativeeq=60:0", in, 1, err)) << err;
    auto out = runChain(chain, 2, 33, 17, AV_PIX_FMT_YUV420P);
    ASSERT_FALSE(out.empty());
    // Row 16, column 32 is the bottom-right pixel of the 33x17 grey frame, so the odd edge is
    // brightened above 128 too.
    EXPECT_GT(out.back()->data[0][16 * out.back()->linesize[0] + 32], 128);  // brighter
}

TEST(FilterChainRun, EmptyChainPassesFramesAndBadChainsFail)
{
    FilterChain pass;
    std::string err;
    VideoFormat in{16, 16, AV_PIX_FMT_YUV420P, {1, 1}, {25, 1}};
    ASSERT_TRUE(pass.configure("", in, 1, err));
    EXPECT_EQ(runChain(pass, 2, 16, 16, AV_PIX_FMT_YUV420P).size(), 2u);
    FilterChain bad;
    // An unknown filter name makes configure fail, and the error text names that filter.
    EXPECT_FALSE(bad.configure("nosuchfilter=1", in, 1, err));
    EXPECT_NE(err.find("nosuchfilter"), std::string::npos);
}
