/*
 * Turns subtitle files into something that can be drawn on pictures. Text subtitles (SRT, ASS/SSA,
 * WebVTT, MicroDVD, and the text streams inside Matroska files) are brought into one ASS document
 * held in memory. SRT is converted here, WebVTT, MicroDVD and embedded streams are decoded through
 * libavformat and libavcodec, and ASS/SSA is merged with a neighbouring ".style" file. With
 * libass, AssDocument renders that document at a time: SubtitleClip blends the result onto each
 * YUV frame of a child clip, and SubtitlePainter blends it onto a QImage. Picture subtitles go
 * through PictureSubtitles instead. Without libass, only picture subtitles can be painted, and
 * burning in text throws ScriptError.
 */
#include "platform/avs/SubtitleClip.h"

#include "platform/avs/PictureSubtitleClip.h"
#include "platform/avs/ScriptError.h"
#include "platform/media/input/DvdSubtitlePictures.h"
#include "platform/media/input/InputSource.h"
#include "platform/media/input/SourceSubtitles.h"
#include "platform/os/TextLoading.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <iconv.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#ifdef NORVEL_HAVE_LIBASS
extern "C" {
#include <ass/ass.h>
}
#endif

namespace avs {

namespace {

// Windows character-set numbers of the style files -> iconv names.
const char* charsetName(int charset)
{
    // Any number not listed here, 0 (ANSI) and 1 (default) included, falls to CP1252.
    switch (charset) {
    case 128: return "SHIFT_JIS";
    case 129: return "CP949";
    case 130: return "JOHAB";
    case 134: return "GBK";
    case 136: return "BIG5";
    case 161: return "CP1253";
    case 162: return "CP1254";
    case 163: return "CP1258";
    case 177: return "CP1255";
    case 178: return "CP1256";
    case 186: return "CP1257";
    case 204: return "CP1251";
    case 222: return "CP874";
    case 238: return "CP1250";
    default: return "CP1252";
    }
}

// Converts in 4096-byte output chunks. When iconv stops with E2BIG, the chunk written so far is
// kept and the loop goes on with a fresh buffer. Any other stop, an invalid or incomplete
// sequence, appends '?' and skips one input byte, so the loop always advances. When the conversion
// cannot be opened, the bytes are read as Latin-1.
std::string iconvToUtf8(const QByteArray& bytes, const char* from)
{
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes).toStdString();
    std::string out;
    // iconv advances a non-const input pointer, so the bytes are copied into a buffer it may move
    // through.
    std::vector<char> in(bytes.begin(), bytes.end());
    char* ip = in.data();
    size_t il = in.size();
    char buf[4096];
    while (il > 0) {
        char* op = buf;
        size_t ol = sizeof buf;
        size_t r = iconv(cd, &ip, &il, &op, &ol);
        // What was converted before an error is kept, even when that call reports failure.
        out.append(buf, static_cast<size_t>(op - buf));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            out += '?';  // a byte the character set does not know
            ++ip;
            --il;
        }
    }
    iconv_close(cd);
    return out;
}

// Text of a subtitle or style file: a byte-order mark or valid UTF-8 decide (the text
// reader's one rule), else the character set the style names.
std::string readText(const QString& path, int charset)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ScriptError("TextSub: cannot open the subtitle file \"" + path.toStdString() + "\"");
    const QByteArray bytes = f.readAll();
    // A byte-order mark or valid UTF-8 wins over any charset, so a style that names CP1251 never
    // re-decodes a UTF-8 file.
    if (const auto text = platform::os::markedOrUtf8Text(bytes))
        return text->toStdString();
    // A text whose character set no style names (0 ANSI, 1 default): its bytes decide.
    if (charset <= 1) {
        // Only the first kEncodingSampleSize bytes are sampled. A result other than these four
        // falls through to charsetName, so charset 0, 1 or -1 ends in CP1252.
        switch (platform::os::DetectTextEncoding(bytes.left(platform::os::kEncodingSampleSize), true)) {
        case platform::os::kTextGB:
            return iconvToUtf8(bytes, "GBK");
        case platform::os::kTextBig5:
            return iconvToUtf8(bytes, "BIG5");
        case platform::os::kTextUtf16LE:
            return iconvToUtf8(bytes, "UTF-16LE");
        case platform::os::kTextUtf16BE:
            return iconvToUtf8(bytes, "UTF-16BE");
        default:
            break;
        }
    }
    // Example: charset 204 converts from CP1251, and 238 from CP1250.
    return iconvToUtf8(bytes, charsetName(charset));
}

// Splits on '\n' and drops every '\r', so CRLF and LF texts give the same lines. Blank lines stay
// as empty strings, which srtEvents needs to find cue ends. The last line is added only when it
// has text, so "a\n" gives one line.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    if (!cur.empty())
        lines.push_back(cur);
    return lines;
}

