// The picture track on its own: made-up pictures in, the encoder's packets decoded back. A
// turned picture, a placed one, each picture at its own time when the frame rate changes, and
// the hooks that draw on the pictures.

#include "platform/media/conversion/Encoder.h"
#include "platform/media/conversion/PictureTrack.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

using namespace media;

namespace picture_track_test {
namespace {

struct Source {
    int width, height;
    AVRational rate;
    AVRational sampleAspect{1, 1};
    int pictures;
    // Film as NTSC discs carry it: at the 29.97 rate, pictures of three fields and two by turns,
    // each timed on the fields and the longer ones saying so by their repeat count.
    bool filmFlags = false;
};

// What the track was given and what came out.
struct Written {
    std::vector<QImage> frames;    // the encoder's frames, decoded, as RGB32
    std::vector<int64_t> stamps;   // their pts, in output frames
    std::vector<std::pair<int, int64_t>> outputHooks;  // frame number and time of each call
    int inputHooks = 0;
};

struct TrackCase {
    const char* name;
    Source source;
    const char* options;
    // Picture k of the source, drawn.
    std::function<QImage(int k, int w, int h)> draw;
    std::function<void(THookInfo&)> outputHook;  // empty: none
    std::function<void(const Written&)> check;
};

void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }

FramePtr frameOf(const QImage& image, int64_t ptsUs, AVRational sar)
{
    FramePtr f = makeFrame();
    f->format = AV_PIX_FMT_BGRA;
    f->width = image.width();
    f->height = image.height();
    EXPECT_GE(av_frame_get_buffer(f.get(), 0), 0);
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(f->data[0] + y * f->linesize[0], rgb.constScanLine(y), size_t(rgb.width()) * 4);
    f->pts = ptsUs;
    f->sample_aspect_ratio = sar;
    return f;
}

QImage imageOf(const AVFrame* f)
{
    QImage out(f->width, f->height, QImage::Format_RGB32);
    SwsContext* sws = sws_getContext(f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                                     AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    uint8_t* dst[4] = {out.bits()};
    int lines[4] = {int(out.bytesPerLine())};
    sws_scale(sws, f->data, f->linesize, 0, f->height, dst, lines);
    sws_freeContext(sws);
    return out;
}

// Runs the case's pictures through a track and decodes what its encoder gave.
Written runTrack(const TrackCase& c)
{
    Written w;
    ParsedOutputOptions o;
    std::string error;
    EXPECT_TRUE(parseOutputOptions(c.options, {}, o, error)) << error;
    const AVOutputFormat* format = av_guess_format(o.format.c_str(), nullptr, nullptr);
    const AVCodec* codec = avcodec_find_encoder_by_name(o.videoCodec.c_str());
    if (!format || !codec) {
        ADD_FAILURE() << "no " << o.format << " or " << o.videoCodec;
        return w;
    }
    StreamFacts facts;
    facts.type = AVMEDIA_TYPE_VIDEO;
    facts.width = c.source.width;
    facts.height = c.source.height;
    facts.pixelFormat = AV_PIX_FMT_BGRA;
    facts.frameRate = c.source.rate;
    facts.sampleAspect = c.source.sampleAspect;

    std::vector<PacketPtr> packets;
    PictureTrack::Outlet outlet;
    outlet.encode = [&](AVCodecContext* ctx, AVStream*, const AVFrame* frame) {
        EXPECT_GE(avcodec_send_frame(ctx, frame), 0);
        for (PacketPtr p = makePacket(); avcodec_receive_packet(ctx, p.get()) == 0; p = makePacket())
            packets.push_back(std::move(p));
    };
    outlet.inputHook = [&](THookInfo&) { ++w.inputHooks; };
    if (c.outputHook)
        outlet.outputHook = [&](THookInfo& info) {
            w.outputHooks.emplace_back(info.FrameNumber, info.PTS);
            c.outputHook(info);
        };
    PictureTrack track(facts, format, codec, o, outlet);
    for (int k = 0; k < c.source.pictures; ++k) {
        const int64_t fields = c.source.filmFlags ? 5 * (k / 2) + 3 * (k % 2) : 2 * k;
        FramePtr picture = frameOf(c.draw(k, c.source.width, c.source.height),
                                   av_rescale(fields, int64_t(1000000) * c.source.rate.den, 2 * c.source.rate.num),
                                   c.source.sampleAspect);
        picture->repeat_pict = c.source.filmFlags && k % 2 == 0 ? 1 : 0;
        track.take(std::move(picture));
    }
    track.finish(false);
    EXPECT_EQ(track.frames(), int64_t(packets.size()));

    CodecContextPtr dec(avcodec_alloc_context3(avcodec_find_decoder(codec->id)));
    AVCodecParameters* par = avcodec_parameters_alloc();
    avcodec_parameters_from_context(par, track.encoder());
    avcodec_parameters_to_context(dec.get(), par);
    avcodec_parameters_free(&par);
    EXPECT_GE(avcodec_open2(dec.get(), dec->codec, nullptr), 0);
    FramePtr f = makeFrame();
    auto drain = [&] {
        while (avcodec_receive_frame(dec.get(), f.get()) == 0) {
            w.frames.push_back(imageOf(f.get()));
            w.stamps.push_back(f->pts);
        }
    };
    for (const PacketPtr& p : packets) {
        EXPECT_GE(avcodec_send_packet(dec.get(), p.get()), 0);
        drain();
    }
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    return w;
}

QImage halves(int w, int h, QColor first, QColor second, bool across)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, (across ? x < w / 2 : y < h / 2) ? first : second);
    return img;
}

