/*
 * Turns option strings written in the style of the command-line media tool into ParsedInputOptions
 * and ParsedOutputOptions. Each token's name passes through aliases() and splitName into a base
 * name and a stream letter. Options both sides share go through parseCommon, a set of others is
 * handled in place, and any remaining name is looked up among the library's AVOptions and kept as
 * a name, value and target. The output side also splices a -target's arguments into the list being
 * parsed, adds its defaults after the loop, resolves encoder names through encoderRenames() and
 * checks the format. Both parsers hold a CNumericScope for the whole parse.
 */
#include "platform/media/EncoderOptions.h"

#include "platform/media/FFmpegUtil.h"
#include "platform/media/NumericLocale.h"
#include "platform/media/OptionString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/eval.h>
#include <libavutil/opt.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace media {

namespace {

// Short forms the command-line tool accepts, as "name[:stream]".
const std::map<std::string, std::string>& aliases()
{
    // Only a whole name is translated, because splitName looks it up before splitting at the
    // colon: "vb" becomes "b:v", but "vcodec:a" stays as written. A bare "b" also maps to "b:v",
    // so -b sets the video bit rate.
    static const std::map<std::string, std::string> m = {
        {"vcodec", "c:v"},   {"acodec", "c:a"},       {"scodec", "c:s"},     {"codec", "c"},
        {"vb", "b:v"},       {"ab", "b:a"},           {"b", "b:v"},           {"vtag", "tag:v"},     {"atag", "tag:a"},
        {"vf", "filter:v"},  {"af", "filter:a"},      {"vprofile", "profile:v"},
        {"aprofile", "profile:a"}, {"vstrict", "strict:v"}, {"astrict", "strict:a"},
        {"qscale", "q"},     {"vframes", "frames:v"}, {"aq", "q:a"},         {"vlevel", "level:v"},
    };
    return m;
}

// Options the tool takes and this engine handles by itself without further meaning.
bool isIgnoredFlag(const std::string& n)
{
    // Switches that take no value; both parsers skip them, and isFlagOption includes them for the
    // output side.
    return n == "y" || n == "n" || n == "shortest" || n == "copyts" || n == "hide_banner" ||
           n == "nostdin" || n == "stats";
}
// The value that follows is consumed and dropped. In output parsing, map_metadata, map_chapters
// and a global -metadata are caught by earlier branches, so only a stream's -metadata reaches this
// list there.
bool isIgnoredWithValue(const std::string& n)
{
    return n == "async" || n == "vsync" || n == "loglevel" || n == "v" || n == "dn" ||
           n == "metadata" || n == "map_metadata" || n == "map_chapters";
}

// The input a -map_metadata or -map_chapters value names ("1", "0:g", "-1"); false when it
// names another kind of tags (a stream's, a chapter's), which is left alone.
bool parseTagSource(const std::string& v, const std::string& spec, int& input)
{
    // spec is the part of the option name after its colon ("-map_metadata:g"); the part of v after
    // its colon names which tags of that input are meant. For example "0:g" gives 0, "-1" gives
    // -1, "1:s:0" and "x" give false. On false, input keeps its value.
    const auto colon = v.find(':');
    const std::string what = colon == std::string::npos ? std::string() : v.substr(colon + 1);
    if (!spec.empty() && spec != "g")
        return false;
    if (!what.empty() && what != "g")
        return false;
    char* end = nullptr;
    const std::string number = v.substr(0, colon);
    const long n = std::strtol(number.c_str(), &end, 10);
    // An empty number would leave end on the terminator and pass as 0, so it is refused
    // explicitly; anything below -1 is refused too.
    if (number.empty() || *end != '\0' || n < -1)
        return false;
    input = static_cast<int>(n);
    return true;
}

bool parseInt(const std::string& s, int& v)
{
    // strtol on "" returns 0 with end on the terminator, so without this check an empty value
    // would pass as 0. Trailing characters ("12k") are refused by the test on end.
    if (s.empty())
        return false;
    char* end = nullptr;
    long r = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0')
        return false;
    v = static_cast<int>(r);
    return true;
}

// The codec's options are searched first, so a name known to several classes gets the Codec
// target. With a stream letter ("-preset:v") only the codec's options count; format, scaler and
// resampler options are matched only when no letter is given.
bool findAVOption(const std::string& name, char streamType, bool output, OptionTarget& target)
{
    const int flags = AV_OPT_SEARCH_CHILDREN | AV_OPT_SEARCH_FAKE_OBJ;
    const AVClass* cc = avcodec_get_class();
    if (av_opt_find(&cc, name.c_str(), nullptr, 0, flags)) {
        target = OptionTarget::Codec;
        return true;
    }
    if (streamType != 0)
        return false;
    const AVClass* fc = avformat_get_class();
    if (av_opt_find(&fc, name.c_str(), nullptr, 0, flags)) {
        target = OptionTarget::Format;
        return true;
    }
    const AVClass* sc = sws_get_class();
    if (av_opt_find(&sc, name.c_str(), nullptr, 0, flags)) {
        target = OptionTarget::Scaler;
        return true;
    }
    const AVClass* rc = swr_get_class();
    if (av_opt_find(&rc, name.c_str(), nullptr, 0, flags)) {
        target = OptionTarget::Resampler;
        return true;
    }
    (void)output;
    return false;
}

// What the tool's -target stands for. Its stream options (format, codecs, size, rate, sample
// rate, channels, pixel format) act where the target stands, so options written later
// override them and earlier ones are overridden. Its bit rates, GOP and muxer settings are
// defaults: an option the user wrote under the same name, before or after the target, wins.
struct TargetExpansion {
    // parseOutputOptions inserts these right after the current -target token, so the following
    // iterations parse them exactly as if the user had written them there.
    std::vector<std::string> args;                            // -name value pairs
    std::vector<std::pair<std::string, std::string>> defaults;  // "name[:stream]", value
};

bool expandTarget(std::string value, const InputHint& hint, TargetExpansion& out, std::string& error)
{
    enum Norm { Pal, Ntsc, Film, Unknown } norm = Unknown;
    // value is taken by copy so the prefix can be cut off: "pal-dvd" leaves "dvd" with norm Pal.
    if (value.rfind("pal-", 0) == 0) {
        norm = Pal;
        value = value.substr(4);
    } else if (value.rfind("ntsc-", 0) == 0) {
        norm = Ntsc;
        value = value.substr(5);
    } else if (value.rfind("film-", 0) == 0) {
        norm = Film;
        value = value.substr(5);
    }
    if (norm == Unknown) {
        // Like the tool: a 25 fps (or unknown) input means PAL, 30000/1001 and 24 ones NTSC/film.
        double fps = hint.frameRate.den > 0 && hint.frameRate.num > 0 ? av_q2d(hint.frameRate) : 25;
        if (std::fabs(fps - 25) < 0.5 || std::fabs(fps - 50) < 0.5)
            norm = Pal;
        else if (std::fabs(fps - 24) < 0.5 || std::fabs(fps - 23.976) < 0.01)
            norm = Film;
        else
            norm = Ntsc;
    }
    // Film uses 24000/1001; in every other respect it counts as non-PAL below, so it takes NTSC
    // frame sizes and a GOP of 18.
    const char* rate = norm == Pal ? "25" : norm == Ntsc ? "30000/1001" : "24000/1001";
    const bool pal = norm == Pal;
    const char* gop = pal ? "15" : "18";
    auto args = [&](std::initializer_list<const char*> l) {
        for (const char* s : l)
            out.args.emplace_back(s);
    };
    auto defaults = [&](std::initializer_list<std::pair<const char*, const char*>> l) {
        for (const auto& d : l)
            out.defaults.emplace_back(d.first, d.second);
    };
    // Each branch adds its args, which are parsed as written in place, and its defaults, which are
    // applied after the loop unless the user gave the same name and stream.
    if (value == "vcd") {
        args({"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "vcd", "-s", pal ? "352x288" : "352x240",
              "-r", rate, "-pix_fmt", "yuv420p", "-ar", "44100", "-ac", "2"});
        defaults({{"g", gop}, {"b:v", "1150000"}, {"maxrate:v", "1150000"}, {"minrate:v", "1150000"},
                  {"bufsize:v", "327680"}, {"b:a", "224000"}, {"packetsize", "2324"},
                  {"muxrate", "1411200"}});
    } else if (value == "svcd") {
        args({"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "svcd", "-s", pal ? "480x576" : "480x480",
              "-r", rate, "-pix_fmt", "yuv420p", "-ar", "44100"});
        defaults({{"g", gop}, {"b:v", "2040000"}, {"maxrate:v", "2516000"}, {"minrate:v", "0"},
                  {"bufsize:v", "1835008"}, {"scan_offset", "1"}, {"b:a", "224000"},
                  {"packetsize", "2324"}});
    } else if (value == "dvd") {
        args({"-c:v", "mpeg2video", "-c:a", "ac3", "-f", "dvd", "-s", pal ? "720x576" : "720x480",
              "-r", rate, "-pix_fmt", "yuv420p", "-ar", "48000"});
        defaults({{"g", gop}, {"b:v", "6000000"}, {"maxrate:v", "9000000"}, {"minrate:v", "0"},
                  {"bufsize:v", "1835008"}, {"packetsize", "2048"}, {"muxrate", "10080000"},
                  {"b:a", "448000"}});
    } else if (value == "dv" || value == "dv50") {
        // No codecs or defaults here. The pixel format is yuv422p for dv50, otherwise yuv420p for
        // PAL and yuv411p for NTSC and film.
        args({"-f", "dv", "-s", pal ? "720x576" : "720x480", "-pix_fmt",
              value == "dv50" ? "yuv422p" : (pal ? "yuv420p" : "yuv411p"), "-r", rate, "-ar", "48000",
              "-ac", "2"});
    } else {
        // The message shows the name after the norm prefix is removed: "pal-foo" reports "Unknown
        // target: foo".
        error = "Unknown target: " + value;
        return false;
    }
    return true;
}

struct Arg {
    std::string base;
    // 0 when the name carries no stream letter.
    char stream = 0;
};

Arg splitName(std::string name)
{
    // The alias is applied before splitting, so "vb" yields base "b" with stream 'v'.
    auto a = aliases().find(name);
    if (a != aliases().end())
        name = a->second;
    Arg r;
    auto colon = name.find(':');
    r.base = name.substr(0, colon);
    // Only the first character after the colon is kept: "b:v:0" gives 'v', and "c:" gives no
    // letter.
    if (colon != std::string::npos && colon + 1 < name.size())
        r.stream = name[colon + 1];
    return r;
}

bool parseRate(const std::string& v, AVRational& r)
{
    AVRational q;
    // Non-positive results are refused along with text the library cannot read as a rate.
    if (av_parse_video_rate(&q, v.c_str()) < 0 || q.num <= 0 || q.den <= 0)
        return false;
    // Rates written with three decimals ("29.970") stand for the NTSC family when that close.
    if (v.find('.') != std::string::npos) {
        const double d = av_q2d(q);
        for (int base : {24, 30, 48, 60, 120})
            if (std::fabs(d - base * 1000.0 / 1001.0) < 0.0006)
                q = AVRational{base * 1000, 1001};
    }
    r = q;
    return true;
}

bool parseBitrateValue(const std::string& v)
{
    char* end = nullptr;
    // Only whether the whole string reads as a number matters; the value is discarded. An empty
    // string fails because end stays at the start.
    av_strtod(v.c_str(), &end);
    return end && end != v.c_str() && *end == '\0';
}

bool parseFourCC(const std::string& v, uint32_t& tag)
{
    if (v.empty())
        return false;
    // "0x" followed by digits is read as hexadecimal; any characters after the digits are ignored.
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        tag = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 16));
        return true;
    }
    if (v.size() > 4)
        return false;
    // Names shorter than four characters are padded with blanks, so "DX" becomes 'D','X',' ',' '.
    // MKTAG puts the first character in the lowest byte.
    char c[4] = {' ', ' ', ' ', ' '};
    for (size_t i = 0; i < v.size(); ++i)
        c[i] = v[i];
    tag = MKTAG(c[0], c[1], c[2], c[3]);
    return true;
}