std::string trimmed(const std::string& s)
{
    // Only spaces and tabs are stripped. An all-blank string gives an empty one, since b is npos.
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string lower(std::string s)
{
    // The cast to unsigned char keeps UTF-8 bytes above 127 from reaching tolower as negative
    // values.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "00:00:01,500" -> milliseconds; false when it is not a time.
bool parseSrtTime(const std::string& t, int64_t& ms)
{
    int h = 0, m = 0, s = 0, f = 0;
    char sep = 0;
    // The fraction digits are taken as milliseconds as written and are not scaled. "00:00:01,500"
    // gives 1000 + 500 = 1500 ms, and "01:02:03.040" gives 3723040, but "00:00:01,5" gives 1005.
    // Hours are multiplied in 64 bits through 60LL.
    if (std::sscanf(t.c_str(), "%d:%d:%d%c%d", &h, &m, &s, &sep, &f) != 5 || (sep != ',' && sep != '.'))
        return false;
    ms = ((h * 60LL + m) * 60 + s) * 1000 + f;
    return true;
}

std::string assTime(int64_t ms)
{
    char buf[32];
    // ASS times carry hundredths, so milliseconds are truncated. Example: 3723045 ms is 372304 cs,
    // which gives "1:02:03.04".
    const int64_t cs = ms / 10;
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld.%02lld", static_cast<long long>(cs / 360000),
                  static_cast<long long>(cs / 6000 % 60), static_cast<long long>(cs / 100 % 60),
                  static_cast<long long>(cs % 100));
    return buf;
}

// A colour of a font tag as the ASS colour value (0xBBGGRR): "#RRGGBB", "RRGGBB" or
// "0xRRGGBB" (a fourth byte, alpha, is ignored) or a colour name; nothing when unreadable.
std::optional<uint32_t> srtColour(std::string v)
{
    // The prefix is removed before the hex test, so "#ff0000" and "0xFF0000" read the same.
    if (v.rfind("#", 0) == 0)
        v.erase(0, 1);
    else if (lower(v).rfind("0x", 0) == 0)
        v.erase(0, 2);
    const bool hex = !v.empty() && std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isxdigit(c); });
    if (hex && (v.size() == 6 || v.size() == 8)) {
        // Only the first six digits count, so an eight-digit value loses its last byte. Red and
        // blue then swap: "FF8000" gives 0x0080FF.
        const uint32_t rgb = uint32_t(std::stoul(v.substr(0, 6), nullptr, 16));
        return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16;
    }
    // A name must be letters only and is resolved by QColor. "red" gives blue 0, green 0, red 255,
    // which is 0x0000FF.
    if (v.empty() || !std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isalpha(c); }))
        return std::nullopt;
    const QColor named = QColor::fromString(QString::fromStdString(lower(v)));
    if (!named.isValid())
        return std::nullopt;
    return uint32_t(named.blue()) << 16 | uint32_t(named.green()) << 8 | uint32_t(named.red());
}

// The attributes of a tag's text after its name: name=value, name="value" or name='value'.
std::vector<std::pair<std::string, std::string>> tagAttributes(const std::string& s)
{
    std::vector<std::pair<std::string, std::string>> out;
    size_t i = 0;
    while (i < s.size()) {
        // Slashes are skipped like blanks, so the "/" of a self-closing tag is never read as a
        // name.
        while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == '/'))
            ++i;
        const size_t nameStart = i;
        while (i < s.size() && s[i] != '=' && !std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        const std::string name = lower(s.substr(nameStart, i - nameStart));
        // A word without "=" is dropped, together with the one character after it.
        if (i >= s.size() || s[i] != '=') {
            ++i;
            continue;
        }
        ++i;
        std::string value;
        // A quoted value runs to its matching quote, or to the end when it is unclosed. Names are
        // lowered and values keep their case. Example: ` color="#fff" size=12` gives (color, #fff)
        // and (size, 12).
        if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
            const char quote = s[i++];
            const size_t end = s.find(quote, i);
            value = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? s.size() : end + 1;
        } else {
            const size_t start = i;
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])))
                ++i;
            value = s.substr(start, i - start);
        }
        if (!name.empty())
            out.emplace_back(name, value);
    }
    return out;
}

// The text of one SRT cue (its lines joined by "\n") as ASS text, the way the tool's SRT
// reader converts it: <b> <i> <u> <s> and their ends become overrides, <font> sets colour, face
// and size until its end (an inner one's end gives back the outer one's), <br> breaks the line;
// any other tag is dropped. A "<" that is followed by a blank, or not closed before the next
// "<" or the line's end, is text, so
// "1 < 2 and 3 > 2" stays whole.
std::string srtCueText(const std::string& cue)
{
    // The open and close tags of the four plain styles map straight to ASS override switches.
    static const std::map<std::string, std::string> simple = {
        {"i", "{\\i1}"}, {"/i", "{\\i0}"}, {"b", "{\\b1}"}, {"/b", "{\\b0}"},
        {"u", "{\\u1}"}, {"/u", "{\\u0}"}, {"s", "{\\s1}"}, {"/s", "{\\s0}"}};
    // What one open <font> set. An empty member means it did not set that attribute, so its end
    // tag restores only what it changed.
    struct Font {
        std::optional<uint32_t> colour;
        std::string face, size;
    };
    std::vector<Font> fonts;
    // The nearest outer font's value of an attribute the closed tag set.
    auto outer = [&fonts](auto pick) -> std::string {
        for (auto it = fonts.rbegin(); it != fonts.rend(); ++it)
            if (std::string v = pick(*it); !v.empty())
                return v;
        return {};
    };
    // Hex without leading zeros: 0x0080FF gives "&H80FF&".
    auto colourText = [](uint32_t c) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "&H%X&", c);
        return std::string(buf);
    };
    std::string out;
    for (size_t i = 0; i < cue.size();) {
        const char c = cue[i];
        // srtEvents joins a cue's lines with '\n', and each one becomes the ASS hard break \N.
        if (c == '\n') {
            out += "\\N";
            ++i;
            continue;
        }
        // A '<' is a tag only if a '>' follows, the next character is not blank, and neither a
        // newline nor another '<' comes before that '>'. In "1 < 2 and 3 > 2" the blank makes the
        // '<' text, and the lone '>' is then copied as ordinary text too.
        const size_t close = c == '<' ? cue.find('>', i) : std::string::npos;
        const bool tag = close != std::string::npos && i + 1 < cue.size() &&
                         !std::isspace(static_cast<unsigned char>(cue[i + 1])) && cue.find('\n', i) > close &&
                         cue.find('<', i + 1) > close;
        if (!tag) {
            out += c;
            ++i;
            continue;
        }
        const std::string inner = cue.substr(i + 1, close - i - 1);
        i = close + 1;
        // The name ends at a blank, or at a '/' past its first character. So "/font" keeps its
        // slash, while "br/" gives "br".
        size_t nameEnd = 0;
        while (nameEnd < inner.size() && !std::isspace(static_cast<unsigned char>(inner[nameEnd])) &&
               (inner[nameEnd] != '/' || nameEnd == 0))
            ++nameEnd;
        // Names are lowered, so <I> and <FONT> act like <i> and <font>.
        const std::string name = lower(inner.substr(0, nameEnd));
        // "<br/>" still breaks the line, since br is the only name exempt here.
        if (inner.empty() || (inner.back() == '/' && name != "br"))
            continue;  // "<>" and "<i/>" open nothing
        if (auto it = simple.find(name); it != simple.end()) {
            out += it->second;
        } else if (name == "br") {
            out += "\\N";
        } else if (name == "font") {
            // Each attribute is written as soon as it is read. Only a readable colour, a non-empty
            // face and an all-digit size are kept. The Font is pushed even when it kept nothing,
            // so its </font> pops the matching entry.
            Font f;
            for (const auto& [key, value] : tagAttributes(inner.substr(nameEnd))) {
                if (key == "color") {
                    // An unreadable colour leaves f.colour empty, so the end tag writes no colour
                    // reset for it.
                    if ((f.colour = srtColour(value)))
                        out += "{\\c" + colourText(*f.colour) + "}";
                } else if (key == "face" && !value.empty()) {
                    f.face = value;
                    out += "{\\fn" + value + "}";
                } else if (key == "size" && !value.empty() &&
                           std::all_of(value.begin(), value.end(), [](unsigned char d) { return std::isdigit(d); })) {
                    f.size = value;
                    out += "{\\fs" + value + "}";
                }
            }
            fonts.push_back(f);
        } else if (name == "/font" && !fonts.empty()) {
            const Font f = fonts.back();
            fonts.pop_back();
            if (!f.size.empty())
                out += "{\\fs" + outer([](const Font& o) { return o.size; }) + "}";
            if (f.colour)
                out += "{\\c" + outer([&](const Font& o) { return o.colour ? colourText(*o.colour) : std::string(); }) + "}";
            if (!f.face.empty())
                out += "{\\fn" + outer([](const Font& o) { return o.face; }) + "}";
        }
    }
    return out;
}