bool near(QColor a, QColor b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Picture k of a counted source: a grey whose level says k.
QImage counted(int k, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 20 + 4 * k));
    return img;
}

// The pictures the output frames show, by their levels.
std::vector<int> shown(const Written& w, size_t count)
{
    std::vector<int> k;
    for (size_t i = 0; i < std::min(count, w.frames.size()); ++i)
        k.push_back((w.frames[i].pixelColor(2, 2).blue() - 20 + 2) / 4);
    return k;
}

// Every one of the pictures shown, in order, and the frames that show one twice at least
// `spread` apart.
void everyPictureInTurn(const Written& w, int pictures, int spread)
{
    const std::vector<int> k = shown(w, w.frames.size());
    int lastTwice = -spread;
    for (int i = 0; i < int(k.size()); ++i) {
        const int before = i > 0 ? k[i - 1] : -1;
        EXPECT_TRUE(k[i] == before || k[i] == before + 1) << "frame " << i << " shows " << k[i] << " after " << before;
        if (k[i] != before)
            continue;
        EXPECT_GE(i - lastTwice, spread) << "frame " << i << " shows " << k[i] << " twice";
        lastTwice = i;
    }
    ASSERT_FALSE(k.empty());
    EXPECT_EQ(k.back(), pictures - 1);
}