// Splits on every colon. "0:v:1" gives input 0, type 'v', index 1. "0:1" sets only input and
// index. "0:v:1:x" fails because a part is left over, and "1:" fails on its empty part. Fields
// that are not named keep the values m already had.
bool parseMap(const std::string& v, StreamMap& m)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        auto c = v.find(':', start);
        parts.push_back(v.substr(start, c == std::string::npos ? std::string::npos : c - start));
        if (c == std::string::npos)
            break;
        start = c + 1;
    }
    if (parts.empty() || !parseInt(parts[0], m.input) || m.input < 0)
        return false;
    size_t i = 1;
    if (i < parts.size() && parts[i].size() == 1 && std::strchr("vas", parts[i][0])) {
        m.type = parts[i][0];
        ++i;
    }
    if (i < parts.size()) {
        if (!parseInt(parts[i], m.index) || m.index < 0)
            return false;
        ++i;
    }
    return i == parts.size();
}

// Shared by both sides; returns 1 when handled, 0 when not a common option, -1 on error.
template <typename Opts>
int parseCommon(const Arg& a, const std::string& v, Opts& o, std::string& error)
{
    // The stream letter is not consulted here, so "-s:v" acts like "-s". Opts is either parsed
    // options type; both must have these fields.
    if (a.base == "f") {
        o.format = v;
    } else if (a.base == "ss") {
        if (!parseDuration(v, o.startUs)) {
            error = "Invalid duration for option ss: " + v;
            return -1;
        }
    } else if (a.base == "t") {
        // -t must not be negative; -ss is not range-checked here.
        if (!parseDuration(v, o.durationUs) || o.durationUs < 0) {
            error = "Invalid duration for option t: " + v;
            return -1;
        }
    } else if (a.base == "s") {
        std::string size = v;  // "720*576" as the programs write it
        std::replace(size.begin(), size.end(), '*', 'x');
        if (av_parse_video_size(&o.width, &o.height, size.c_str()) < 0) {
            error = "Invalid frame size: " + v;
            return -1;
        }
    } else if (a.base == "r") {
        if (!parseRate(v, o.frameRate)) {
            error = "Invalid frame rate: " + v;
            return -1;
        }
    } else if (a.base == "ac") {
        // The channel count must be 1 through 64.
        if (!parseInt(v, o.channels) || o.channels <= 0 || o.channels > 64) {
            error = "Invalid channel count: " + v;
            return -1;
        }
    } else if (a.base == "ar") {
        if (!parseInt(v, o.sampleRate) || o.sampleRate <= 0) {
            error = "Invalid sample rate: " + v;
            return -1;
        }
    } else if (a.base == "pix_fmt") {
        o.pixelFormat = av_get_pix_fmt(v.c_str());
        if (o.pixelFormat == AV_PIX_FMT_NONE) {
            error = "Unknown pixel format requested: " + v;
            return -1;
        }
    } else if (a.base == "sample_fmt") {
        o.sampleFormat = av_get_sample_fmt(v.c_str());
        if (o.sampleFormat == AV_SAMPLE_FMT_NONE) {
            error = "Invalid sample format: " + v;
            return -1;
        }
    } else {
        return 0;
    }
    return 1;
}