// Finds cues by their "-->" timing lines rather than by cue numbers, so numbers and stray lines
// are ignored. When a timing line's times do not parse, its text lines are passed over too, since
// they hold no "-->". Every cue uses style Default, layer 0 and zero margins.
std::string srtEvents(const std::string& text)
{
    std::ostringstream ev;
    ev << "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    const auto lines = splitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t arrow = lines[i].find("-->");
        if (arrow == std::string::npos)
            continue;
        int64_t a = 0, b = 0;
        // Example: "00:00:01,500 --> 00:00:03,000" gives a = 1500 and b = 3000, and the line
        // "Dialogue: 0,0:00:01.50,0:00:03.00,Default,,0,0,0,,text".
        if (!parseSrtTime(trimmed(lines[i].substr(0, arrow)), a) || !parseSrtTime(trimmed(lines[i].substr(arrow + 3)), b))
            continue;
        std::string cue;
        // The cue is every following line up to the first blank one. i is left on that blank line,
        // and the outer ++i moves past it.
        for (++i; i < lines.size() && !trimmed(lines[i]).empty(); ++i)
            cue += (cue.empty() ? "" : "\n") + lines[i];
        ev << "Dialogue: 0," << assTime(a) << ',' << assTime(b) << ",Default,,0,0,0,," << srtCueText(cue) << '\n';
    }
    return ev.str();
}

// Used for SRT without a style file, and for decoded streams whose decoder gives no header. Its
// one style, Default, is the style srtEvents names.
const char* kDefaultHeader =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\n\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
    "MarginV, Encoding\n"
    "Style: Default,Tahoma,22,&H00FFFFFF,&H0000FFFF,&H00000000,&H80000000,0,0,0,0,100,100,0,0,1,2,3,2,20,20,20,1\n";

// Script-info values and styles of a style file, by key ("playresx", "style:default").
std::map<std::string, std::string> styleEntries(const std::string& text)
{
    std::map<std::string, std::string> out;
    for (const auto& l : splitLines(text)) {
        const std::string t = trimmed(l);
        const std::string lt = lower(t);
        // Keys come from trimmed, lowered lines. "PlayResX: 720" becomes "playresx" (its first
        // eight characters), and "Style: Default,Arial,..." becomes "style:default". The value is
        // the whole trimmed line, and a later line with the same key replaces an earlier one.
        if (lt.rfind("playresx:", 0) == 0 || lt.rfind("playresy:", 0) == 0)
            out[lt.substr(0, 8)] = t;
        else if (lt.rfind("style:", 0) == 0)
            out["style:" + lower(trimmed(t.substr(6, t.find(',') - 6)))] = t;
    }
    return out;
}

// Gives a document line the key styleEntries would give it, so ASS lines can be matched to the
// style file's lines. Any other line gets the empty key, which styleEntries never produces.
std::string lineKey(const std::string& line)
{
    const std::string lt = lower(trimmed(line));
    if (lt.rfind("playresx:", 0) == 0 || lt.rfind("playresy:", 0) == 0)
        return lt.substr(0, 8);
    if (lt.rfind("style:", 0) == 0) {
        const std::string t = trimmed(line);
        return "style:" + lower(trimmed(t.substr(6, t.find(',') - 6)));
    }
    return {};
}

