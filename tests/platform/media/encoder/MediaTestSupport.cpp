/*
 * Reads back what the encoder tests produce by calling libavformat and libavcodec directly, and
 * provides the EncoderTest fixture. probe fills a Probed record with the container, its chapters
 * and its streams. decodeStream opens a decoder for one stream and hands each decoded frame to a
 * callback until the callback returns false; decodedPicture, frameColour, channelPeaks,
 * heardTracks and pictureEnd are built on it, while firstCue decodes subtitles itself. The fixture
 * makes input clips with the ffmpeg tool in its own temporary directory. runToEnd runs an encoder
 * inside a local event loop and appends terminate and progress events to terminates_ and
 * progress_, which convertWhole and the tests then read.
 */
#include "MediaTestSupport.h"

#include "platform/media/FFmpegUtil.h"
#include "tests/support/ToolRun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace media::test {

// Qt needs argc and argv to stay valid for as long as the application lives, so they are static.
// The application is created at most once and never deleted, so later calls only reset the log
// level.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "encoder_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    av_log_set_level(AV_LOG_QUIET);
}

// Returns the first stream of that type in file order, or nullptr when there is none. The pointer
// points into streams and stays valid only while this Probed is alive and streams is unchanged.
const ProbedStream* Probed::first(const std::string& type) const
{
    for (const auto& s : streams)
        if (s.type == type)
            return &s;
    return nullptr;
}

const ProbedStream* Probed::cover() const
{
    for (const auto& s : streams)
        if (s.cover)
            return &s;
    return nullptr;
}

// When the file cannot be opened or its streams cannot be analysed, the result has ok false and
// every other field at its default.
Probed probe(const QString& file)
{
    Probed p;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, file.toUtf8().constData(), nullptr, nullptr) < 0)
        return p;
    InputFormatPtr holder(ctx);
    if (avformat_find_stream_info(ctx, nullptr) < 0)
        return p;
    p.ok = true;
    p.format = ctx->iformat->name;
    // The container duration is in AV_TIME_BASE microseconds, so 1500000 becomes 1.5 s. An unknown
    // duration (AV_NOPTS_VALUE is negative) or a zero duration gives 0.
    p.duration = ctx->duration > 0 ? ctx->duration / 1e6 : 0;
    if (const AVDictionaryEntry* e = av_dict_get(ctx->metadata, "title", nullptr, 0))
        p.title = e->value;
    if (const AVDictionaryEntry* e = av_dict_get(ctx->metadata, "creation_time", nullptr, 0))
        p.creationTime = e->value;
    for (unsigned i = 0; i < ctx->nb_chapters; ++i) {
        const AVChapter* c = ctx->chapters[i];
        ProbedChapter ch;
        // Chapter times are counted in each chapter's own time base: a start of 90000 in 1/90000
        // gives 1.0 s.
        ch.start = c->start * av_q2d(c->time_base);
        ch.end = c->end * av_q2d(c->time_base);
        if (const AVDictionaryEntry* e = av_dict_get(c->metadata, "title", nullptr, 0))
            ch.title = e->value;
        p.chapters.push_back(ch);
    }
    // Streams of any other type are skipped, so s.index keeps the file's numbering and can differ
    // from the position in streams.
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters* c = ctx->streams[i]->codecpar;
        ProbedStream s;
        if (c->codec_type == AVMEDIA_TYPE_VIDEO)
            s.type = "video";
        else if (c->codec_type == AVMEDIA_TYPE_AUDIO)
            s.type = "audio";
        else if (c->codec_type == AVMEDIA_TYPE_SUBTITLE)
            s.type = "subtitle";
        else if (c->codec_type == AVMEDIA_TYPE_ATTACHMENT)
            s.type = "attachment";
        else
            continue;
        s.index = int(i);
        s.codec = avcodec_get_name(c->codec_id);
        s.width = c->width;
        s.height = c->height;
        s.channels = c->ch_layout.nb_channels;
        s.sampleRate = c->sample_rate;
        s.tag = c->codec_tag;
        const AVStream* st = ctx->streams[i];
        if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "language", nullptr, 0))
            s.language = e->value;
        if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "title", nullptr, 0))
            s.title = e->value;
        s.isDefault = st->disposition & AV_DISPOSITION_DEFAULT;
        s.isForced = st->disposition & AV_DISPOSITION_FORCED;
        if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "filename", nullptr, 0))
            s.fileName = e->value;
        s.cover = st->disposition & AV_DISPOSITION_ATTACHED_PIC;
        s.primaries = av_color_primaries_name(c->color_primaries);
        s.transfer = av_color_transfer_name(c->color_trc);
        s.matrix = av_color_space_name(c->color_space);
        s.range = av_color_range_name(c->color_range);
        // Only checks whether rotation data is present, not which angle it gives.
        s.displayMatrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr) != nullptr;
        // Prefers the average rate and falls back to r_frame_rate when the average is unset (num
        // 0). A zero denominator gives 0 rather than a division, and 30000/1001 gives 29.97.
        AVRational fr = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        s.frameRate = fr.den > 0 ? av_q2d(fr) : 0;
        s.bitRate = c->bit_rate;
        size_t size = 0;
        // The CPB side data is read only when it is at least one whole AVCPBProperties long;
        // otherwise maxBitRate and bufferSize stay 0.
        if (const auto* cpb = reinterpret_cast<const AVCPBProperties*>(
                av_stream_get_side_data(st, AV_PKT_DATA_CPB_PROPERTIES, &size));
            cpb && size >= sizeof(AVCPBProperties)) {
            s.maxBitRate = cpb->max_bitrate;
            s.bufferSize = cpb->buffer_size;
        }
        p.streams.push_back(s);
    }
    return p;
}