bool isFlagOption(const std::string& base)
{
    // The output side's switches; -re is accepted here but sets nothing on output.
    return base == "vn" || base == "an" || base == "sn" || base == "re" || base == "deinterlace" ||
           isIgnoredFlag(base);
}

}  // namespace

std::string ParsedOutputOptions::videoFilterChain() const
{
    // Joins the non-empty entries with commas in the order they were written: {"scale=640:-2", "",
    // "yadif"} gives "scale=640:-2,yadif". With no entries the result is empty.
    std::string chain;
    for (const auto& f : videoFilters) {
        if (f.empty())
            continue;
        if (!chain.empty())
            chain += ',';
        chain += f;
    }
    return chain;
}

bool parseAspect(const std::string& textIn, AVRational& out)
{
    std::string text;
    // All blanks are removed first, so "4 : 3" and "4:3" read the same.
    for (char c : textIn)
        if (c != ' ')
            text += c;
    if (text.empty())
        return false;
    auto colon = text.find(':');
    if (colon != std::string::npos) {
        double n = 0, dd = 0;
        if (!parseCDouble(text.substr(0, colon).c_str(), n) || !parseCDouble(text.substr(colon + 1).c_str(), dd) ||
            n <= 0 || dd <= 0)
            return false;
        // av_d2q keeps both terms within 255, so "4:3" becomes 4/3. A result whose numerator comes
        // out as 0 is refused.
        out = av_d2q(n / dd, 255);
        return out.num > 0;
    }
    double x = 0;
    if (!parseCDouble(text.c_str(), x) || x <= 0)
        return false;
    out = av_d2q(x, 255);
    return out.num > 0;
}