// The exact pictures a -r 25 output shows, as the tool's fps filter gives them: each from the
// output frame its time falls on (the nearest), a later one on the same frame taking it.
const TrackCase kTrackCases[] = {
    {"ATurnedPicture", {64, 32, {25, 1}, {1, 1}, 3}, "-f nut -c:v rawvideo -pix_fmt bgra -vf transpose=clock",
     [](int, int w, int h) { return halves(w, h, Qt::red, Qt::blue, true); }, {},
     [](const Written& w) {
         ASSERT_EQ(w.frames.size(), 3u);
         EXPECT_EQ(w.frames[0].size(), QSize(32, 64));
         EXPECT_TRUE(near(w.frames[0].pixelColor(16, 4), Qt::red)) << "the left side goes to the top";
         EXPECT_TRUE(near(w.frames[0].pixelColor(16, 60), Qt::blue));
     }},
    // FLV1 cannot say its pixels are wide: the picture (shown 128x48) sits in the middle of the
    // frame, bars above and below.
    {"APlacedPicture", {64, 48, {25, 1}, {2, 1}, 3}, "-f flv -c:v flv -q:v 2",
     [](int, int w, int h) { return halves(w, h, Qt::white, Qt::white, true); }, {},
     [](const Written& w) {
         ASSERT_EQ(w.frames.size(), 3u);
         EXPECT_EQ(w.frames[0].size(), QSize(64, 48));
         EXPECT_TRUE(near(w.frames[0].pixelColor(32, 4), Qt::black, 40));
         EXPECT_TRUE(near(w.frames[0].pixelColor(32, 24), Qt::white, 40));
         EXPECT_TRUE(near(w.frames[0].pixelColor(32, 44), Qt::black, 40));
     }},
    {"FifteenToTwentyFive", {16, 16, {15, 1}, {1, 1}, 15}, "-f nut -c:v rawvideo -pix_fmt bgra -r 25", counted, {},
     [](const Written& w) {
         EXPECT_EQ(shown(w, 12), (std::vector<int>{0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6}));
     }},
    {"NtscToTwentyFive", {16, 16, {30000, 1001}, {1, 1}, 30}, "-f nut -c:v rawvideo -pix_fmt bgra -r 25", counted, {},
     [](const Written& w) {
         EXPECT_EQ(shown(w, 12), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13}));
     }},
    {"FiftyToTwentyFive", {16, 16, {50, 1}, {1, 1}, 40}, "-f nut -c:v rawvideo -pix_fmt bgra -r 25", counted, {},
     [](const Written& w) {
         EXPECT_EQ(shown(w, 12), (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}));
     }},
    // A film's pictures stand evenly in its time though they start on the fields unevenly: all
    // are kept, the ones doubled spread out (one in 24 at 25, one in 4 at 29.97).
    {"FlaggedFilmToTwentyFive", {16, 16, {30000, 1001}, {1, 1}, 48, true}, "-f nut -c:v rawvideo -pix_fmt bgra -r 25",
     counted, {}, [](const Written& w) { everyPictureInTurn(w, 48, 20); }},
    {"FlaggedFilmAtItsOwnRate", {16, 16, {30000, 1001}, {1, 1}, 48, true}, "-f nut -c:v rawvideo -pix_fmt bgra",
     counted, {}, [](const Written& w) { everyPictureInTurn(w, 48, 4); }},
    // The output hook paints each frame green until it asks not to be called again (on frame 3);
    // its frames are numbered and timed on the output's clock.
    {"TheOutputHookDrawsUntilItStops", {32, 16, {25, 1}, {1, 1}, 6}, "-f nut -c:v rawvideo -pix_fmt bgra",
     [](int, int w, int h) { return halves(w, h, Qt::red, Qt::red, true); },
     [](THookInfo& info) {
         info.Bitmap->fill(Qt::green);
         info.StopHook = info.FrameNumber == 3;
     },
     [](const Written& w) {
         ASSERT_EQ(w.frames.size(), 6u);
         for (int i = 0; i < 6; ++i)
             EXPECT_TRUE(near(w.frames[i].pixelColor(8, 8), i <= 3 ? QColor(Qt::green) : QColor(Qt::red))) << i;
         EXPECT_EQ(w.outputHooks, (std::vector<std::pair<int, int64_t>>{{0, 0}, {1, 40000}, {2, 80000}, {3, 120000}}));
         EXPECT_EQ(w.inputHooks, 6);
     }},
};

class PictureTrackTrackCases : public ::testing::TestWithParam<TrackCase> {};

TEST_P(PictureTrackTrackCases, GivesTheFramesItsContractSays)
{
    const Written w = runTrack(GetParam());
    ASSERT_FALSE(::testing::Test::HasFailure());
    for (size_t i = 0; i < w.stamps.size(); ++i)
        EXPECT_EQ(w.stamps[i], int64_t(i)) << "one frame after the other on the output's clock";
    GetParam().check(w);
}

INSTANTIATE_TEST_SUITE_P(Track, PictureTrackTrackCases, ::testing::ValuesIn(kTrackCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace picture_track_test
