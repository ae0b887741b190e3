// An open media file moved to another time: what it reads next starts there, on the same time
// line, whether its decoding thread is busy, has ended or has not started yet.

#include "MediaTestSupport.h"

#include "platform/media/InputSource.h"

#include <cmath>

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
        InputRequest req;
        req.url = ramp().toStdString();
        if (openedAt > 0)
            req.options.startUs = openedAt;
        std::string error;
        auto s = openInputSource(req, error);
        ASSERT_TRUE(s) << error;
        const StreamFacts* v = s->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
        const StreamFacts* a = s->facts().defaultStream(AVMEDIA_TYPE_AUDIO);
        ASSERT_TRUE(v && a);
        ASSERT_EQ(s->selectStreams(v->index, a->index), 0);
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

}  // namespace
}  // namespace media::test