const std::vector<EncoderRename>& encoderRenames()
{
    // Each entry maps a name with no encoder to another name, optionally with a codec tag.
    // resolveEncoderName follows the chain: "xvid" leads to "libxvid", then "mpeg4" with tag
    // "xvid" when those encoders are absent.
    static const std::vector<EncoderRename> t = {
        {"libfaac", "aac", nullptr},       {"libvo_aacenc", "aac", nullptr},
        {"libaacplus", "aac", nullptr},    {"libfdk_aac", "aac", nullptr},
        {"aac_latm", "aac", nullptr},      {"libxvid", "mpeg4", "xvid"},
        {"xvid", "libxvid", nullptr},      {"divx", "mpeg4", "DIVX"},
        {"x264", "libx264", nullptr},      {"h264", "libx264", nullptr},
        {"libx264rgb", "libx264", nullptr},{"mp3", "libmp3lame", nullptr},
        {"libshine", "libmp3lame", nullptr},{"vorbis", "libvorbis", nullptr},
        {"msmpeg4v3", "msmpeg4", nullptr}, {"flv1", "flv", nullptr},
        {"mpeg2", "mpeg2video", nullptr},  {"mpeg1", "mpeg1video", nullptr},
        {"libtheora", "mpeg4", nullptr},   {"libschroedinger", "mpeg2video", nullptr},
        {"libdirac", "mpeg2video", nullptr},{"vp8", "libvpx", nullptr},
        {"vp9", "libvpx-vp9", nullptr},    {"opus", "libopus", nullptr},
        {"libvpx", "libvpx-vp9", nullptr},
    };
    return t;
}

