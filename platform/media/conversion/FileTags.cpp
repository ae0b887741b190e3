#include "platform/media/conversion/FileTags.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <strings.h>

namespace media {

namespace {

bool isTag(const std::string& key, const char* name)
{
    return strcasecmp(key.c_str(), name) == 0;
}

// The input of a -map_metadata or -map_chapters value; -1 for none.
int chosenInput(int given, int count, int fallback)
{
    if (given == ParsedOutputOptions::kDefaultInput)
        return fallback;
    return given >= 0 && given < count ? given : -1;
}

int64_t startOf(int64_t us)
{
    return us != AV_NOPTS_VALUE && us > 0 ? us : 0;
}

int64_t lengthOf(int64_t us)
{
    return us != AV_NOPTS_VALUE ? us : std::numeric_limits<int64_t>::max();
}

// The length a joined part gives the whole, as expectedDuration counts it.
int64_t partLength(const TaggedInput& in)
{
    int64_t len = in.facts->durationUs;
    if (len <= 0)
        return in.durationUs != AV_NOPTS_VALUE ? in.durationUs : 0;
    len = std::max<int64_t>(0, len - startOf(in.startUs));
    return std::min(len, lengthOf(in.durationUs));
}

// What is left of a chapter on a time line that keeps [fromUs, fromUs + lengthUs) of it and
// puts fromUs at atUs; false when nothing is.
bool cutChapter(ChapterFacts& c, int64_t fromUs, int64_t lengthUs, int64_t atUs)
{
    const int64_t start = std::max<int64_t>(c.startUs - fromUs, 0);
    const int64_t end = lengthUs == std::numeric_limits<int64_t>::max() ? c.endUs - fromUs
                                                                        : std::min(c.endUs - fromUs, lengthUs);
    if (end <= start)
        return false;
    c.startUs = start + atUs;
    c.endUs = end + atUs;
    return true;
}

// A chapter the output context owns: it frees its chapters and their tags when it goes.
AVChapter* newChapter(AVFormatContext* out, int64_t id, int64_t startUs, int64_t endUs)
{
    auto* list = static_cast<AVChapter**>(
        av_realloc_array(out->chapters, out->nb_chapters + 1, sizeof(*out->chapters)));
    if (!list)
        return nullptr;
    out->chapters = list;
    auto* ch = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (!ch)
        return nullptr;
    ch->id = id;
    ch->time_base = AVRational{1, 1000000};
    ch->start = startUs;
    ch->end = endUs;
    out->chapters[out->nb_chapters++] = ch;
    return ch;
}

// A stream's tag that no longer holds for a written stream: its coder, its length, its turn and
// Matroska's statistics (BPS, NUMBER_OF_FRAMES, ... with their language forms).
bool staleStreamTag(const std::string& key)
{
    for (const char* prefix : {"duration", "bps", "number_of_", "_statistics"})
        if (strncasecmp(key.c_str(), prefix, std::strlen(prefix)) == 0)
            return true;
    return isTag(key, "encoder") || isTag(key, "rotate");
}

}  // namespace

Tags songTags(const SourceFacts& facts)
{
    Tags tags;
    for (const auto& [key, value] : facts.tags)
        // The muxer names its own coder; a length may no longer hold.
        if (!isTag(key, "encoder") && !isTag(key, "duration"))
            tags.emplace_back(key, value);
    const StreamFacts* sound = facts.defaultStream(AVMEDIA_TYPE_AUDIO);
    if (!tags.empty() || !sound)
        return tags;
    for (const auto& [key, value] : sound->tags)
        // What describes the stream itself stays with it.
        if (!staleStreamTag(key) && !isTag(key, "language") && !isTag(key, "handler_name") &&
            !isTag(key, "vendor_id"))
            tags.emplace_back(key, value);
    return tags;
}

Tags outputTags(const std::vector<TaggedInput>& inputs, const ParsedOutputOptions& o)
{
    Tags tags;
    const int from = chosenInput(o.metadataFrom, static_cast<int>(inputs.size()), inputs.empty() ? -1 : 0);
    if (from >= 0 && inputs[from].facts)
        tags = songTags(*inputs[from].facts);
    for (const auto& [key, value] : o.metadata) {
        tags.erase(std::remove_if(tags.begin(), tags.end(), [&](const auto& t) { return t.first == key; }),
                   tags.end());
        if (!value.empty())
            tags.emplace_back(key, value);
    }
    return tags;
}

std::vector<ChapterFacts> outputChapters(const std::vector<TaggedInput>& inputs, bool join,
                                         const ParsedOutputOptions& o)
{
    std::vector<ChapterFacts> out;
    const int count = static_cast<int>(inputs.size());
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (inputs[i].facts && !inputs[i].facts->chapters.empty())
            first = i;
    const int from = chosenInput(o.chaptersFrom, count, first);
    if (from < 0)
        return out;
    int64_t atUs = 0;
    for (int i = 0; i < count; ++i) {
        const TaggedInput& in = inputs[i];
        if (!in.facts)
            continue;
        // The tool takes one input's chapters; a join has every part's, each at its place.
        if (i == from || (join && o.chaptersFrom == ParsedOutputOptions::kDefaultInput))
            for (ChapterFacts& c : cutChapters(cutChapters(in.facts->chapters, startOf(in.startUs), in.durationUs,
                                                           join ? atUs : 0),
                                               startOf(o.startUs), o.durationUs, 0))
                out.push_back(std::move(c));
        if (join)
            atUs += partLength(in);
    }
    return out;
}

std::vector<ChapterFacts> cutChapters(const std::vector<ChapterFacts>& chapters, int64_t fromUs, int64_t lengthUs,
                                      int64_t atUs)
{
    std::vector<ChapterFacts> out;
    for (ChapterFacts c : chapters)
        if (cutChapter(c, fromUs, lengthOf(lengthUs), atUs))
            out.push_back(std::move(c));
    return out;
}

void writeFileTags(AVFormatContext* out, const Tags& tags, const std::vector<ChapterFacts>& chapters)
{
    for (const auto& [key, value] : tags)
        av_dict_set(&out->metadata, key.c_str(), value.c_str(), 0);
    for (size_t i = 0; i < chapters.size(); ++i) {
        const ChapterFacts& c = chapters[i];
        AVChapter* ch = newChapter(out, static_cast<int64_t>(i) + 1, c.startUs, c.endUs);
        if (!ch)
            continue;
        for (const auto& [key, value] : c.tags)
            av_dict_set(&ch->metadata, key.c_str(), value.c_str(), 0);
    }
}

void copyStreamTags(AVStream* st, const StreamFacts& from)
{
    for (const auto& [key, value] : from.tags)
        if (!staleStreamTag(key))
            av_dict_set(&st->metadata, key.c_str(), value.c_str(), AV_DICT_DONT_OVERWRITE);
}

}  // namespace media
