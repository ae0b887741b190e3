#include "platform/media/conversion/AttachedFiles.h"

#include "platform/media/conversion/FileTags.h"
#include "platform/media/conversion/SubtitleTrack.h"
#include "platform/media/conversion/TaskFailure.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace media {

namespace {

bool isCover(const StreamFacts& s)
{
    return s.type == AVMEDIA_TYPE_VIDEO && (s.disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// The picture type ID3 and FLAC give the front cover (type 3), as the demuxers and muxers name it.
constexpr char kFrontCoverType[] = "Cover (front)";

// A picture's type from ID3 or FLAC, when its source says one.
const std::string* pictureType(const StreamFacts& s)
{
    for (const auto& [key, value] : s.tags)
        if (key == "comment")
            return &value;
    return nullptr;
}

// The front cover: ID3's and FLAC's type 3, or Matroska's attached "cover.jpg" ("cover.png").
bool isFrontCover(const StreamFacts& s)
{
    if (!isCover(s))
        return false;
    if (const std::string* type = pictureType(s))
        return *type == kFrontCoverType;
    std::string name = s.fileName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name == "cover.jpg" || name == "cover.png";
}

// The muxers that write a cover picture as it is: the MP4 family (iTunes' "covr"), MP3 (an ID3v2
// APIC frame) and FLAC (a picture block).
bool holdsCoverPicture(const AVOutputFormat* container)
{
    if (!container)
        return false;
    for (const char* name : {"mp4", "ipod", "mp3", "flac"})
        if (std::strcmp(container->name, name) == 0)
            return true;
    return false;
}

// The covers of the inputs whose sound is written that go with it: a song's always (it has no
// film), a film's when the output has no picture of its own.
std::vector<std::pair<int, int>> withSongCovers(std::vector<std::pair<int, int>> chosen, bool picture,
                                                const std::vector<const InputSource*>& sources,
                                                const std::vector<int>& sounded)
{
    for (const int input : sounded) {
        const InputSource* source = input >= 0 && input < static_cast<int>(sources.size()) ? sources[input] : nullptr;
        if (!source || (picture && source->facts().defaultStream(AVMEDIA_TYPE_VIDEO)))
            continue;
        for (const StreamFacts& s : source->facts().streams)
            if (isCover(s) && std::find(chosen.begin(), chosen.end(), std::pair{input, s.index}) == chosen.end())
                chosen.emplace_back(input, s.index);
    }
    return chosen;
}

// A cover's file name where its source gives none (MP4's and ID3's covers have none). Matroska's
// "cover" is the front cover: a picture whose type says otherwise takes another name.
std::string coverName(const StreamFacts& s, const AVCodecParameters* p)
{
    if (!s.fileName.empty())
        return s.fileName;
    const std::string* type = pictureType(s);
    return std::string(type && *type != kFrontCoverType ? "picture" : "cover") +
           (p->codec_id == AV_CODEC_ID_PNG ? ".png" : ".jpg");
}

std::string coverType(const StreamFacts& s, const AVCodecParameters* p)
{
    if (!s.mimeType.empty())
        return s.mimeType;
    return p->codec_id == AV_CODEC_ID_PNG ? "image/png" : "image/jpeg";
}

struct ParametersDeleter {
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};
using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersDeleter>;

}  // namespace

AttachedFiles::AttachedFiles(const AVOutputFormat* container, bool picture,
                             const std::vector<std::pair<int, int>>& chosen,
                             const std::vector<const InputSource*>& sources, const std::vector<int>& sounded)
{
    const char* noPicture = "the output has no picture";
    ParametersPtr par(avcodec_parameters_alloc());
    if (!par)
        throw TaskFailure("Out of memory");
    for (const auto& [input, stream] : withSongCovers(chosen, picture, sources, sounded)) {
        const InputSource* source = input >= 0 && input < static_cast<int>(sources.size()) ? sources[input] : nullptr;
        const StreamFacts* s = source ? source->facts().stream(stream) : nullptr;
        if (!s)
            continue;
        if (isCover(*s)) {
            if (keepsAttachments(container))
                kept_.push_back({source, s, true});
            else if (!holdsCoverPicture(container))
                logLeftOut("Cover picture", input, *s, "the container holds no cover picture");
            else if (source->streamParameters(s->index, par.get()) < 0 ||
                     (par->codec_id != AV_CODEC_ID_MJPEG && par->codec_id != AV_CODEC_ID_PNG))
                logLeftOut("Cover picture", input, *s, "the container holds JPEG and PNG covers only");
            else
                kept_.push_back({source, s, false});
            continue;
        }
        if (!picture)
            logLeftOut("Attachment", input, *s, noPicture);
        else if (!keepsAttachments(container))
            logLeftOut("Attachment", input, *s, "the container holds no attached files");
        else if (s->fileName.empty() || s->mimeType.empty())
            logLeftOut("Attachment", input, *s, "it has no file name or type");
        else
            kept_.push_back({source, s, true});
    }
    // The first picture is the one players show: the front cover goes first, the rest keep
    // their order.
    std::stable_partition(kept_.begin(), kept_.end(), [](const Kept& k) { return isFrontCover(*k.facts); });
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i])
            for (const StreamFacts& s : sources[i]->facts().streams)
                if (s.type == AVMEDIA_TYPE_DATA)
                    logLeftOut("Data stream", static_cast<int>(i), s, "the output keeps no data streams");
}