// A text subtitle stream of an opened input (stream -1: its first) as an ASS document; empty
// when it has none or cannot be read. On the film's time line: the times its readers give the
// film's frames (a media file's own subtitles), else the stream's own (a subtitle file).
std::string textStreamDocument(AVFormatContext* fmt, int stream = -1, bool onFilmTimeLine = false)
{
    if (avformat_find_stream_info(fmt, nullptr) < 0)
        return {};
    int index = -1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters* par = fmt->streams[i]->codecpar;
        const AVCodecDescriptor* d = avcodec_descriptor_get(par->codec_id);
        const bool text = par->codec_type == AVMEDIA_TYPE_SUBTITLE && d && (d->props & AV_CODEC_PROP_TEXT_SUB);
        // With stream -1 the first text stream is taken; with a number, only that stream, and only
        // if it is text. Every other stream, a later text stream included, is set to AVDISCARD_ALL
        // so the demuxer skips its packets.
        if (text && index < 0 && (stream < 0 || int(i) == stream))
            index = int(i);
        else
            fmt->streams[i]->discard = AVDISCARD_ALL;
    }
    if (index < 0)
        return {};
    AVStream* st = fmt->streams[index];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return {};
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> ctx(avcodec_alloc_context3(codec),
                                                                     [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (!ctx || avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0)
        return {};
    // Gives the decoder the stream's time base for the packets it receives.
    ctx->pkt_timebase = st->time_base;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return {};
    // The decoder's own header begins the document when it has one; otherwise the default header
    // does.
    std::string doc = ctx->subtitle_header
                          ? std::string(reinterpret_cast<const char*>(ctx->subtitle_header),
                                        size_t(ctx->subtitle_header_size))
                          : std::string(kDefaultHeader);
    // An [Events] section and its Format line are added when the header lacks them, and a missing
    // final newline is added, so Dialogue lines can simply be appended.
    if (lower(doc).find("[events]") == std::string::npos)
        doc += "\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    else if (!doc.empty() && doc.back() != '\n')
        doc += '\n';
    // For a film's own subtitles, the source start time (in ms) is subtracted so cue times count
    // on the film's time line. Example: a start of 1400000 µs and a packet at 10 s give a cue at
    // 8600 ms. A subtitle file keeps its own times.
    const int64_t fileStartMs = onFilmTimeLine ? media::sourceStartUs(fmt) / 1000 : 0;
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> pkt(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    while (pkt && av_read_frame(fmt, pkt.get()) >= 0) {
        // A packet without a pts is skipped, since its cue could not be placed.
        if (pkt->stream_index == index && pkt->pts != AV_NOPTS_VALUE) {
            AVSubtitle sub{};
            int got = 0;
            if (avcodec_decode_subtitle2(ctx.get(), &sub, &got, pkt.get()) >= 0 && got) {
                const int64_t start = av_rescale_q(pkt->pts, st->time_base, AVRational{1, 1000}) - fileStartMs;
                // The length is the packet's duration, or end_display_time of the decoded subtitle
                // when the packet has no duration.
                const int64_t length = pkt->duration > 0 ? av_rescale_q(pkt->duration, st->time_base, AVRational{1, 1000})
                                                         : int64_t(sub.end_display_time);
                for (unsigned r = 0; r < sub.num_rects; ++r) {
                    // "ReadOrder, Layer, Style, Name, MarginL, MarginR, MarginV, Effect, Text"
                    const std::string ass = sub.rects[r]->ass ? sub.rects[r]->ass : "";
                    // ReadOrder is dropped, Layer becomes the Dialogue's first field, and the
                    // times go before the rest, which starts at the comma before Style. Example:
                    // "3,0,Default,,0,0,0,,Hi" at 1500 ms for 2000 ms gives "Dialogue:
                    // 0,0:00:01.50,0:00:03.50,Default,,0,0,0,,Hi".
                    const size_t order = ass.find(',');
                    const size_t layer = order == std::string::npos ? order : ass.find(',', order + 1);
                    // A rect with no ASS text, or with fewer than two commas, is skipped.
                    if (layer == std::string::npos)
                        continue;
                    doc += "Dialogue: " + ass.substr(order + 1, layer - order - 1) + ',' + assTime(start) + ',' +
                           assTime(start + length) + ass.substr(layer) + '\n';
                }
                // Freed only when a subtitle was produced. The packet, by contrast, is
                // unreferenced on every pass.
                avsubtitle_free(&sub);
            }
        }
        av_packet_unref(pkt.get());
    }
    return doc;
}

// A text subtitle stream of a media file (a Matroska file's own subtitles; stream -1: its
// first), on the film's time line.
std::string embeddedSubtitleDocument(const std::string& path, int stream = -1)
{
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return {};
    // The guard holds fmt's address, so avformat_close_input closes the input on every return.
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closing(&fmt, avformat_close_input);
    return textStreamDocument(fmt, stream, true);
}

// A text subtitle file the tool's own readers know (WebVTT, MicroDVD), read from its text
// as decoded by the text reader's rule, so every encoding reads as the other subtitle files
// do. MicroDVD frames count at framesPerSecond (0: the reader's own default) unless the file
// names its own rate.
std::string demuxedTextDocument(const std::string& text, const char* formatName, double framesPerSecond)
{
    const AVInputFormat* format = av_find_input_format(formatName);
    if (!format)
        return {};
    // The read position over the text. It lives on this stack frame, and both contexts that use it
    // are closed first, because their guards are declared later.
    struct Source {
        const std::string* text;
        int64_t at = 0;
    } source{&text};
    constexpr int kBuffer = 4096;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    if (!buffer)
        return {};
    // Returns AVERROR_EOF when no text is left. Otherwise it copies at most size bytes and
    // advances.
    auto read = [](void* opaque, uint8_t* out, int size) -> int {
        auto* src = static_cast<Source*>(opaque);
        const int64_t left = int64_t(src->text->size()) - src->at;
        if (left <= 0)
            return AVERROR_EOF;
        const int n = int(std::min<int64_t>(left, size));
        std::memcpy(out, src->text->data() + src->at, size_t(n));
        src->at += n;
        return n;
    };
    // AVSEEK_SIZE reports the text's length. The low two bits of whence choose SEEK_SET, SEEK_CUR
    // or SEEK_END, and a target outside 0..size fails with EINVAL without moving.
    auto seek = [](void* opaque, int64_t offset, int whence) -> int64_t {
        auto* src = static_cast<Source*>(opaque);
        const int64_t size = int64_t(src->text->size());
        if (whence & AVSEEK_SIZE)
            return size;
        const int64_t to = (whence & 3) == SEEK_CUR ? src->at + offset : (whence & 3) == SEEK_END ? size + offset : offset;
        if (to < 0 || to > size)
            return AVERROR(EINVAL);
        return src->at = to;
    };
    AVIOContext* io = avio_alloc_context(buffer, kBuffer, 0, &source, read, nullptr, seek);
    // Until the context exists, nothing else owns the buffer, so it is freed here.
    if (!io) {
        av_free(buffer);
        return {};
    }
    // The deleter frees io->buffer rather than the first pointer, since the I/O context may have
    // replaced its buffer.
    std::unique_ptr<AVIOContext*, void (*)(AVIOContext**)> freeIo(&io, [](AVIOContext** c) {
        av_freep(&(*c)->buffer);
        avio_context_free(c);
    });
    AVFormatContext* fmt = avformat_alloc_context();
    // Returning here leaves io to freeIo.
    if (!fmt)
        return {};
    fmt->pb = io;
    // With AVFMT_FLAG_CUSTOM_IO set, avformat_close_input leaves io alone, and freeIo frees it.
    fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    if (framesPerSecond > 0) {
        // The rate is passed as a fraction: 23.976 gives "subfps=2997/125".
        const AVRational rate = av_d2q(framesPerSecond, 1000000);
        av_dict_set(&options, "subfps", (std::to_string(rate.num) + "/" + std::to_string(rate.den)).c_str(), 0);
    }
    // With a null URL and the chosen format, the demuxer reads only through fmt->pb.
    const int opened = avformat_open_input(&fmt, nullptr, format, &options);
    av_dict_free(&options);
    if (opened < 0)
        return {};  // the context is freed on failure
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closing(&fmt, avformat_close_input);
    return textStreamDocument(fmt);
}

// Whether the text is MicroDVD: its first line that is not blank in the {frame}{frame} form.
bool microDvdText(const std::string& text)
{
    // Only the first non-blank line decides. It must begin with two brace groups: the first holds
    // at least one digit, and the second may be empty. "{10}{}" and "{1}{25}Hi" qualify; "{}{25}"
    // and "10 {1}" do not.
    for (const auto& l : splitLines(text)) {
        const std::string t = trimmed(l);
        if (t.empty())
            continue;
        size_t i = 0;
        for (int brace = 0; brace < 2; ++brace) {
            if (i >= t.size() || t[i] != '{')
                return false;
            const size_t digits = ++i;
            while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
                ++i;
            if (i >= t.size() || t[i] != '}' || (brace == 0 && i == digits))
                return false;
            ++i;
        }
        return true;
    }
    return false;
}

// The document when the events hold at least one cue.
bool hasCue(const std::string& doc)
{
    // A line counts when, trimmed and lowered, it begins with "dialogue:". A header with an empty
    // events section gives false.
    std::istringstream in(doc);
    for (std::string line; std::getline(in, line);)
        if (lower(trimmed(line)).rfind("dialogue:", 0) == 0)
            return true;
    return false;
}

bool isMatroskaPath(const std::string& path)
{
    // Decided by the extension alone, with case ignored; the content is not checked.
    const std::string ext = lower(QFileInfo(QString::fromStdString(path)).suffix().toStdString());
    return ext == "mkv" || ext == "mka" || ext == "mk3d" || ext == "webm";
}

// A line of the engine's log: a film's own subtitles that are not drawn (one stream, or with
// stream -1 all of them), and why.
void logLeftOut(const std::string& path, int stream, const char* codec, const std::string& why)
{
    // Stream -1 logs the file-wide form and does not use codec, which is null at those calls.
    if (stream < 0)
        av_log(nullptr, AV_LOG_WARNING, "Own subtitles of \"%s\" left out: %s\n", path.c_str(), why.c_str());
    else
        av_log(nullptr, AV_LOG_WARNING, "Subtitle stream #0:%d (%s) of \"%s\" left out: %s\n", stream, codec,
               path.c_str(), why.c_str());
}

// A Matroska file's own subtitles as they are drawn: the first of its subtitle streams that
// can be, text (as a document) or pictures. The streams before it that cannot are left out
// with a line in the engine's log, and so is a file none of whose streams can: a film never
// fails for its subtitles.
struct OwnSubtitles {
    std::string document;
    std::unique_ptr<PictureSubtitles> pictures;
};
OwnSubtitles ownSubtitles(const std::string& path)
{
    OwnSubtitles own;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        logLeftOut(path, -1, nullptr, "the file cannot be read");
        return own;
    }
    media::InputFormatPtr fmt(raw);
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0) {
        logLeftOut(path, -1, nullptr, "the file cannot be read");
        return own;
    }
    // Streams are tried in file order. A text stream reopens the file through
    // embeddedSubtitleDocument with its index, and when its document comes back empty it is logged
    // as "no decoder for it" and the next stream is tried.
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters* par = fmt->streams[i]->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_SUBTITLE)
            continue;
        const AVCodecDescriptor* d = avcodec_descriptor_get(par->codec_id);
        const char* codec = avcodec_get_name(par->codec_id);
        std::string why = "no decoder for it";
        try {
            if (d && (d->props & AV_CODEC_PROP_TEXT_SUB)) {
                own.document = embeddedSubtitleDocument(path, int(i));
                if (!own.document.empty())
                    return own;
            } else if (media::isPictureSubtitleCodec(par->codec_id)) {
                // A picture stream is returned as soon as it is built. A ScriptError from its
                // constructor is logged, and the search goes on.
                own.pictures = std::make_unique<PictureSubtitles>(path, int(i));
                return own;
            } else {
                why = "its kind of subtitles is not drawn";
            }
        } catch (const ScriptError& e) {
            why = e.what();
        }
        logLeftOut(path, int(i), codec, why);
    }
    return own;
}

}  // namespace

