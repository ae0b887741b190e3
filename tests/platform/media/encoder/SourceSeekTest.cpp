// An open media file moved to another time: what it reads next starts there, on the same time
// line, whether its decoding thread is busy, has ended or has not started yet.

#include "MediaTestSupport.h"

#include "platform/media/input/InputSource.h"

#include <cmath>
#include <utility>
#include <vector>

namespace media::test {
namespace {

class SourceSeek : public EncoderTest {
protected:
    // 2 s, 25 fps, 64x48 picture of luma 16 + 4n (a key picture every 12th), stereo sine.
    QString ramp()
    {
        if (QFile::exists(path("ramp.mp4")))
            return path("ramp.mp4");
        return makeClip("ramp.mp4", {"-f", "lavfi", "-i",
                                     "nullsrc=s=64x48:r=25:d=2,geq=lum='16+4*N':cb=128:cr=128,format=yuv420p", "-f",
                                     "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2",
                                     "-c:v", "libx264", "-qp", "0", "-bf", "2", "-x264-params",
                                     "keyint=12:min-keyint=12:scenecut=0", "-c:a", "aac", "-shortest"});
    }

    static int frameIndex(const AVFrame* f)
    {
        return int(std::lround((f->data[0][f->linesize[0] * (f->height / 2) + f->width / 2] - 16) / 4.0));
    }

    // The ramp opened at openedAt (0: its start), its picture and sound chosen.
    std::unique_ptr<InputSource> openRamp(int64_t openedAt, bool viewer = false)
    {
        InputRequest req;
        req.url = ramp().toStdString();
        req.lastPictureStays = viewer;
        if (openedAt > 0)
            req.options.startUs = openedAt;
        std::string error;
        auto s = openInputSource(req, error);
        EXPECT_TRUE(s) << error;
        const StreamFacts* v = s ? s->facts().defaultStream(AVMEDIA_TYPE_VIDEO) : nullptr;
        const StreamFacts* a = s ? s->facts().defaultStream(AVMEDIA_TYPE_AUDIO) : nullptr;
        EXPECT_TRUE(v && a);
        if (!v || !a || s->selectStreams(v->index, a->index) != 0)
            return nullptr;
        return s;
    }

    struct Next {
        int64_t videoPts = AV_NOPTS_VALUE;
        int index = -1;
        int64_t audioPts = AV_NOPTS_VALUE;
    };
    // The first picture and sound read from now on.
    static Next next(InputSource& s)
    {
        Next n;
        MediaFrame f;
        while ((n.videoPts == AV_NOPTS_VALUE || n.audioPts == AV_NOPTS_VALUE) && s.read(f) == 0) {
            if (f.type == AVMEDIA_TYPE_VIDEO && n.videoPts == AV_NOPTS_VALUE) {
                n.videoPts = f.frame->pts;
                n.index = frameIndex(f.frame.get());
            } else if (f.type == AVMEDIA_TYPE_AUDIO && n.audioPts == AV_NOPTS_VALUE) {
                n.audioPts = f.frame->pts;
            }
        }
        return n;
    }
};

TEST_F(SourceSeek, ReadingGoesOnFromThePlaceOnTheSameTimeLine)
{
    // Opened at the file's start and at 0.4 s (times then count from there).
    for (const int64_t openedAt : {int64_t(0), int64_t(400000)}) {
        SCOPED_TRACE(openedAt);
        auto s = openRamp(openedAt);
        ASSERT_TRUE(s);
        // Before the first read, while the decoding thread fills its queue, and after the end.
        struct Case {
            int64_t fileUs;
            bool keyFrame;
            bool readToEnd;   // read everything before the next move
        };
        const Case cases[] = {{1200000, false, false}, {1520000, false, false}, {480000, false, true},
                              {1100000, true, true},   {400000, false, false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.fileUs);
            ASSERT_EQ(s->seek(c.fileUs - openedAt, c.keyFrame), 0);
            const Next n = next(*s);
            if (c.keyFrame) {
                EXPECT_EQ(n.index, 24);   // the key picture before frame 27
            } else {
                EXPECT_EQ(n.index, int(c.fileUs / 40000));
                EXPECT_EQ(n.videoPts, c.fileUs - openedAt);
                EXPECT_LE(n.audioPts, c.fileUs - openedAt);
                EXPECT_GT(n.audioPts, c.fileUs - openedAt - 50000);
            }
            int pictures = 1;
            if (c.readToEnd) {
                MediaFrame f;
                int r;
                while ((r = s->read(f)) == 0)
                    pictures += f.type == AVMEDIA_TYPE_VIDEO;
                EXPECT_EQ(r, AVERROR_EOF);
                EXPECT_EQ(pictures, 50 - n.index);
            }
        }
    }
}

TEST_F(SourceSeek, APlacePastTheLastPictureGetsItOnlyForAViewer)
{
    // Frame 49 shows from 1.96 s to the end. A viewer's source gives it, at its own time, for a
    // start or a place inside that time, at the end or beyond; a conversion's gets no picture
    // there. Elsewhere both keep the first picture at or after the place, and nothing more.
    for (const bool viewer : {true, false}) {
        SCOPED_TRACE(viewer ? "viewer" : "conversion");
        for (const int64_t openedAt : {int64_t(0), int64_t(1980000)}) {
            SCOPED_TRACE(openedAt);
            auto s = openRamp(openedAt, viewer);
            ASSERT_TRUE(s);
            // The pictures read to the end: time on the file's time line and frame.
            const auto pictures = [&] {
                std::vector<std::pair<int64_t, int>> all;
                MediaFrame f;
                while (s->read(f) == 0)
                    if (f.type == AVMEDIA_TYPE_VIDEO)
                        all.emplace_back(f.frame->pts + openedAt, frameIndex(f.frame.get()));
                return all;
            };
            using Pictures = std::vector<std::pair<int64_t, int>>;
            const Pictures last = viewer ? Pictures{{1960000, 49}} : Pictures{};
            if (openedAt > 0) {
                EXPECT_EQ(pictures(), last);
                continue;
            }
            for (const int64_t at : {int64_t(1970000), int64_t(2000000), int64_t(3000000), int64_t(1500000)}) {
                SCOPED_TRACE(at);
                ASSERT_EQ(s->seek(at, false), 0);
                const Pictures got = pictures();
                if (at < 1960000) {
                    ASSERT_EQ(got.size(), 12u);
                    EXPECT_EQ(got.front(), std::make_pair(int64_t(1520000), 38));
                } else {
                    EXPECT_EQ(got, last);
                }
            }
        }
    }
}

}  // namespace
}  // namespace media::test