void AttachedFiles::addStreams(AVFormatContext* out)
{
    PacketPtr picture = makePacket();
    if (!picture)
        throw TaskFailure("Out of memory");
    for (Kept& k : kept_) {
        AVStream* st = avformat_new_stream(out, nullptr);
        if (!st)
            throw TaskFailure("Out of memory");
        TaskFailure::check(k.source->streamParameters(k.facts->index, st->codecpar), "Cannot copy the attached file");
        if (!isCover(*k.facts)) {
            copyAttachment(st, *k.facts);
        } else if (k.asFile) {
            // Matroska keeps a cover as an attached file: its bytes are the stream's extra data.
            av_packet_unref(picture.get());
            TaskFailure::check(k.source->attachedPicture(k.facts->index, picture.get()),
                               "Cannot copy the cover picture");
            const AVCodecID codec = st->codecpar->codec_id;
            avcodec_parameters_free(&st->codecpar);
            st->codecpar = avcodec_parameters_alloc();
            if (!st->codecpar)
                throw TaskFailure("Out of memory");
            st->codecpar->codec_type = AVMEDIA_TYPE_ATTACHMENT;
            st->codecpar->codec_id = codec;
            st->codecpar->extradata =
                static_cast<uint8_t*>(av_mallocz(size_t(picture->size) + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!st->codecpar->extradata)
                throw TaskFailure("Out of memory");
            std::memcpy(st->codecpar->extradata, picture->data, size_t(picture->size));
            st->codecpar->extradata_size = picture->size;
            StreamFacts file = *k.facts;
            file.fileName = coverName(*k.facts, st->codecpar);
            file.mimeType = coverType(*k.facts, st->codecpar);
            copyAttachment(st, file);
        } else {
            st->codecpar->codec_tag = 0;
            st->disposition = AV_DISPOSITION_ATTACHED_PIC;
            // Its type ("comment": "Cover (front)") and description ("title") go with it; Matroska's
            // front cover, which has no type, becomes one of type 3.
            copyStreamTags(st, *k.facts);
            if (isFrontCover(*k.facts))
                av_dict_set(&st->metadata, "comment", kFrontCoverType, AV_DICT_DONT_OVERWRITE);
            st->time_base = AVRational{1, 90000};
        }
        k.output = st;
    }
}

void AttachedFiles::writePictures(AVFormatContext* out)
{
    for (const Kept& k : kept_) {
        if (k.asFile || !k.output)
            continue;
        PacketPtr picture = makePacket();
        if (!picture)
            throw TaskFailure("Out of memory");
        TaskFailure::check(k.source->attachedPicture(k.facts->index, picture.get()), "Cannot copy the cover picture");
        picture->stream_index = k.output->index;
        picture->pts = picture->dts = 0;
        picture->duration = 0;
        picture->flags |= AV_PKT_FLAG_KEY;
        const int r = av_write_frame(out, picture.get());
        if (r < 0)
            throw TaskFailure("Writing the output failed: " + avErrorText(r), avErrorText(r));
    }
}

}  // namespace media
