/*
 * Opens an input, describes its streams, and decodes one audio stream to interleaved signed 16-bit
 * samples at a chosen rate and channel count. loadFile either asks a registered scheme describer
 * for the stream facts or opens the file with libavformat, then fills FileStreamInfo and picks the
 * default audio stream. decodeAudio returns converted blocks, and readAudio cuts them to any frame
 * count asked for. All state sits in State behind s_; every public method takes mutex_, and the
 * *Locked methods expect it held.
 */
#include "platform/media/input/Decoder.h"

#include "common/FileNameBytes.h"
#include "platform/media/FFmpegUtil.h"
#include "platform/media/NumericLocale.h"
#include "platform/media/input/FileLength.h"
#include "platform/media/input/FilmPicture.h"
#include "platform/media/input/InputSource.h"
#include "platform/media/input/UprightPictures.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace media {

namespace {

// Times are copied and compared between the two without conversion, as in fileStart and in the
// start time describeFormatContext stores.
static_assert(kNoTime == AV_NOPTS_VALUE);

// A damaged stream may fail packet after packet; past this many in a row the decoding stops.
constexpr int kMaxConsecutiveErrors = 1000;
// 200000 microseconds is 0.2 s; seek aims this much before its target.
constexpr int64_t kSeekPreroll = 200000;  // microseconds

QString errorText(int err)
{
    return QString::fromStdString(avErrorText(err));
}

// A missing key gives an empty QString, which fileInfoText treats as absent.
QString dictValue(AVDictionary* d, const char* key)
{
    const AVDictionaryEntry* e = av_dict_get(d, key, nullptr, 0);
    return e ? QString::fromUtf8(e->value) : QString();
}

StreamKind kindOf(AVMediaType t)
{
    switch (t) {
    case AVMEDIA_TYPE_VIDEO: return StreamKind::Video;
    case AVMEDIA_TYPE_AUDIO: return StreamKind::Audio;
    case AVMEDIA_TYPE_SUBTITLE: return StreamKind::Subtitle;
    case AVMEDIA_TYPE_DATA: return StreamKind::Data;
    case AVMEDIA_TYPE_ATTACHMENT: return StreamKind::Attachment;
    default: return StreamKind::Unknown;
    }
}

const char* kindName(StreamKind k)
{
    switch (k) {
    case StreamKind::Video: return "Video";
    case StreamKind::Audio: return "Audio";
    case StreamKind::Subtitle: return "Subtitle";
    case StreamKind::Data: return "Data";
    case StreamKind::Attachment: return "Attachment";
    default: return "Unknown";
    }
}

QString timeText(int64_t us)
{
    // Example: 3723456789 µs is 3723456 ms and prints as "01:02:03.456"; unknown or negative times
    // print "N/A".
    if (us == kNoTime || us < 0)
        return QStringLiteral("N/A");
    const int64_t ms = us / 1000;
    return QString::asprintf("%.2d:%.2d:%.2d.%.3d", int(ms / 3600000), int(ms / 60000 % 60),
                             int(ms / 1000 % 60), int(ms % 1000));
}

StreamInfo describeStream(AVFormatContext* fmt, AVStream* st)
{
    const AVCodecParameters* par = st->codecpar;
    StreamInfo s;
    s.index = st->index;
    s.kind = kindOf(par->codec_type);
    s.codecName = QString::fromUtf8(avcodec_get_name(par->codec_id));
    if (const AVCodecDescriptor* d = avcodec_descriptor_get(par->codec_id); d && d->long_name)
        s.codecLongName = QString::fromUtf8(d->long_name);
    QString detail;
    // The detail in parentheses is the profile name when known, else the decoder's long name, else
    // the codec's long name; an H.264 High profile stream gives "h264(High)".
    if (const char* p = avcodec_profile_name(par->codec_id, par->profile))
        detail = QString::fromUtf8(p);
    else if (const AVCodec* dec = avcodec_find_decoder(par->codec_id); dec && dec->long_name)
        detail = QString::fromUtf8(dec->long_name);
    else
        detail = s.codecLongName;
    s.codecDescription = detail.isEmpty() ? s.codecName : s.codecName + '(' + detail + ')';
    if (par->codec_tag) {
        char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
        av_fourcc_make_string(tag, par->codec_tag);
        s.codecTag = QString::fromLatin1(tag);
    }
    // Unknown bit rates (0 or negative) are stored as 0, and fileInfoText leaves them out.
    s.bitRate = par->bit_rate > 0 ? par->bit_rate : 0;
    s.startTime = toMicroseconds(st->start_time, st->time_base);
    s.duration = toMicroseconds(st->duration, st->time_base);
    s.frameCount = st->nb_frames > 0 ? st->nb_frames : 0;
    s.attachedPicture = (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    s.onePicture = holdsOnePicture(st);
    s.language = dictValue(st->metadata, "language");
    s.title = dictValue(st->metadata, "title");

    if (s.kind == StreamKind::Video) {
        s.width = par->width;
        s.height = par->height;
        s.turn = displayTurnOf(fmt, st);
        // The average frame rate is preferred, with the base rate as the fallback; frameRate stays
        // invalid when both are unset.
        AVRational fr = st->avg_frame_rate;
        if (fr.num <= 0 || fr.den <= 0)
            fr = st->r_frame_rate;
        if (fr.num > 0 && fr.den > 0)
            s.frameRate = {fr.num, fr.den};
        const AVRational sar = av_guess_sample_aspect_ratio(fmt, st, nullptr);
        if (sar.num > 0 && sar.den > 0)
            s.sampleAspectRatio = {sar.num, sar.den};
        // Display aspect is width times SAR over height: 720x576 with SAR 16:15 gives 11520:8640,
        // reduced to 4:3. Without a valid SAR the frame's own proportions are used.
        if (s.width > 0 && s.height > 0) {
            int n = 0, d = 0;
            const int64_t sn = s.sampleAspectRatio.isValid() ? s.sampleAspectRatio.num : 1;
            const int64_t sd = s.sampleAspectRatio.isValid() ? s.sampleAspectRatio.den : 1;
            av_reduce(&n, &d, int64_t(s.width) * sn, int64_t(s.height) * sd, 1 << 30);
            s.displayAspectRatio = {n, d};
        }
        if (const char* pf = av_get_pix_fmt_name(AVPixelFormat(par->format)))
            s.pixelFormat = QString::fromUtf8(pf);
    } else if (s.kind == StreamKind::Audio) {
        s.sampleRate = par->sample_rate;
        s.channels = par->ch_layout.nb_channels;
        // Files without a channel mask (plain WAV) play in the default layout of their count.
        AVChannelLayout known{};
        // Example: a plain two-channel file has no channel order and is described as "stereo".
        if (par->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&known, s.channels);
        else
            av_channel_layout_copy(&known, &par->ch_layout);
        char layout[128] = {};
        // With no channels the layout text stays empty, and fileInfoText prints the channel count
        // instead.
        if (s.channels > 0 && av_channel_layout_describe(&known, layout, sizeof layout) > 0)
            s.channelLayout = QString::fromUtf8(layout);
        // known may own an allocated map after the copy, so it is freed on both paths.
        av_channel_layout_uninit(&known);
        if (const char* sf = av_get_sample_fmt_name(AVSampleFormat(par->format)))
            s.sampleFormat = QString::fromUtf8(sf);
    }
    return s;
}

// "scheme:rest" as FFmpeg reads it: a letter, then letters, digits, '+', '-' or '.'.
bool hasProtocol(const QString& name)
{
    // At least one character must come before the colon: "file:a.mp3" passes, while ":x", "1x:y"
    // and "a_b:y" do not.
    const qsizetype colon = name.indexOf(':');
    if (colon < 1 || !name[0].isLetter())
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = name[i];
        // Letters and digits outside ASCII are refused.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// Prefixes are matched case-insensitively in registration order, and the first match wins.
struct SchemeRegistry {
    std::mutex mutex;
    QList<QPair<QString, InputDescriber>> entries;

    static SchemeRegistry& instance()
    {
        static SchemeRegistry r;
        return r;
    }

    InputDescriber find(const QString& input)
    {
        std::lock_guard lock(mutex);
        for (const auto& [prefix, describer] : entries)
            if (input.startsWith(prefix, Qt::CaseInsensitive))
                return describer;
        return {};
    }
};

// Renumbers streams by their position, counts each kind and records the first audio stream.
// filmPicture chooses the main video stream from the video streams' attached-picture and
// single-picture marks. pictures maps its answer, a position among video streams, back to a stream
// index; -1 leaves firstVideoStream at -1.
void countStreams(FileStreamInfo& info)
{
    info.videoStreamCount = info.audioStreamCount = info.subtitleStreamCount = 0;
    info.firstVideoStream = info.firstAudioStream = -1;
    std::vector<int> pictures;
    std::vector<PictureStreamMarks> marks;
    for (qsizetype i = 0; i < info.streams.size(); ++i) {
        StreamInfo& s = info.streams[i];
        s.index = int(i);
        switch (s.kind) {
        case StreamKind::Video:
            pictures.push_back(s.index);
            marks.push_back({s.attachedPicture, s.onePicture});
            ++info.videoStreamCount;
            break;
        case StreamKind::Audio:
            if (info.firstAudioStream < 0)
                info.firstAudioStream = s.index;
            ++info.audioStreamCount;
            break;
        case StreamKind::Subtitle:
            ++info.subtitleStreamCount;
            break;
        default:
            break;
        }
    }
    if (const int film = filmPicture(marks); film >= 0)
        info.firstVideoStream = pictures[size_t(film)];
}

// FFmpeg's text-art readers ("tty" and its kin) open release notes and text files as a picture
// of their text: such a file is no media.
bool isTextArt(const AVInputFormat* f)
{
    static const char* const kTextArt[] = {"tty", "bin", "xbin", "adf", "idf"};
    // Only the detected format's name is checked, against these five readers.
    return f && f->name && std::any_of(std::begin(kTextArt), std::end(kTextArt),
                                       [f](const char* name) { return std::strcmp(f->name, name) == 0; });
}

bool isImagePipe(const AVInputFormat* f)
{
    // Single pictures probe as "png_pipe", "jpeg_pipe" ...; the program knows them as the
    // picture reader "image2", which reads the same file.
    if (!f || !f->name)
        return false;
    const size_t n = std::strlen(f->name);
    // n > 5 excludes a name that is "_pipe" alone; for "png_pipe" (n = 8) the last five characters
    // are compared.
    return n > 5 && std::strcmp(f->name + n - 5, "_pipe") == 0;
}

}  // namespace

// Describes a context the caller already opened. Unlike loadLocked, it takes the container's own
// duration, and a duration estimated from the bit rate is not copied into statedDuration.
FileStreamInfo describeFormatContext(AVFormatContext* fmt, const QString& fileName)
{
    FileStreamInfo info;
    info.fileName = fileName;
    info.formatName = QString::fromUtf8(fmt->iformat->name);
    if (fmt->iformat->long_name)
        info.formatLongName = QString::fromUtf8(fmt->iformat->long_name);
    info.fileSize = fmt->pb ? avio_size(fmt->pb) : -1;
    info.duration = fmt->duration > 0 ? fmt->duration : kNoTime;
    if (fmt->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
        info.statedDuration = info.duration;
    info.startTime = fmt->start_time;
    info.bitRate = fmt->bit_rate > 0 ? fmt->bit_rate : 0;
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        info.streams.append(describeStream(fmt, fmt->streams[i]));
    countStreams(info);
    return info;
}

// An existing prefix, compared case-insensitively, gets the new describer in place and keeps its
// position in the search order.
void registerDecoderScheme(const QString& prefix, InputDescriber describer)
{
    SchemeRegistry& r = SchemeRegistry::instance();
    std::lock_guard lock(r.mutex);
    for (auto& entry : r.entries)
        if (entry.first.compare(prefix, Qt::CaseInsensitive) == 0) {
            entry.second = std::move(describer);
            return;
        }
    r.entries.append({prefix, std::move(describer)});
}

// Per-input decoding state behind s_; the packet and frame are allocated once and reused for every
// read.
struct Decoder::State {
    InputFormatPtr fmt;
    CodecContextPtr audio;
    SwrPtr swr;
    PacketPtr packet{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    FileStreamInfo info;
    QString lastError;

    int desiredRate = 44100;
    int desiredChannels = 2;
    int audioIndex = -1;

    // resampler as configured now
    int swrInFormat = -1;
    // Together with swrInFormat, these are the key convertFrame compares before reusing the
    // resampler; swrInFormat -1 forces a rebuild.
    int swrInRate = 0;
    AVChannelLayout swrInLayout{};
    int swrOutRate = 0;
    int swrOutChannels = 0;

    bool demuxEnded = false;   // the decoder has been sent its flush packet
    bool ended = false;        // no more audio
    int64_t nextTime = kNoTime;       // time of the sample after the last block handed out
    int64_t seekTarget = kNoTime;     // drop samples before this time after a seek
    // Output of the last conversion; WaveData::buffer points into it until the next conversion.
    std::vector<uint8_t> block;
    std::vector<int16_t> pending;     // readAudio's samples not yet handed out
    // Channel count the pending samples were made with, checked against desiredChannels before
    // they are handed out.
    int pendingChannels = 0;
    size_t pendingPos = 0;

    // swrInLayout may own memory after av_channel_layout_copy, so it is freed with the state.
    ~State() { av_channel_layout_uninit(&swrInLayout); }

    bool described = false;           // facts from a registered describer, no libavformat

    int64_t fileStart() const
    {
        // Timestamps have this subtracted, so a file whose first packet is at 1.4 s hands out its
        // first block at time 0.
        return fmt && fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time : 0;
    }
};

Decoder::Decoder() : s_(std::make_unique<State>()) {}

Decoder::~Decoder() = default;

void Decoder::setError(const QString& text)
{
    s_->lastError = text;
}

// The work runs in loadLocked under the lock, so seek can reload through it while already holding
// the lock.
bool Decoder::loadFile(const QString& fileName, const QString& formatName)
{
    CNumericScope numeric;
    std::lock_guard lock(mutex_);
    return loadLocked(fileName, formatName);
}

bool Decoder::loadLocked(const QString& fileName, const QString& formatName)
{
    // Close first: settings the caller made (desired rate, channels) survive.
    s_->swr.reset();
    s_->audio.reset();
    s_->fmt.reset();
    s_->info = {};
    s_->audioIndex = -1;
    s_->ended = s_->demuxEnded = false;
    s_->nextTime = s_->seekTarget = kNoTime;
    s_->pending.clear();
    s_->pendingPos = 0;
    s_->swrInFormat = -1;

    s_->described = false;
    if (fileName.isEmpty()) {
        setError(QStringLiteral("No file name given"));
        return false;
    }
    // A registered scheme bypasses libavformat: its describer supplies the stream facts, no audio
    // can be decoded from it, and seek refuses it.
    if (InputDescriber describe = SchemeRegistry::instance().find(fileName)) {
        FileStreamInfo info;
        QString error;
        if (!describe(fileName, info, error)) {
            setError(error.isEmpty() ? QStringLiteral("Cannot open %1").arg(fileName) : error);
            return false;
        }
        info.fileName = fileName;
        countStreams(info);
        // As with files, an input must offer at least one audio or video stream.
        if (info.videoStreamCount == 0 && info.audioStreamCount == 0) {
            setError(QStringLiteral("No audio or video stream in %1").arg(fileName));
            return false;
        }
        s_->info = std::move(info);
        s_->described = true;
        s_->lastError.clear();
        return true;
    }
    const QFileInfo fi(common::openablePath(fileName));
    if (fi.exists()) {
        if (fi.isDir()) {
            setError(QStringLiteral("Not a file: %1").arg(fileName));
            return false;
        }
        if (!fi.isReadable()) {
            setError(QStringLiteral("Cannot read file: %1").arg(fileName));
            return false;
        }
        // A zero-length file is refused before any probing.
        if (fi.size() == 0) {
            setError(QStringLiteral("File is empty: %1").arg(fileName));
            return false;
        }
    } else if (!hasProtocol(fileName)) {
        // Input texts with a protocol ("opendvd:...", "file:...") are FFmpeg's to judge.
        setError(QStringLiteral("File not found: %1").arg(fileName));
        return false;
    }

    const AVInputFormat* forced = nullptr;
    if (!formatName.isEmpty()) {
        // An unknown format name fails the load instead of falling back to probing.
        forced = av_find_input_format(formatName.toUtf8().constData());
        if (!forced) {
            setError(QStringLiteral("Unknown input format \"%1\" for %2").arg(formatName, fileName));
            return false;
        }
    }

    // FFmpeg reads "name:" at the start of a path as a protocol; a local file whose name
    // holds a colon ("Live: 1999.mp3") is named through the file protocol instead.
    QByteArray path = common::fileNameBytes(fileName);
    // Only existing local files get the prefix; a missing name with a colon goes through as a
    // protocol.
    if (fi.exists() && fileName.contains(':'))
        path.prepend("file:");
    auto open = [&](const AVInputFormat* f, InputFormatPtr& out) -> int {
        AVFormatContext* ctx = nullptr;
        // On failure avformat_open_input frees the context and leaves ctx null, so out is cleared;
        // on success out takes ownership.
        const int r = avformat_open_input(&ctx, path.constData(), f, nullptr);
        out.reset(r < 0 ? nullptr : ctx);
        return r;
    };

    InputFormatPtr fmt;
    int r = open(forced, fmt);
    if (r < 0) {
        setError(QStringLiteral("Cannot open %1: %2").arg(fileName, errorText(r)));
        return false;
    }
    // A forced format is taken at its word; only probed results are checked for text art.
    if (!forced && isTextArt(fmt->iformat)) {
        setError(QStringLiteral("Not a media file: %1").arg(fileName));
        return false;
    }
    // If image2 cannot open the file, the pipe reader's context is kept.
    if (!forced && fi.exists() && isImagePipe(fmt->iformat)) {
        InputFormatPtr still;
        if (open(av_find_input_format("image2"), still) >= 0)
            fmt = std::move(still);
    }
    // Reads some packets to fill in codec parameters the header lacks, such as pixel format and
    // frame rate.
    r = avformat_find_stream_info(fmt.get(), nullptr);
    if (r < 0) {
        setError(QStringLiteral("Cannot read the streams of %1: %2").arg(fileName, errorText(r)));
        return false;
    }

    FileStreamInfo info;
    info.fileName = fileName;
    info.formatName = QString::fromUtf8(fmt->iformat->name);
    if (fmt->iformat->long_name)
        info.formatLongName = QString::fromUtf8(fmt->iformat->long_name);
    info.forcedFormat = forced ? formatName : QString();
    info.fileSize = fmt->pb ? avio_size(fmt->pb) : -1;
    // Fallback for inputs whose I/O cannot report a size.
    if (info.fileSize < 0 && fi.exists())
        info.fileSize = fi.size();
    const FileLength length = measureFileLength(fmt.get(), path.toStdString());
    // An unknown length becomes kNoTime, and statedDuration keeps only a positive stated length.
    info.duration = length.known() ? length.us : kNoTime;
    info.statedDuration = length.statedUs > 0 ? length.statedUs : kNoTime;
    info.durationOverrulesStated = length.overrulesStated();
    info.startTime = fmt->start_time;
    info.bitRate = fmt->bit_rate > 0 ? fmt->bit_rate : 0;
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        info.streams.append(describeStream(fmt.get(), fmt->streams[i]));
    countStreams(info);
    if (info.videoStreamCount == 0 && info.audioStreamCount == 0) {
        setError(QStringLiteral("No audio or video stream in %1").arg(fileName));
        return false;
    }

    s_->fmt = std::move(fmt);
    s_->info = std::move(info);
    s_->lastError.clear();
    // The sound taken when none is chosen, by the engine's one rule for it.
    SourceFacts streams;
    for (unsigned i = 0; i < s_->fmt->nb_streams; ++i) {
        StreamFacts f;
        f.index = int(i);
        f.type = s_->fmt->streams[i]->codecpar->codec_type;
        f.channels = s_->fmt->streams[i]->codecpar->ch_layout.nb_channels;
        streams.streams.push_back(f);
    }
    if (const StreamFacts* sound = streams.defaultStream(AVMEDIA_TYPE_AUDIO))
        selectAudioStreamLocked(sound->index);
    return true;
}

// Returns false only when index is not an audio stream of the open file. When no decoder exists or
// it fails to open, the stream still counts as chosen with the error set and s_->audio null, so
// decodeLocked returns false with that error.
bool Decoder::selectAudioStreamLocked(int index)
{
    AVFormatContext* fmt = s_->fmt.get();
    if (!fmt || index < 0 || unsigned(index) >= fmt->nb_streams
        || fmt->streams[index]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
        setError(QStringLiteral("Stream %1 is not an audio stream").arg(index));
        return false;
    }
    // The resampler and pending samples of the previous stream are dropped, since their format and
    // timing no longer apply.
    s_->swr.reset();
    s_->swrInFormat = -1;
    s_->audio.reset();
    s_->audioIndex = index;
    s_->pending.clear();
    s_->pendingPos = 0;
    // Reading only the chosen stream saves demuxing work on long videos.
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        fmt->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    const AVCodecParameters* par = fmt->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) {
        setError(QStringLiteral("No decoder for the audio codec %1 in %2")
                     .arg(QString::fromUtf8(avcodec_get_name(par->codec_id)), s_->info.fileName));
        return true;  // the stream is chosen; decoding will report the error
    }
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    int r = ctx ? avcodec_parameters_to_context(ctx.get(), par) : AVERROR(ENOMEM);
    if (r >= 0) {
        // Gives the decoder the stream's time base, so frame timestamps are in the units
        // convertFrame rescales from.
        ctx->pkt_timebase = fmt->streams[index]->time_base;
        r = avcodec_open2(ctx.get(), codec, nullptr);
    }
    if (r < 0) {
        setError(QStringLiteral("Cannot open the audio decoder %1 for %2: %3")
                     .arg(QString::fromUtf8(codec->name), s_->info.fileName, errorText(r)));
        return true;
    }
    s_->audio = std::move(ctx);
    return true;
}

// The desired rate and channel count stay as set.
void Decoder::closeFile()
{
    std::lock_guard lock(mutex_);
    s_->swr.reset();
    s_->audio.reset();
    s_->fmt.reset();
    s_->info = {};
    s_->described = false;
    s_->audioIndex = -1;
    s_->pending.clear();
    s_->pendingPos = 0;
    s_->ended = s_->demuxEnded = false;
}

bool Decoder::isLoaded() const
{
    std::lock_guard lock(mutex_);
    // An input known only through a scheme describer counts as loaded too.
    return s_->fmt != nullptr || s_->described;
}

QString Decoder::lastErrMsg() const
{
    std::lock_guard lock(mutex_);
    return s_->lastError;
}

FileStreamInfo Decoder::fileStreamInfo() const
{
    std::lock_guard lock(mutex_);
    return s_->info;
}

StreamInfo Decoder::streamInfo(int index) const
{
    std::lock_guard lock(mutex_);
    // An index outside the list gives a default StreamInfo.
    if (index < 0 || index >= s_->info.streams.size())
        return {};
    return s_->info.streams[index];
}

QString Decoder::fileName() const
{
    std::lock_guard lock(mutex_);
    return s_->info.fileName;
}

QString Decoder::formatName() const
{
    std::lock_guard lock(mutex_);
    return s_->info.formatName;
}

QString Decoder::formatLongName() const
{
    std::lock_guard lock(mutex_);
    return s_->info.formatLongName;
}

int64_t Decoder::fileDuration() const
{
    std::lock_guard lock(mutex_);
    return s_->info.duration;
}

QString Decoder::fileInfoText() const
{
    std::lock_guard lock(mutex_);
    const FileStreamInfo& f = s_->info;
    // When nothing is loaded the text is empty.
    if (!s_->fmt && !s_->described)
        return {};
    QStringList lines;
    lines << QStringLiteral("Input: %1").arg(f.fileName);
    lines << QStringLiteral("  Format: %1 (%2)").arg(f.formatName, f.formatLongName);
    // The start is printed in seconds with six decimals: 1400000 µs prints as "1.400000".
    lines << QStringLiteral("  Duration: %1, start: %2, bitrate: %3")
                 .arg(timeText(f.duration),
                      f.startTime == kNoTime ? QStringLiteral("N/A")
                                             : QString::asprintf("%.6f", f.startTime / 1e6),
                      f.bitRate > 0 ? QStringLiteral("%1 kb/s").arg(f.bitRate / 1000)
                                    : QStringLiteral("N/A"));
    for (const StreamInfo& s : f.streams) {
        QStringList parts;
        parts << s.codecDescription;
        if (s.kind == StreamKind::Video) {
            if (!s.pixelFormat.isEmpty())
                parts << s.pixelFormat;
            QString size = QStringLiteral("%1x%2").arg(s.width).arg(s.height);
            if (s.sampleAspectRatio.isValid())
                size += QStringLiteral(" [SAR %1 DAR %2]")
                            .arg(s.sampleAspectRatio.text(), s.displayAspectRatio.text());
            parts << size;
            if (s.frameRate.isValid())
                parts << QString::asprintf("%.2f fps", s.frameRate.value());
        } else if (s.kind == StreamKind::Audio) {
            parts << QStringLiteral("%1 Hz").arg(s.sampleRate);
            parts << (s.channelLayout.isEmpty() ? QStringLiteral("%1 channels").arg(s.channels)
                                                : s.channelLayout);
            if (!s.sampleFormat.isEmpty())
                parts << s.sampleFormat;
        }
        if (s.bitRate > 0)
            parts << QStringLiteral("%1 kb/s").arg(s.bitRate / 1000);
        // Example audio line: "  Stream #1 Audio: aac(LC), 48000 Hz, stereo, fltp, 128 kb/s
        // (eng)".
        QString line = QStringLiteral("  Stream #%1 %2: %3")
                           .arg(s.index)
                           .arg(QLatin1String(kindName(s.kind)), parts.join(QStringLiteral(", ")));
        if (!s.language.isEmpty())
            line += QStringLiteral(" (%1)").arg(s.language);
        lines << line;
    }
    return lines.join('\n');
}

void Decoder::setDesiredSampleRate(int rate)
{
    std::lock_guard lock(mutex_);
    // A non-positive rate is ignored. A new rate takes effect at the next frame, when convertFrame
    // sees the resampler's output rate differ and rebuilds it.
    if (rate > 0)
        s_->desiredRate = rate;
}

void Decoder::setDesiredChannels(int channels)
{
    std::lock_guard lock(mutex_);
    // Counts outside 1 to 8 are ignored; after a change, readAudio drops pending samples made with
    // the old count.
    if (channels > 0 && channels <= 8)
        s_->desiredChannels = channels;
}

int Decoder::desiredSampleRate() const
{
    std::lock_guard lock(mutex_);
    return s_->desiredRate;
}

int Decoder::desiredChannels() const
{
    std::lock_guard lock(mutex_);
    return s_->desiredChannels;
}

bool Decoder::selectAudioStream(int index)
{
    std::lock_guard lock(mutex_);
    return selectAudioStreamLocked(index);
}

int Decoder::audioStream() const
{
    std::lock_guard lock(mutex_);
    return s_->audioIndex;
}

bool Decoder::audioEnded() const
{
    std::lock_guard lock(mutex_);
    return s_->ended;
}

bool Decoder::decodeAudio(WaveData* block)
{
    std::lock_guard lock(mutex_);
    return decodeLocked(block);
}

// Converts the frame now in s_->frame into the block; false when it gave no samples.
bool Decoder::convertFrame(WaveData* out, bool drain)
{
    // With drain false, the frame in s_->frame is converted; with drain true, no input is given
    // and the resampler yields the samples it still holds. The resampler is rebuilt only when the
    // input format, rate or layout, or the desired rate or channels, differ from those it was made
    // with.
    State& s = *s_;
    AVFrame* f = s.frame.get();
    if (!drain) {
        AVChannelLayout inLayout{};
        // A frame without a known layout gets the default layout for its count, with at least one
        // channel.
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&inLayout, std::max(1, f->ch_layout.nb_channels));
        else
            av_channel_layout_copy(&inLayout, &f->ch_layout);
        const bool same = s.swr && s.swrInFormat == f->format && s.swrInRate == f->sample_rate
                          && av_channel_layout_compare(&s.swrInLayout, &inLayout) == 0
                          && s.swrOutRate == s.desiredRate && s.swrOutChannels == s.desiredChannels;
        if (!same) {
            AVChannelLayout outLayout{};
            av_channel_layout_default(&outLayout, s.desiredChannels);
            SwrContext* raw = nullptr;
            int r = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, s.desiredRate,
                                        &inLayout, AVSampleFormat(f->format), f->sample_rate, 0,
                                        nullptr);
            SwrPtr swr(raw);
            if (r >= 0)
                r = swr_init(swr.get());
            av_channel_layout_uninit(&outLayout);
            if (r < 0) {
                av_channel_layout_uninit(&inLayout);
                s.swr.reset();  // stops the decoding with this error
                setError(QStringLiteral("Cannot convert the audio of %1: %2")
                             .arg(s.info.fileName, errorText(r)));
                return false;
            }
            s.swr = std::move(swr);
            s.swrInFormat = f->format;
            s.swrInRate = f->sample_rate;
            // The old layout is freed before the copy because it may own memory.
            av_channel_layout_uninit(&s.swrInLayout);
            av_channel_layout_copy(&s.swrInLayout, &inLayout);
            s.swrOutRate = s.desiredRate;
            s.swrOutChannels = s.desiredChannels;
        }
        av_channel_layout_uninit(&inLayout);
    }
    // Reached in drain mode before any resampler was built, or after a failed setup.
    if (!s.swr)
        return false;

    const int inFrames = drain ? 0 : f->nb_samples;
    // Room is the resampler's estimate for this input plus 16 frames of margin; each output frame
    // takes two bytes per channel, four in stereo.
    const int room = swr_get_out_samples(s.swr.get(), inFrames) + 16;
    const int bytesPerFrame = 2 * s.swrOutChannels;
    s.block.resize(size_t(room) * bytesPerFrame);
    uint8_t* dst = s.block.data();
    const int got = swr_convert(s.swr.get(), &dst, room,
                                drain ? nullptr : const_cast<const uint8_t**>(f->extended_data),
                                inFrames);
    // Zero means the resampler is holding the input or, when draining, has nothing left.
    if (got <= 0)
        return false;

    int64_t start = kNoTime;
    // The best-effort timestamp is converted from the stream's time base to microseconds and
    // measured from the file's start; without one, the block continues where the last one ended,
    // or at 0.
    if (!drain && f->best_effort_timestamp != AV_NOPTS_VALUE) {
        start = toMicroseconds(f->best_effort_timestamp,
                               s.fmt->streams[s.audioIndex]->time_base)
                - s.fileStart();
    }
    if (start == kNoTime)
        start = s.nextTime == kNoTime ? 0 : s.nextTime;

    int skip = 0;
    // Example: after a seek to 10 s, a block at 9.8 s with 44100 Hz output must skip 0.2 s, 8820
    // frames. If it holds only 1024, all are dropped, nextTime moves on by 1024 frames, and false
    // asks for the next frame.
    if (s.seekTarget != kNoTime) {
        if (start < s.seekTarget)
            skip = int(std::min<int64_t>(got, av_rescale(s.seekTarget - start, s.swrOutRate,
                                                         AV_TIME_BASE)));
        if (skip >= got) {
            s.nextTime = start + av_rescale(got, AV_TIME_BASE, s.swrOutRate);
            return false;
        }
        // The first block that reaches the target ends the dropping.
        s.seekTarget = kNoTime;
    }
    const int frames = got - skip;
    out->buffer = s.block.data() + size_t(skip) * bytesPerFrame;
    out->frames = frames;
    out->size = frames * bytesPerFrame;
    // The block's time is that of its first kept sample, and nextTime is that of the sample after
    // its last.
    out->timeStamp = start + av_rescale(skip, AV_TIME_BASE, s.swrOutRate);
    s.nextTime = out->timeStamp + av_rescale(frames, AV_TIME_BASE, s.swrOutRate);
    return true;
}

// Hands out one converted block. A null block still decodes and discards one, which advances the
// stream.
bool Decoder::decodeLocked(WaveData* block)
{
    State& s = *s_;
    WaveData local;
    WaveData* out = block ? block : &local;
    *out = {};
    if (s.described) {
        setError(QStringLiteral("No audio to decode from %1").arg(s.info.fileName));
        return false;
    }
    if (!s.fmt) {
        setError(QStringLiteral("No file loaded"));
        return false;
    }
    if (s.audioIndex < 0) {
        setError(QStringLiteral("No audio stream in %1").arg(s.info.fileName));
        return false;
    }
    if (!s.audio)
        return false;  // the error was set when the stream was chosen
    if (s.ended) {
        setError(QStringLiteral("End of the audio of %1").arg(s.info.fileName));
        return false;
    }

    int errors = 0;
    for (;;) {
        // Frames already in the decoder are taken first; a packet is read only when the decoder
        // asks for more with EAGAIN.
        int r = avcodec_receive_frame(s.audio.get(), s.frame.get());
        if (r == 0) {
            const bool got = convertFrame(out, false);
            av_frame_unref(s.frame.get());
            if (got)
                return true;
            if (!s.swr)
                return false;  // conversion could not be set up
            // A frame that gave no samples, because the resampler held it or it fell before a seek
            // target, moves on to the next one.
            continue;
        }
        // At the decoder's end, the resampler is drained block by block before the audio is marked
        // ended.
        if (r == AVERROR_EOF) {
            if (convertFrame(out, true))
                return true;
            s.ended = true;
            setError(QStringLiteral("End of the audio of %1").arg(s.info.fileName));
            return false;
        }
        // Other errors are retried; errors counts them, and the count is reset only when a packet
        // is accepted.
        if (r != AVERROR(EAGAIN)) {
            if (++errors > kMaxConsecutiveErrors) {
                setError(QStringLiteral("Cannot decode the audio of %1: %2")
                             .arg(s.info.fileName, errorText(r)));
                return false;
            }
            continue;
        }
        if (s.demuxEnded) {
            // The flush packet was sent and still no end: give up rather than spin.
            s.ended = true;
            setError(QStringLiteral("End of the audio of %1").arg(s.info.fileName));
            return false;
        }
        AVPacket* pkt = s.packet.get();
        r = av_read_frame(s.fmt.get(), pkt);
        // A failed read puts the decoder into draining; its remaining frames then come out through
        // receive and end with AVERROR_EOF.
        if (r < 0) {
            // End of file, or a read error in a damaged file: decode what was read.
            avcodec_send_packet(s.audio.get(), nullptr);
            s.demuxEnded = true;
            continue;
        }
        // Other streams are discarded by selectAudioStreamLocked, but any of their packets that
        // still arrive are dropped here.
        if (pkt->stream_index != s.audioIndex) {
            av_packet_unref(pkt);
            continue;
        }
        r = avcodec_send_packet(s.audio.get(), pkt);
        av_packet_unref(pkt);
        if (r < 0 && r != AVERROR(EAGAIN)) {
            if (++errors > kMaxConsecutiveErrors) {
                setError(QStringLiteral("Cannot decode the audio of %1: %2")
                             .arg(s.info.fileName, errorText(r)));
                return false;
            }
        } else {
            errors = 0;
        }
    }
}

// Fills out with up to frames interleaved frames of desiredChannels samples each, and returns how
// many it wrote. A short count means the audio ended or failed after some frames were written; -1
// means a failure with nothing written. Example: asking 1024 stereo frames of a 1152-frame block
// copies 1024 and keeps 128 frames (256 samples) pending for the next call.
int Decoder::readAudio(int16_t* out, int frames)
{
    std::lock_guard lock(mutex_);
    State& s = *s_;
    if (!out || frames <= 0)
        return 0;
    const int channels = s.desiredChannels;
    int done = 0;
    while (done < frames) {
        if (s.pendingPos >= s.pending.size()) {
            s.pending.clear();
            s.pendingPos = 0;
            WaveData block;
            if (!decodeLocked(&block)) {
                if (s.ended || done > 0)
                    return done;
                return -1;
            }
            const auto* p = reinterpret_cast<const int16_t*>(block.buffer);
            // The block is copied because its buffer is reused by the next conversion.
            s.pending.assign(p, p + size_t(block.frames) * s.swrOutChannels);
            s.pendingChannels = s.swrOutChannels;
        }
        if (s.pendingChannels != channels) {
            // The channel count changed since these samples were made: start on fresh ones.
            s.pending.clear();
            s.pendingPos = 0;
            continue;
        }
        // Counted in whole frames, so a tail shorter than one frame counts as none.
        const size_t available = (s.pending.size() - s.pendingPos) / size_t(channels);
        const size_t n = std::min<size_t>(available, size_t(frames - done));
        // Such a tail is dropped and fresh samples are decoded.
        if (n == 0) {
            s.pending.clear();
            s.pendingPos = 0;
            continue;
        }
        std::memcpy(out + size_t(done) * channels, s.pending.data() + s.pendingPos,
                    n * channels * sizeof(int16_t));
        s.pendingPos += n * channels;
        done += int(n);
    }
    return done;
}

// Seeks to a time in microseconds from the file's start; decoding then drops the samples before
// it.
bool Decoder::seek(int64_t microseconds)
{
    std::lock_guard lock(mutex_);
    State& s = *s_;
    if (!s.fmt) {
        setError(s.described ? QStringLiteral("Cannot seek in %1").arg(s.info.fileName)
                             : QStringLiteral("No file loaded"));
        return false;
    }
    const int64_t target = std::max<int64_t>(0, microseconds);
    // Land a little early: some demuxers place the first packet after the time asked for,
    // and audio decoders need a few packets to settle. Decoding drops what lies before.
    const int64_t ts = std::max<int64_t>(0, target - kSeekPreroll) + s.fileStart();
    // The timestamp is in AV_TIME_BASE units because no stream is named, and the upper bound ts
    // makes the demuxer land at or before it. Example: a 5 s target in a file starting at 1.4 s
    // asks for 6.2 s.
    int r = avformat_seek_file(s.fmt.get(), -1, INT64_MIN, ts, ts, 0);
    if (r < 0)
        r = av_seek_frame(s.fmt.get(), -1, ts, AVSEEK_FLAG_BACKWARD);
    if (r < 0 && target == 0) {
        // Streams that cannot seek can still start over: load the file again.
        const QString name = s.info.fileName;
        const QString forced = s.info.forcedFormat;
        const int audio = s.audioIndex;
        // Reloading selects the default audio stream, so a different stream the caller had chosen
        // is selected again.
        const bool ok = loadLocked(name, forced);
        if (ok && audio >= 0 && audio != s.audioIndex)
            selectAudioStreamLocked(audio);
        return ok;
    }
    if (r < 0) {
        setError(QStringLiteral("Cannot seek in %1: %2").arg(s.info.fileName, errorText(r)));
        return false;
    }
    // Drops frames the decoder still holds from before the seek.
    if (s.audio)
        avcodec_flush_buffers(s.audio.get());
    // The resampler's buffered samples belong to the old position; with swrInFormat -1, the next
    // frame builds a new one.
    s.swr.reset();
    s.swrInFormat = -1;
    s.pending.clear();
    s.pendingPos = 0;
    s.ended = s.demuxEnded = false;
    // convertFrame drops samples before this time, which covers the preroll.
    s.seekTarget = target;
    s.nextTime = kNoTime;
    return true;
}

}  // namespace media