std::string resolveEncoderName(const std::string& requestedIn, uint32_t* tagHint)
{
    std::string name;
    for (char c : requestedIn)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // At most four steps are taken; "vp8" leads to "libvpx", then to "libvpx-vp9". A name that has
    // neither an encoder nor an entry ends the search with an empty result.
    for (int depth = 0; depth < 4 && !name.empty(); ++depth) {
        if (avcodec_find_encoder_by_name(name.c_str()))
            return name;
        const EncoderRename* r = nullptr;
        for (const auto& e : encoderRenames())
            if (name == e.from) {
                r = &e;
                break;
            }
        if (!r)
            break;
        // The tag is taken only when the caller passed a place for it and it is still 0, so a tag
        // the user gave with -tag is kept.
        if (r->tag && tagHint && *tagHint == 0) {
            uint32_t t = 0;
            parseFourCC(r->tag, t);
            *tagHint = t;
        }
        name = r->to;
    }
    return {};
}

bool parseInputOptions(const std::string& text, ParsedInputOptions& o, std::string& error)
{
    CNumericScope numeric;
    auto args = splitOptionString(text);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& tok = args[i];
        // Every token must be a dash followed by at least one character; values are consumed by
        // the option before them, so a stray word is an error.
        if (tok.size() < 2 || tok[0] != '-') {
            error = "Unexpected argument '" + tok + "' in input options";
            return false;
        }
        Arg a = splitName(tok.substr(1));
        if (a.base == "vn") { o.noVideo = true; continue; }
        if (a.base == "an") { o.noAudio = true; continue; }
        if (a.base == "sn") continue;
        if (a.base == "re") { o.realTime = true; continue; }
        if (isIgnoredFlag(a.base)) continue;
        // Every option not handled above takes exactly one value.
        if (i + 1 >= args.size()) {
            error = "Missing argument for option '" + a.base + "'";
            return false;
        }
        const std::string& v = args[++i];
        int r = parseCommon(a, v, o, error);
        if (r < 0)
            return false;
        if (r > 0)
            continue;
        if (a.base == "c") {
            const AVCodec* dec = avcodec_find_decoder_by_name(v.c_str());
            if (!dec) {
                error = "Unknown decoder '" + v + "'";
                return false;
            }
            // With a stream letter 'a' the decoder is the audio one; with no letter the decoder's
            // own type decides; any other letter sets the video decoder.
            if (a.stream == 'a' || (a.stream == 0 && dec->type == AVMEDIA_TYPE_AUDIO))
                o.audioDecoder = v;
            else
                o.videoDecoder = v;
        } else if (a.base == "input_type") {
            o.inputType = v;
        } else if (isIgnoredWithValue(a.base)) {
        } else {
            // The name is stored as written in the list, and findAVOption only fills in its
            // target.
            AVOptionValue ov{a.base, v, a.stream, OptionTarget::Codec};
            if (!findAVOption(a.base, a.stream, false, ov.target)) {
                error = "Unrecognized option '" + a.base + "'";
                return false;
            }
            o.avOptions.push_back(ov);
        }
    }
    return true;
}