bool isMicroDvdFile(const std::string& path)
{
    const QString qpath = QString::fromStdString(path);
    const QFileInfo info(qpath);
    // ".sub" is also the picture half of an index pair, so a .sub beside an .idx (either case of
    // extension) is never MicroDVD.
    if (info.suffix().toLower() != u"sub" || !info.isFile())
        return false;
    // The base keeps its trailing dot: "movie.sub" gives "movie.", then "movie.idx".
    const QString base = qpath.left(qpath.size() - info.suffix().size());
    if (QFileInfo(base + QStringLiteral("idx")).isFile() || QFileInfo(base + QStringLiteral("IDX")).isFile())
        return false;
    QFile f(qpath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const auto head = platform::os::markedOrUtf8Text(f.read(4096));
    // Only the first 4096 bytes are checked. When they are not marked or valid UTF-8, the raw
    // bytes are read again from the start. If the reset fails, the empty text gives false.
    return microDvdText(head ? head->toStdString() : f.reset() ? f.read(4096).toStdString() : std::string());
}

bool hasReadableSubtitles(const std::string& path, double framesPerSecond)
{
    try {
        // Picture subtitles count as readable when a painter can be built for them. Text counts
        // when its document holds at least one Dialogue line, with charset -1 so the style file or
        // the bytes decide.
        if (isPictureSubtitlePath(path)) {
            SubtitlePainter painter(path, -1, framesPerSecond);
            return true;
        }
        return hasCue(buildSubtitleDocument(path, -1, framesPerSecond));
    } catch (const std::exception&) {
        return false;
    }
}

std::string buildSubtitleDocument(const std::string& path, int charset, double framesPerSecond)
{
    const QString qpath = QString::fromStdString(path);
    const std::string ext = lower(QFileInfo(qpath).suffix().toStdString());
    // Matroska is tested first, so neither the style file nor charset applies to its embedded
    // text. Its first text stream is taken.
    if (isMatroskaPath(path)) {
        // A Matroska file: its own text subtitles.
        std::string doc = embeddedSubtitleDocument(path);
        if (doc.empty())
            throw ScriptError("TextSub: \"" + path + "\" holds no text subtitles");
        return doc;
    }
    // The style file is the subtitle's full path plus ".style", for example "a.srt.style". It is
    // read with charset 1, so its own bytes decide its encoding.
    const QString stylePath = qpath + QStringLiteral(".style");
    const bool hasStyle = QFileInfo(stylePath).isFile();
    const std::string styleText = hasStyle ? readText(stylePath, 1) : std::string();
    // A charset the caller gives (0 or more) wins over the style's.
    if (charset < 0 && hasStyle) {
        // The character set of a text without one of its own: the last field of the Default style.
        const auto styles = styleEntries(styleText);
        auto it = styles.find("style:default");
        // The number after the Default style's last comma: "...,20,20,20,204" gives 204, read as
        // CP1251. A field that is not a number gives atoi's 0.
        if (it != styles.end())
            charset = std::atoi(it->second.substr(it->second.rfind(',') + 1).c_str());
    }
    const std::string text = readText(qpath, charset);
    if (ext == "srt") {
        // With a style file, its whole text is the header; the cues all name style Default. A
        // blank line separates the header from the events.
        std::string header = hasStyle ? styleText : std::string(kDefaultHeader);
        if (!header.empty() && header.back() != '\n')
            header += '\n';
        return header + "\n" + srtEvents(text);
    }
    // MicroDVD is recognised by content. A .sub that is not MicroDVD reaches the
    // unsupported-format error at the end.
    const bool microDvd = ext == "sub" && isMicroDvdFile(path);
    if (ext == "vtt" || ext == "webvtt" || microDvd) {
        std::string doc = demuxedTextDocument(text, microDvd ? "microdvd" : "webvtt", framesPerSecond);
        if (doc.empty())
            throw ScriptError("TextSub: \"" + path + "\" could not be read as subtitles");
        return doc;
    }
    if (ext == "ssa" || ext == "ass") {
        // Without a style file the text is returned as read. With one, each PlayResX, PlayResY or
        // Style line whose key the style file holds is replaced by the style file's line. Its
        // play-resolution lines are written right after [Script Info], so they apply even when the
        // file has none. Styles the file does not name are not added.
        if (!hasStyle)
            return text;
        auto styles = styleEntries(styleText);
        std::string out;
        bool playResDone = false;
        for (const auto& l : splitLines(text)) {
            const std::string key = lineKey(l);
            auto it = styles.find(key);
            if (lower(trimmed(l)) == "[script info]") {
                out += l + "\n";
                for (const char* k : {"playresx", "playresy"}) {
                    auto s = styles.find(k);
                    if (s != styles.end())
                        out += s->second + "\n";
                }
                playResDone = true;
                continue;
            }
            if (playResDone && (key == "playresx" || key == "playresy") && styles.count(key))
                continue;  // given by the style file above
            out += (it != styles.end() ? it->second : l) + "\n";
        }
        return out;
    }
    throw ScriptError("TextSub: the subtitle format of \"" + path + "\" is not supported");
}

namespace {

// Subtitle pictures of an index (.idx/.sub); null for a text subtitle.
std::unique_ptr<PictureSubtitles> openPictureSubtitles(const std::string& path)
{
    if (isPictureSubtitlePath(path))
        return std::make_unique<PictureSubtitles>(pictureSubtitleBase(path), 0, 0);
    return nullptr;
}

std::vector<std::unique_ptr<PictureSubtitles>> openTracks(
    const std::vector<std::shared_ptr<media::SourceSubtitleTrack>>& tracks)
{
    std::vector<std::unique_ptr<PictureSubtitles>> out;
    // Null tracks are skipped, so the result may be shorter than the input.
    for (const auto& t : tracks)
        if (t)
            out.push_back(std::make_unique<PictureSubtitles>(t));
    return out;
}

}  // namespace

#ifdef NORVEL_HAVE_LIBASS

namespace {

// Swallows every libass message.
void quietLog(int, const char*, va_list, void*) {}

// One subtitle document in libass: its library, renderer and track.
class AssDocument {
public:
    // path: names the document in messages.
    AssDocument(const std::string& path, std::string doc)
    {
        lib_ = ass_library_init();
        if (!lib_)
            throw ScriptError("TextSub: the subtitle renderer cannot start");
        ass_set_message_cb(lib_, quietLog, nullptr);
        renderer_ = ass_renderer_init(lib_);
        if (!renderer_)
            throw ScriptError("TextSub: the subtitle renderer cannot start");
        // Fonts come from the platform's font provider, with "sans-serif" as the fallback family.
        // The final 1 asks libass to update its font cache now.
        ass_set_fonts(renderer_, nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
        // doc is a by-value parameter, so the buffer handed to libass is this constructor's own
        // string.
        track_ = ass_read_memory(lib_, doc.data(), doc.size(), nullptr);
        if (!track_)
            throw ScriptError("TextSub: \"" + path + "\" could not be read as subtitles");
    }
    // Released in the reverse order of creation: track, renderer, library.
    ~AssDocument()
    {
        if (track_)
            ass_free_track(track_);
        if (renderer_)
            ass_renderer_done(renderer_);
        if (lib_)
            ass_library_done(lib_);
    }
    AssDocument(const AssDocument&) = delete;
    AssDocument& operator=(const AssDocument&) = delete;

    void setPixelAspect(double par)
    {
        // Values of zero or less are ignored, and the renderer is told only of a change.
        if (par > 0 && par != pixelAspect_) {
            pixelAspect_ = par;
            ass_set_pixel_aspect(renderer_, par);
        }
    }

    // The images of a time for a picture of width x height.
    ASS_Image* render(int width, int height, long long ms)
    {
        // Frame and storage size follow the picture and are set again only when it changes. The
        // image list belongs to the renderer and is valid only until the next render.
        if (width != width_ || height != height_) {
            width_ = width;
            height_ = height;
            ass_set_frame_size(renderer_, width, height);
            ass_set_storage_size(renderer_, width, height);
        }
        return ass_render_frame(renderer_, track_, ms, nullptr);
    }

private:
    ASS_Library* lib_ = nullptr;
    ASS_Renderer* renderer_ = nullptr;
    ASS_Track* track_ = nullptr;
    int width_ = 0, height_ = 0;
    double pixelAspect_ = 1.0;
};

// Burns the subtitles into each frame of the child clip; sound passes through untouched.
class SubtitleClip final : public Clip {
public:
    // child_ is declared before ass_, so it is initialised first and its rate can be read in
    // ass_'s initializer. A zero fps denominator passes 0, the reader's default MicroDVD rate.
    SubtitleClip(ClipPtr child, const std::string& path, int charset)
        : child_(std::move(child)),
          ass_(path, buildSubtitleDocument(path, charset, child_->video().fps.den ? av_q2d(child_->video().fps) : 0))
    {
        vi_ = child_->video();
        ai_ = child_->audio();
    }

    media::FramePtr frame(int64_t n) override
    {
        media::FramePtr f = child_->frame(n);
        // The frame's time is n / fps: at 25 fps, frame 50 gives 2000 ms.
        const long long ms = av_rescale_q(n, av_inv_q(vi_.fps), AVRational{1, 1000});
        ASS_Image* img = ass_.render(vi_.width, vi_.height, ms);
        // With no image at this time, the child's frame is returned as it is, without being made
        // writable.
        if (!img)
            return f;
        // The frame may be shared with other holders, so it is made writable, copied if needed,
        // before drawing.
        if (av_frame_make_writable(f.get()) < 0)
            throw ScriptError("out of memory");
        for (; img; img = img->next)
            blend(f.get(), img);
        return f;
    }

    void samples(int64_t start, int64_t count, AudioBlock& out) override { child_->samples(start, count, out); }

private:
    // Writes plane 0 as luma, and planes 1 and 2 as chroma at half width and height, which is the
    // layout of 4:2:0 planar pictures.
    static void blend(AVFrame* f, const ASS_Image* img)
    {
        // libass packs the colour as RGBA, with the last byte as transparency, so opacity is 255
        // minus it. The BT.601 limited-range conversion turns white (255,255,255) into Y 235 and U
        // = V = 128.
        const double R = img->color >> 24, G = (img->color >> 16) & 255, B = (img->color >> 8) & 255;
        const int opacity = 255 - static_cast<int>(img->color & 255);
        const int Y = static_cast<int>(16 + (65.738 * R + 129.057 * G + 25.064 * B) / 256 + 0.5);
        const int U = static_cast<int>(128 + (-37.945 * R - 74.494 * G + 112.439 * B) / 256 + 0.5);
        const int V = static_cast<int>(128 + (112.439 * R - 94.154 * G - 18.285 * B) / 256 + 0.5);
        // The image is clipped to the picture; parts past any edge are not drawn.
        const int x0 = std::max(img->dst_x, 0), y0 = std::max(img->dst_y, 0);
        const int x1 = std::min(img->dst_x + img->w, f->width), y1 = std::min(img->dst_y + img->h, f->height);
        // Coverage at picture position (x, y), scaled by opacity: coverage 255 at opacity 128
        // gives 128.
        auto alphaAt = [&](int x, int y) {
            return img->bitmap[(y - img->dst_y) * img->stride + (x - img->dst_x)] * opacity / 255;
        };
        for (int y = y0; y < y1; ++y) {
            uint8_t* row = f->data[0] + y * f->linesize[0];
            for (int x = x0; x < x1; ++x) {
                const int a = alphaAt(x, y);
                row[x] = static_cast<uint8_t>((row[x] * (255 - a) + Y * a) / 255);
            }
        }
        // Chroma: the mean coverage of the 2x2 luma block under each chroma sample.
        for (int cy = y0 / 2; cy <= (y1 - 1) / 2 && y1 > y0; ++cy) {
            for (int cx = x0 / 2; cx <= (x1 - 1) / 2 && x1 > x0; ++cx) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int x = cx * 2 + dx, y = cy * 2 + dy;
                        if (x >= x0 && x < x1 && y >= y0 && y < y1)
                            sum += alphaAt(x, y);
                    }
                const int a = sum / 4;
                uint8_t* u = f->data[1] + cy * f->linesize[1] + cx;
                uint8_t* v = f->data[2] + cy * f->linesize[2] + cx;
                *u = static_cast<uint8_t>((*u * (255 - a) + U * a) / 255);
                *v = static_cast<uint8_t>((*v * (255 - a) + V * a) / 255);
            }
        }
    }

    ClipPtr child_;
    AssDocument ass_;
};

// Blends one libass image onto a 32-bit picture (blue, green, red, alpha in memory).
void blendOnto(QImage& picture, const ASS_Image* img)
{
    const int R = int(img->color >> 24), G = int((img->color >> 16) & 255), B = int((img->color >> 8) & 255);
    const int opacity = 255 - int(img->color & 255);
    const int x0 = std::max(img->dst_x, 0), y0 = std::max(img->dst_y, 0);
    const int x1 = std::min(img->dst_x + img->w, picture.width()), y1 = std::min(img->dst_y + img->h, picture.height());
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        // cover is shifted back by dst_x so it can be indexed by the picture's x directly.
        const unsigned char* cover = img->bitmap + (y - img->dst_y) * img->stride - img->dst_x;
        for (int x = x0; x < x1; ++x) {
            const int a = cover[x] * opacity / 255;
            if (a == 0)
                continue;
            const uint32_t p = row[x];
            const int r = int((p >> 16) & 255), g = int((p >> 8) & 255), b = int(p & 255);
            row[x] = (p & 0xFF000000u) | uint32_t((r * (255 - a) + R * a) / 255) << 16 |
                     uint32_t((g * (255 - a) + G * a) / 255) << 8 | uint32_t((b * (255 - a) + B * a) / 255);
        }
    }
}

}  // namespace