namespace {

// Decodes the best stream of a type, or the stream numbered index; calls fn for each frame
// until it returns false.
template <typename Fn>
bool decodeStream(const QString& file, AVMediaType type, Fn fn, int index = -1)
{
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, file.toUtf8().constData(), nullptr, nullptr) < 0)
        return false;
    InputFormatPtr holder(ctx);
    if (avformat_find_stream_info(ctx, nullptr) < 0)
        return false;
    // A negative index lets libavformat pick the best stream of the type. A given index is still
    // range-checked below.
    if (index < 0)
        index = av_find_best_stream(ctx, type, -1, -1, nullptr, 0);
    if (index < 0 || index >= int(ctx->nb_streams))
        return false;
    const AVCodec* codec = avcodec_find_decoder(ctx->streams[index]->codecpar->codec_id);
    CodecContextPtr dec(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(dec.get(), ctx->streams[index]->codecpar);
    if (avcodec_open2(dec.get(), codec, nullptr) < 0)
        return false;
    PacketPtr pkt = makePacket();
    FramePtr frame = makeFrame();
    // Set to false as soon as fn returns false; this stops both the frame draining and the packet
    // reading.
    bool more = true;
    // Takes every frame the decoder has ready. Each frame is unreferenced after fn so that the
    // same AVFrame can be reused.
    auto drain = [&] {
        while (more && avcodec_receive_frame(dec.get(), frame.get()) == 0) {
            more = fn(frame.get());
            av_frame_unref(frame.get());
        }
    };
    // Packets of other streams are read and then dropped.
    while (more && av_read_frame(ctx, pkt.get()) >= 0) {
        if (pkt->stream_index == index && avcodec_send_packet(dec.get(), pkt.get()) >= 0)
            drain();
        av_packet_unref(pkt.get());
    }
    // A null packet flushes the decoder, so frames it still holds back reach fn, unless fn has
    // already stopped.
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    // Returns true even when no frame was decoded or fn stopped early, so callers use their own
    // state to tell.
    return true;
}

// A decoded sound frame as interleaved s16 samples in the layout given, its channels mixed or
// spread as the resampler does.
std::vector<int16_t> samplesIn(AVFrame* f, AVChannelLayout layout)
{
    // Input and output rates are the same, so only the sample format and channel layout change.
    // The output is packed, so one plane holds every interleaved channel.
    SwrContext* swr = nullptr;
    swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, f->sample_rate, &f->ch_layout,
                        static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    swr_init(swr);
    // The output has room for the input's sample count plus 128 spare samples per channel.
    const int room = f->nb_samples + 128;
    std::vector<int16_t> buf(size_t(room) * layout.nb_channels);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(buf.data())};
    const int n = swr_convert(swr, out, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    swr_free(&swr);
    // swr_convert returns samples per channel, or a negative error, which gives an empty vector.
    // For stereo, n = 1024 leaves 2048 values.
    buf.resize(size_t(std::max(n, 0)) * layout.nb_channels);
    return buf;
}

}  // namespace

QImage decodedPicture(const QString& file, int n)
{
    int k = 0;
    QImage picture;
    decodeStream(file, AVMEDIA_TYPE_VIDEO, [&](AVFrame* f) {
        // Skips the first n frames, counting from 0, so n = 0 takes the first frame. The picture
        // stays null when the file has no frame n.
        if (k++ < n)
            return true;
        // On little-endian hosts, Format_RGB32 pixels lie in memory as B, G, R, A, which is why
        // the conversion target is BGRA. Source and target have the same size, so only the pixel
        // format is converted.
        picture = QImage(f->width, f->height, QImage::Format_RGB32);
        SwsContext* sws = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                         f->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        uint8_t* dst[1] = {picture.bits()};
        int ls[1] = {int(picture.bytesPerLine())};
        sws_scale(sws, f->data, f->linesize, 0, f->height, dst, ls);
        sws_freeContext(sws);
        // Returning false stops decoding once the wanted picture has been taken.
        return false;
    });
    return picture;
}

