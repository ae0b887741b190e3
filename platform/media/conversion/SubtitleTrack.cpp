/*
 * Decides how an output container keeps each source subtitle stream and carries that stream's cues
 * into it. keepSubtitles calls subtitleWay for each stream, builds a SubtitleTrack for each kept
 * one, then asks the source for their packets. setOutput must run before the first take, because
 * write rescales into output_'s time base. take cuts each cue to the output's time line and either
 * passes the packet on as it is or hands it to recode, which decodes it and codes it anew. Both
 * paths end in write, which stamps packet_ and gives it to the outlet.
 */
#include "platform/media/conversion/SubtitleTrack.h"

#include "platform/media/conversion/TaskFailure.h"

#include <algorithm>
#include <cstring>

namespace media {

namespace {

// avformat_query_codec returns 1 only when the container is known to take the codec, so an unknown
// (negative) answer counts as no.
bool holds(const AVOutputFormat* container, AVCodecID codec)
{
    return avformat_query_codec(container, codec, FF_COMPLIANCE_NORMAL) == 1;
}

bool isText(AVCodecID codec)
{
    const AVCodecDescriptor* d = avcodec_descriptor_get(codec);
    return d && (d->props & AV_CODEC_PROP_TEXT_SUB);
}

}  // namespace

SubtitleWay subtitleWay(const AVOutputFormat* container, AVCodecID source)
{
    const AVCodecDescriptor* d = avcodec_descriptor_get(source);
    if (!container || !d)
        return {};
    const bool text = d->props & AV_CODEC_PROP_TEXT_SUB;
    const bool bitmap = d->props & AV_CODEC_PROP_BITMAP_SUB;
    // The MP4 family shows text as mov_text; the DVD pictures it could also carry hardly a
    // player shows.
    const bool movFamily = holds(container, AV_CODEC_ID_MOV_TEXT);
    // A text codec the container takes is kept as it is. A bitmap codec is kept as it is only
    // outside the mov family; inside it, the next test drops the stream.
    if (holds(container, source) && (text || (bitmap && !movFamily)))
        return {source, false};
    // Only text can be coded anew, and only when a decoder exists, so bitmap subtitles that are
    // not kept as they are get dropped here.
    if (!text || !avcodec_find_decoder(source))
        return {};
    // Text in a codec the container does not hold: as its own text subtitles.
    for (const AVCodecID own : {container->subtitle_codec, AV_CODEC_ID_MOV_TEXT})
        if (own != AV_CODEC_ID_NONE && isText(own) && holds(container, own) && avcodec_find_encoder(own))
            return {own, true};
    // Neither the container's own subtitle codec nor mov_text is a text codec it holds and has an
    // encoder for, so the stream is left out.
    return {};
}

bool keepsAttachments(const AVOutputFormat* container)
{
    // Of the containers written here only Matroska carries attached files.
    return container && std::strcmp(container->name, "matroska") == 0;
}

void copyAttachment(AVStream* st, const StreamFacts& facts)
{
    // The source container's codec tag may mean nothing in the output; 0 lets the muxer pick its
    // own.
    st->codecpar->codec_tag = 0;
    av_dict_set(&st->metadata, "filename", facts.fileName.c_str(), 0);
    av_dict_set(&st->metadata, "mimetype", facts.mimeType.c_str(), 0);
    if (!facts.title.empty())
        av_dict_set(&st->metadata, "title", facts.title.c_str(), 0);
}

SubtitleTrack::SubtitleTrack(int input, const StreamFacts& facts, const AVCodecParameters* from,
                             const SubtitleWay& way, const ParsedOutputOptions& options, Outlet outlet)
    : input_(input), stream_(facts.index), facts_(facts), limitUs_(options.durationUs), outlet_(std::move(outlet)),
      packet_(makePacket())
{
    // Both paths need packet_: write stamps it whether the cue was copied or coded anew.
    if (!packet_)
        throw TaskFailure("Out of memory");
    // keepSubtitles fills one parameters object again for each stream, so a track written as it is
    // keeps its own copy.
    if (!way.recoded) {
        from_.reset(avcodec_parameters_alloc());
        if (!from_)
            throw TaskFailure("Out of memory");
        TaskFailure::check(avcodec_parameters_copy(from_.get(), from), "Cannot set up the subtitle stream");
        return;
    }
    const AVCodec* dc = avcodec_find_decoder(from->codec_id);
    const AVCodec* ec = avcodec_find_encoder(way.codec);
    if (!dc || !ec)
        throw TaskFailure(std::string("No coder for the subtitles ") + avcodec_get_name(from->codec_id));
    decoder_.reset(avcodec_alloc_context3(dc));
    encoder_.reset(avcodec_alloc_context3(ec));
    if (!decoder_ || !encoder_)
        throw TaskFailure("Out of memory");
    TaskFailure::check(avcodec_parameters_to_context(decoder_.get(), from), "Cannot read the subtitles");
    // Packets reach take in microseconds, so the decoder reads their stamps on that scale.
    decoder_->pkt_timebase = AVRational{1, 1000000};
    TaskFailure::check(avcodec_open2(decoder_.get(), dc, nullptr),
                       std::string("Cannot open the subtitle decoder ") + dc->name);
    // The styles of the cues, as the decoder gave them.
    encoder_->time_base = AVRational{1, 1000000};
    if (decoder_->subtitle_header && decoder_->subtitle_header_size > 0) {
        // One more byte than the header, zeroed, so the copy ends in a NUL, and the encoder holds
        // its own buffer rather than the decoder's.
        encoder_->subtitle_header = static_cast<uint8_t*>(av_mallocz(decoder_->subtitle_header_size + 1));
        if (!encoder_->subtitle_header)
            throw TaskFailure("Out of memory");
        std::memcpy(encoder_->subtitle_header, decoder_->subtitle_header, decoder_->subtitle_header_size);
        encoder_->subtitle_header_size = decoder_->subtitle_header_size;
    }
    TaskFailure::check(avcodec_open2(encoder_.get(), ec, nullptr),
                       std::string("Cannot open the subtitle encoder ") + ec->name);
}

SubtitleTrack::~SubtitleTrack() = default;

void SubtitleTrack::setOutput(AVStream* st)
{
    output_ = st;
    if (encoder_) {
        TaskFailure::check(avcodec_parameters_from_context(st->codecpar, encoder_.get()),
                           "Cannot set up the subtitle stream");
    } else {
        TaskFailure::check(avcodec_parameters_copy(st->codecpar, from_.get()), "Cannot set up the subtitle stream");
        st->codecpar->codec_tag = 0;  // the source container's; the output's muxer picks its own
    }
    // Asks the muxer for milliseconds. write reads output_->time_base at each cue, so any base the
    // muxer settles on when writing the header is still honoured.
    st->time_base = AVRational{1, 1000};
    if (!facts_.language.empty())
        av_dict_set(&st->metadata, "language", facts_.language.c_str(), 0);
    if (!facts_.title.empty())
        av_dict_set(&st->metadata, "title", facts_.title.c_str(), 0);
    // Only the default and forced marks are carried over; the source's other dispositions are
    // dropped.
    st->disposition = facts_.disposition & (AV_DISPOSITION_DEFAULT | AV_DISPOSITION_FORCED);
}

void SubtitleTrack::take(const AVPacket* packet)
{
    // A packet with no pts cannot be placed on the time line, so it is dropped.
    if (packet->pts == AV_NOPTS_VALUE)
        return;
    int64_t start = packet->pts;
    // With no duration the end stays unknown, so a cue is dropped only when it starts before 0.
    // Example: start -2,000,000 with duration 3,000,000 gives end 1,000,000, so the cue is kept
    // and shows from 0 for one second.
    int64_t end = packet->duration > 0 ? start + packet->duration : AV_NOPTS_VALUE;
    // Cut as the picture is: a cue over before the start goes, one across it shows from there;
    // none begins at or past the -t limit, none lasts beyond it.
    if (end != AV_NOPTS_VALUE ? end <= 0 : start < 0)
        return;
    if (limitUs_ != AV_NOPTS_VALUE) {
        if (start >= limitUs_)
            return;
        if (end != AV_NOPTS_VALUE)
            end = std::min(end, limitUs_);
    }
    // Starts never go back: after a cue at 5 s, one stamped 4.8 s starts at 5 s, and it is dropped
    // below if its end is not past that.
    start = std::max({start, int64_t(0), lastUs_});
    if (end != AV_NOPTS_VALUE && end <= start)
        return;
    lastUs_ = start;
    if (encoder_) {
        recode(packet, start, end);
        return;
    }
    TaskFailure::check(av_packet_ref(packet_.get(), packet), "Cannot copy the subtitles");
    write(start, end);
}

// Decodes one cue and codes it anew in the target codec, with the times take already cut.
void SubtitleTrack::recode(const AVPacket* packet, int64_t startUs, int64_t endUs)
{
    AVSubtitle sub{};
    int got = 0;
    // A damaged cue is skipped, as a damaged picture is.
    if (avcodec_decode_subtitle2(decoder_.get(), &sub, &got, const_cast<AVPacket*>(packet)) < 0 || !got)
        return;
    // Frees the decoded cue on every return after a successful decode.
    struct Free {
        AVSubtitle& s;
        ~Free() { avsubtitle_free(&s); }
    } release{sub};
    // A cue with no rectangles has nothing to show.
    if (sub.num_rects == 0)
        return;
    // When the packet gave no duration, the length comes from the decoder's display times in
    // milliseconds. Example: 0 to 2500 gives endUs = startUs + 2,500,000. UINT32_MAX is not taken
    // as a length.
    if (endUs == AV_NOPTS_VALUE && sub.end_display_time > sub.start_display_time && sub.end_display_time != UINT32_MAX)
        endUs = startUs + int64_t(sub.end_display_time - sub.start_display_time) * 1000;
    // The cue's place moves into pts and its display times become relative to it, converted from
    // microseconds to milliseconds; an unknown end stays 0.
    sub.pts = startUs;
    sub.start_display_time = 0;
    sub.end_display_time = endUs != AV_NOPTS_VALUE ? uint32_t((endUs - startUs) / 1000) : 0;
    // The output buffer is 64 KiB plus 8 bytes for each byte of ASS text, so a rectangle with 1000
    // bytes of text gives 65,536 + 8,000 bytes.
    size_t room = 64 * 1024;
    for (unsigned i = 0; i < sub.num_rects; ++i)
        if (sub.rects[i]->ass)
            room += 8 * std::strlen(sub.rects[i]->ass);
    coded_.resize(room);
    const int n = avcodec_encode_subtitle(encoder_.get(), coded_.data(), static_cast<int>(room), &sub);
    TaskFailure::check(n, std::string("Encoding failed (") + encoder_->codec->name + ")");
    // The encoder wrote no bytes, so there is no packet to send.
    if (n == 0)
        return;
    TaskFailure::check(av_new_packet(packet_.get(), n), "Cannot allocate the subtitles");
    std::memcpy(packet_->data, coded_.data(), size_t(n));
    write(startUs, endUs);
}

void SubtitleTrack::write(int64_t startUs, int64_t endUs)
{
    // A subtitle has no reordering, so dts equals pts. Duration is 0 when the end is unknown, and
    // pos is -1 because a source byte position means nothing in the output. Example: 1,234,567 µs
    // rescaled to a 1/1000 base becomes 1235.
    AVPacket* p = packet_.get();
    p->pts = p->dts = startUs;
    p->duration = endUs != AV_NOPTS_VALUE ? endUs - startUs : 0;
    p->pos = -1;
    av_packet_rescale_ts(p, AVRational{1, 1000000}, output_->time_base);
    p->time_base = output_->time_base;
    p->stream_index = output_->index;
    outlet_(p);
    // Unreferencing empties packet_ for the next cue, whether it was filled by reference or by
    // av_new_packet.
    av_packet_unref(p);
}

std::vector<std::unique_ptr<SubtitleTrack>> keepSubtitles(InputSource& source, int input,
                                                          const std::vector<int>& streams, const char* notKeptWhy,
                                                          const AVOutputFormat* container,
                                                          const ParsedOutputOptions& options,
                                                          const std::function<void(AVPacket*)>& outlet)
{
    std::vector<std::unique_ptr<SubtitleTrack>> kept;
    // One parameters object serves every stream in turn; each track copies what it needs from it.
    std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)> par(
        avcodec_parameters_alloc(), [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
    if (!par)
        throw TaskFailure("Out of memory");
    std::vector<int> given;
    for (const int k : streams) {
        const StreamFacts& s = *source.facts().stream(k);
        // When notKeptWhy is set, every stream is logged with that reason and none is kept.
        if (notKeptWhy) {
            logLeftOut("Subtitle stream", input, s, notKeptWhy);
            continue;
        }
        if (source.streamParameters(s.index, par.get()) < 0) {
            logLeftOut("Subtitle stream", input, s, "the input does not give it");
            continue;
        }
        const SubtitleWay way = subtitleWay(container, par->codec_id);
        if (!way.kept()) {
            logLeftOut("Subtitle stream", input, s, "the container holds no such subtitles");
            continue;
        }
        kept.push_back(std::make_unique<SubtitleTrack>(input, s, par.get(), way, options, outlet));
        given.push_back(s.index);
    }
    // The source is asked once for all kept streams. If that fails, every kept track is dropped
    // and logged.
    if (!given.empty() && source.selectPackets(given) < 0) {
        for (const int k : given)
            logLeftOut("Subtitle stream", input, *source.facts().stream(k), "the input does not give it");
        kept.clear();
    }
    return kept;
}

}  // namespace media