// paint uses the ASS document when there is one and the pictures otherwise.
struct SubtitlePainter::Impl {
    std::vector<std::unique_ptr<PictureSubtitles>> pictures;
    std::unique_ptr<AssDocument> ass;
};

SubtitlePainter::SubtitlePainter(const std::string& path, int charset, double framesPerSecond)
    : d_(std::make_unique<Impl>())
{
    // Picture index files come first, then a Matroska file's own subtitles, whose failures are
    // logged, not thrown. Any other path goes through buildSubtitleDocument and AssDocument, whose
    // errors propagate.
    if (auto pictures = openPictureSubtitles(path)) {
        d_->pictures.push_back(std::move(pictures));
    } else if (isMatroskaPath(path)) {
        OwnSubtitles own = ownSubtitles(path);
        if (own.pictures)
            d_->pictures.push_back(std::move(own.pictures));
        else if (!own.document.empty())
            try {
                d_->ass = std::make_unique<AssDocument>(path, std::move(own.document));
            } catch (const ScriptError& e) {
                logLeftOut(path, -1, nullptr, e.what());
            }
    } else {
        d_->ass = std::make_unique<AssDocument>(path, buildSubtitleDocument(path, charset, framesPerSecond));
    }
}

SubtitlePainter::SubtitlePainter(const std::vector<std::shared_ptr<media::SourceSubtitleTrack>>& tracks)
    : d_(std::make_unique<Impl>())
{
    d_->pictures = openTracks(tracks);
}