bool frameColour(const QString& file, int n, double rgb[3])
{
    const QImage picture = decodedPicture(file, n);
    if (picture.isNull())
        return false;
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            sum[0] += qRed(c), sum[1] += qGreen(c), sum[2] += qBlue(c);
        }
    for (int c = 0; c < 3; ++c)
        rgb[c] = sum[c] / (double(picture.width()) * picture.height());
    return true;
}

bool channelPeaks(const QString& file, int peaks[2])
{
    peaks[0] = peaks[1] = 0;
    bool any = false;
    decodeStream(file, AVMEDIA_TYPE_AUDIO, [&](AVFrame* f) {
        any = true;
        // The buffer is interleaved stereo, so even positions belong to the left channel and odd
        // ones to the right. A mono source is spread to both.
        const std::vector<int16_t> buf = samplesIn(f, AV_CHANNEL_LAYOUT_STEREO);
        for (size_t i = 0; i < buf.size(); ++i)
            peaks[i % 2] = std::max(peaks[i % 2], std::abs(int(buf[i])));
        return true;
    });
    // True once any audio frame was decoded, even if it was silent.
    return any;
}

std::vector<HeardTrack> heardTracks(const QString& file)
{
    std::vector<HeardTrack> tracks;
    const Probed p = probe(file);
    for (const ProbedStream& s : p.streams) {
        if (s.type != "audio")
            continue;
        // low and rising persist across frames, so a crossing that spans a frame boundary still
        // counts.
        int64_t samples = 0, rising = 0;
        int rate = 0;
        bool low = false;
        // Each audio stream is decoded by its own index, so every track is heard and not only the
        // best one.
        decodeStream(
            file, AVMEDIA_TYPE_AUDIO,
            [&](AVFrame* f) {
                const std::vector<int16_t> buf = samplesIn(f, AV_CHANNEL_LAYOUT_MONO);
                // A crossing counts from below -kFloor to above it: the encoders' near-silent
                // priming crosses zero at random.
                constexpr int kFloor = 200;
                for (const int16_t v : buf) {
                    if (v < -kFloor)
                        low = true;
                    else if (v > kFloor && low) {
                        ++rising;
                        low = false;
                    }
                }
                // Mono mixing makes this a count of samples per channel.
                samples += int64_t(buf.size());
                rate = f->sample_rate;
                return true;
            },
            s.index);
        HeardTrack t;
        // A stream that decoded nothing keeps hz and seconds at 0 but still gets an entry, so the
        // result lines up with the file's audio streams.
        if (rate > 0 && samples > 0) {
            t.seconds = double(samples) / rate;
            // For example, 88200 samples at 44100 Hz is 2 s, and 880 rising crossings over those 2
            // s gives 440 Hz.
            t.hz = rising / t.seconds;
        }
        tracks.push_back(t);
    }
    return tracks;
}

double pictureEnd(const QString& file)
{
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, file.toUtf8().constData(), nullptr, nullptr) < 0)
        return 0;
    InputFormatPtr holder(ctx);
    if (avformat_find_stream_info(ctx, nullptr) < 0)
        return 0;
    const int index = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return 0;
    const AVStream* st = ctx->streams[index];
    // start_time is in microseconds and is subtracted at the end, so the result counts from the
    // file's start.
    const double start = ctx->start_time != AV_NOPTS_VALUE ? ctx->start_time / 1e6 : 0;
    // This is one frame's duration from the average or real frame rate: 25 fps gives 0.04 s.
    const double frame = av_q2d(av_inv_q(st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate));
    double end = 0;
    decodeStream(file, AVMEDIA_TYPE_VIDEO, [&](AVFrame* f) {
        if (f->best_effort_timestamp != AV_NOPTS_VALUE)
            end = std::max(end, f->best_effort_timestamp * av_q2d(st->time_base) + frame);
        return true;
    });
    return end - start;
}