bool parseOutputOptions(const std::string& text, const InputHint& hint, ParsedOutputOptions& o,
                        std::string& error)
{
    CNumericScope numeric;
    auto args = splitOptionString(text);
    std::string vcodec, acodec;
    std::vector<AVOptionValue> targetDefaults;
    for (size_t i = 0; i < args.size(); ++i) {
        // tok and v are copies because inserting a target's arguments into args can move its
        // elements.
        const std::string tok = args[i];
        if (tok.size() < 2 || tok[0] != '-') {
            error = "Unexpected argument '" + tok + "' in output options";
            return false;
        }
        Arg a = splitName(tok.substr(1));
        // spec comes from the raw token before any alias is applied, so "-vb" has an empty spec
        // while its Arg has stream 'v'.
        const auto specAt = tok.find(':');
        const std::string spec = specAt == std::string::npos ? std::string() : tok.substr(specAt + 1);
        if (isFlagOption(a.base)) {
            if (a.base == "vn") o.noVideo = true;
            if (a.base == "an") o.noAudio = true;
            if (a.base == "sn") o.noSubtitles = true;
            if (a.base == "deinterlace") o.videoFilters.push_back("yadif");  // the tool's old switch
            continue;
        }
        if (i + 1 >= args.size()) {
            error = "Missing argument for option '" + a.base + "'";
            return false;
        }
        std::string v = args[++i];
        if (a.base == "aspect") {
            // "3 : 4" written with blanks arrives as three arguments.
            if (i + 2 < args.size() && args[i + 1] == ":") {
                v += ":" + args[i + 2];
                // i skips the ":" and the second number as well.
                i += 2;
            }
            if (!parseAspect(v, o.aspect)) {
                error = "Invalid aspect ratio: " + v;
                return false;
            }
            continue;
        }
        int r = parseCommon(a, v, o, error);
        if (r < 0)
            return false;
        if (r > 0)
            continue;
        if (a.base == "target") {
            TargetExpansion t;
            if (!expandTarget(v, hint, t, error))
                return false;
            args.insert(args.begin() + static_cast<long>(i) + 1, t.args.begin(), t.args.end());
            for (const auto& [name, value] : t.defaults) {
                Arg d = splitName(name);
                AVOptionValue ov{d.base, value, d.stream, OptionTarget::Codec};
                // When the name is found nowhere, the default keeps the Codec target.
                findAVOption(d.base, d.stream, true, ov.target);
                // A later target replaces an earlier one's default.
                auto same = [&](const AVOptionValue& x) { return x.name == ov.name && x.streamType == ov.streamType; };
                targetDefaults.erase(std::remove_if(targetDefaults.begin(), targetDefaults.end(), same),
                                     targetDefaults.end());
                targetDefaults.push_back(ov);
            }
        } else if (a.base == "to") {
            int64_t to = 0;
            if (!parseDuration(v, to)) {
                error = "Invalid duration for option to: " + v;
                return false;
            }
            // The duration is measured from the start seen so far: "-ss 10 -to 25" gives 15
            // seconds, while an -ss written after -to does not change it. An unset start
            // (AV_NOPTS_VALUE) counts as 0.
            o.durationUs = to - (o.startUs == AV_NOPTS_VALUE ? 0 : o.startUs);
        } else if (a.base == "c") {
            if (v == "copy") {
                error = "Stream copy is not supported";
                return false;
            }
            // A bare -c sets both codecs; "-c:s" sets neither.
            if (a.stream == 'v' || a.stream == 0)
                vcodec = v;
            if (a.stream == 'a' || a.stream == 0)
                acodec = v;
        } else if (a.base == "tag") {
            uint32_t t = 0;
            if (!parseFourCC(v, t)) {
                error = "Invalid codec tag: " + v;
                return false;
            }
            // Any stream letter other than 'a', or none, sets the video tag.
            if (a.stream == 'a')
                o.audioTag = t;
            else
                o.videoTag = t;
        } else if (a.base == "filter") {
            if (a.stream == 'a')
                o.audioFilters.push_back(v);
            else
                o.videoFilters.push_back(v);
        } else if (a.base == "vol") {
            if (!parseInt(v, o.volume) || o.volume < 0) {
                error = "Invalid volume: " + v;
                return false;
            }
        } else if (a.base == "map") {
            StreamMap m;
            if (!parseMap(v, m)) {
                error = "Invalid stream specifier in -map: " + v;
                return false;
            }
            o.maps.push_back(m);
        } else if (a.base == "threads") {
            if (v == "auto")
                o.threads = 0;
            else if (!parseInt(v, o.threads) || o.threads < 0) {
                error = "Invalid thread count: " + v;
                return false;
            }
        } else if (a.base == "q") {
            double q = 0;
            if (!parseCDouble(v.c_str(), q)) {
                error = "Invalid quality: " + v;
                return false;
            }
            if (a.stream == 'a')
                o.audioQuality = q;
            else
                o.videoQuality = q;
        } else if (a.base == "frames") {
            int n = 0;
            if (!parseInt(v, n) || n < 0) {
                error = "Invalid frame count: " + v;
                return false;
            }
            // A frame count for audio is parsed and then dropped.
            if (a.stream != 'a')
                o.maxVideoFrames = n;
        } else if (a.base == "metadata" && (spec.empty() || spec == "g")) {
            // The file's own tags; a stream's (-metadata:s:a:0) are left to the streams.
            const auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "Invalid metadata (KEY=VALUE expected): " + v;
                return false;
            }
            o.metadata.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a.base == "map_metadata") {
            // The result is not checked: a source naming other tags leaves metadataFrom as it was.
            parseTagSource(v, spec, o.metadataFrom);
        } else if (a.base == "map_chapters") {
            parseTagSource(v, spec, o.chaptersFrom);
        } else if (isIgnoredWithValue(a.base)) {
        } else {
            // Rate values are checked for number syntax here, so a malformed one fails during
            // parsing with the option's name in the message.
            if ((a.base == "b" || a.base == "maxrate" || a.base == "minrate" || a.base == "bufsize") &&
                !parseBitrateValue(v)) {
                error = "Invalid value '" + v + "' for option '" + a.base + "'";
                return false;
            }
            AVOptionValue ov{a.base, v, a.stream, OptionTarget::Codec};
            if (!findAVOption(a.base, a.stream, true, ov.target)) {
                error = "Unrecognized option '" + a.base + "'";
                return false;
            }
            o.avOptions.push_back(ov);
        }
    }
    // The target's defaults go last, so they override what the user wrote under another form
    // ("-maxrate" against the target's "maxrate:v"), as in the tool; the same name is the user's.
    for (const auto& d : targetDefaults) {
        auto given = [&](const AVOptionValue& x) { return x.name == d.name && x.streamType == d.streamType; };
        if (std::none_of(o.avOptions.begin(), o.avOptions.end(), given))
            o.avOptions.push_back(d);
    }
    // Encoders are resolved after the loop so that any -tag is already set for resolveEncoderName,
    // and none is resolved when -vn or -an was given.
    if (!vcodec.empty() && !o.noVideo) {
        o.videoCodec = resolveEncoderName(vcodec, &o.videoTag);
        if (o.videoCodec.empty()) {
            error = "Unknown encoder '" + vcodec + "'";
            return false;
        }
        // resolveEncoderName returns a non-empty name only after avcodec_find_encoder_by_name
        // found an encoder for it, so this lookup finds one.
        if (avcodec_find_encoder_by_name(o.videoCodec.c_str())->type != AVMEDIA_TYPE_VIDEO) {
            error = "Encoder '" + vcodec + "' is not a video encoder";
            return false;
        }
    }
    if (!acodec.empty() && !o.noAudio) {
        o.audioCodec = resolveEncoderName(acodec, &o.audioTag);
        if (o.audioCodec.empty()) {
            error = "Unknown encoder '" + acodec + "'";
            return false;
        }
        if (avcodec_find_encoder_by_name(o.audioCodec.c_str())->type != AVMEDIA_TYPE_AUDIO) {
            error = "Encoder '" + acodec + "' is not an audio encoder";
            return false;
        }
    }
    // The format is checked last against the library's muxers by short name, whether the user or a
    // target set it.
    if (!o.format.empty() && !av_guess_format(o.format.c_str(), nullptr, nullptr)) {
        error = "Requested output format '" + o.format + "' is not a suitable output format";
        return false;
    }
    return true;
}

}  // namespace media