SubtitlePainter::~SubtitlePainter() = default;

void SubtitlePainter::paint(QImage& picture, int64_t ms, double pixelAspect)
{
    if (picture.isNull())
        return;
    if (!d_->ass) {
        for (const auto& p : d_->pictures)
            p->paint(picture, ms);
        return;
    }
    // Set before rendering, so each render uses the aspect of this call.
    d_->ass->setPixelAspect(pixelAspect);
    // Other formats are converted to RGB32, which replaces the caller's picture, so blendOnto can
    // treat every pixel as one 32-bit word.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    for (ASS_Image* img = d_->ass->render(picture.width(), picture.height(), ms); img; img = img->next)
        blendOnto(picture, img);
}

ClipPtr burnTextSubtitles(ClipPtr clip, const std::string& path, int charset)
{
    // The document is built while the clip is constructed, so a subtitle file that cannot be read
    // throws here, not at the first frame.
    if (!clip->video().present())
        throw ScriptError("TextSub: the clip has no picture");
    return std::make_shared<SubtitleClip>(std::move(clip), path, charset);
}

#else

ClipPtr burnTextSubtitles(ClipPtr, const std::string&, int)
{
    throw ScriptError("TextSub: this build has no subtitle renderer (libass)");
}

struct SubtitlePainter::Impl {
    std::vector<std::unique_ptr<PictureSubtitles>> pictures;
};