Cue firstCue(const QString& file)
{
    Cue cue;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, file.toUtf8().constData(), nullptr, nullptr) < 0)
        return cue;
    InputFormatPtr holder(ctx);
    if (avformat_find_stream_info(ctx, nullptr) < 0)
        return cue;
    const int index = av_find_best_stream(ctx, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    if (index < 0)
        return cue;
    const AVStream* st = ctx->streams[index];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    CodecContextPtr dec(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(dec.get(), st->codecpar);
    // avcodec_parameters_to_context does not carry the stream's time base, so it is set here for
    // the decoder.
    dec->pkt_timebase = st->time_base;
    if (avcodec_open2(dec.get(), codec, nullptr) < 0)
        return cue;
    PacketPtr pkt = makePacket();
    // Reading stops once any text has been collected; cues that decode to empty text keep the loop
    // going.
    while (cue.text.empty() && av_read_frame(ctx, pkt.get()) >= 0) {
        AVSubtitle sub{};
        int got = 0;
        if (pkt->stream_index == index && avcodec_decode_subtitle2(dec.get(), &sub, &got, pkt.get()) >= 0 && got) {
            for (unsigned i = 0; i < sub.num_rects; ++i) {
                // A dialogue line: ReadOrder, Layer, Style, Name, MarginL, MarginR, MarginV, Effect, Text.
                std::string line = sub.rects[i]->ass ? sub.rects[i]->ass : "";
                // Removes at most eight leading comma-separated fields, so commas inside the text
                // survive: "0,0,Default,,0,0,0,,Hello, world" leaves "Hello, world".
                for (int field = 0; field < 8 && line.find(',') != std::string::npos; ++field)
                    line.erase(0, line.find(',') + 1);
                // The text of several rects is joined with no separator.
                cue.text += line;
            }
            // The times come from the packet, in the stream's time base, not from the AVSubtitle.
            cue.start = pkt->pts * av_q2d(st->time_base);
            cue.end = (pkt->pts + pkt->duration) * av_q2d(st->time_base);
            avsubtitle_free(&sub);
        }
        av_packet_unref(pkt.get());
    }
    return cue;
}

void EncoderTest::SetUp()
{
    // Runs before the assertion so that the application exists even if the fixture then fails. A
    // fatal failure in SetUp skips the test body.
    ensureApplication();
    ASSERT_TRUE(dir_.isValid());
}

QString EncoderTest::makeClip(const QString& name, const QStringList& args)
{
    // -v error limits the tool's output to errors, and -y overwrites an existing file. The path is
    // returned even when the tool failed, because the check is only an expectation.
    QStringList all = {"-v", "error", "-y"};
    all << args << path(name);
    const ToolResult tool = runTool(QStringLiteral("ffmpeg"), all);
    EXPECT_TRUE(tool.ok()) << tool.errors.toStdString();
    return path(name);
}

QString EncoderTest::smallClip()
{
    // Reuses the clip within one test; each test gets a new fixture and so a new temporary
    // directory.
    if (QFile::exists(path("small.mp4")))
        return path("small.mp4");
    // -t 2 cuts both endless lavfi sources to two seconds.
    return makeClip("small.mp4", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi", "-i",
                                  "sine=frequency=440:sample_rate=44100", "-t", "2", "-ac", "2", "-c:v",
                                  "libx264", "-preset", "ultrafast", "-c:a", "aac"});
}

bool EncoderTest::runToEnd(TFFEncoder& encoder, int threads, int timeoutMs)
{
    QEventLoop loop;
    bool ended = false;
    // The handlers are connected before Start, so events emitted during Start itself are not lost.
    // terminates_ is not cleared here, so events keep adding up across runs.
    auto c1 = QObject::connect(&encoder, &TFFEncoder::OnTerminate, &loop,
                               [&](TFFEncoder*, const TTerminateInfo& info) {
                                   terminates_.push_back(info);
                                   // A negative TaskIndex marks the end of the whole run; per-task
                                   // terminate events only get recorded.
                                   if (info.TaskIndex < 0) {
                                       ended = true;
                                       loop.quit();
                                   }
                               });
    auto c2 = QObject::connect(&encoder, &TFFEncoder::OnProgress, &loop,
                               [&](TFFEncoder*, const TProgressInfo& info) { progress_.push_back(info); });
    // On timeout the loop quits with ended still false.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    encoder.Start(threads);
    // The terminate event may already have arrived during Start, and then the loop is not entered
    // at all.
    if (!ended)
        loop.exec();
    // The handlers capture locals by reference, and those locals end at return.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    return ended;
}

void EncoderTest::convertWhole(const QString& input, const char* inputOptions, const QString& out,
                               const char* outputOptions)
{
    TFFEncoder enc;
    TInputOptions in;
    in.Options = inputOptions;
    const int t = enc.AddTask(input, in);
    // An ASSERT inside a void helper only returns from the helper; the calling test goes on.
    ASSERT_GE(t, 0) << enc.LastErrMsg().toStdString();
    TOutputOptions o;
    o.Options = outputOptions;
    ASSERT_GE(enc.SetOutput(t, out, o), 0) << enc.LastErrMsg().toStdString();
    // Cleared so that terminates_[0] is the first event of this run.
    terminates_.clear();
    ASSERT_TRUE(runToEnd(enc));
    ASSERT_FALSE(terminates_.empty());
    EXPECT_TRUE(terminates_[0].Finished) << terminates_[0].ExceptionMsg.toStdString();
}

}  // namespace media::test