SubtitlePainter::SubtitlePainter(const std::string& path, int, double) : d_(std::make_unique<Impl>())
{
    auto pictures = openPictureSubtitles(path);
    // Without libass, Matroska text is logged as left out rather than thrown. A Matroska file with
    // no picture subtitles gives a painter that paints nothing.
    if (!pictures && isMatroskaPath(path)) {
        OwnSubtitles own = ownSubtitles(path);
        if (!own.pictures && !own.document.empty())
            logLeftOut(path, -1, nullptr, "this build has no subtitle renderer (libass)");
        pictures = std::move(own.pictures);
        if (!pictures)
            return;
    }
    // Any other text subtitle file cannot be drawn in this build.
    if (!pictures)
        throw ScriptError("TextSub: this build has no subtitle renderer (libass)");
    d_->pictures.push_back(std::move(pictures));
}

SubtitlePainter::SubtitlePainter(const std::vector<std::shared_ptr<media::SourceSubtitleTrack>>& tracks)
    : d_(std::make_unique<Impl>())
{
    d_->pictures = openTracks(tracks);
}

SubtitlePainter::~SubtitlePainter() = default;

void SubtitlePainter::paint(QImage& picture, int64_t ms, double)
{
    if (picture.isNull())
        return;
    for (const auto& p : d_->pictures)
        p->paint(picture, ms);
}

#endif

}  // namespace avs
