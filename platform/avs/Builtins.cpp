/*
 * Holds the table of built-in script functions that the evaluator looks up by lowercased name.
 * Each Builtin pairs a name, a parameter list built with req, opt or more, and a handler that
 * receives the evaluator, the parsed CallArgs and the calling scope. Source functions resolve the
 * path through the evaluator, probe the file and open clips. Clip functions convert 64-bit script
 * integers with toInt and forward the call to the clip filters. Some calls return a value without
 * acting on anything. findBuiltin builds the table on first use, and frameRateOf turns decimal
 * rates into fractions for the functions that take rates.
 */
#include "platform/avs/Builtins.h"

#include "platform/avs/ClipFilters.h"
#include "platform/avs/PictureSubtitleClip.h"
#include "platform/avs/ScriptInput.h"
#include "platform/avs/ScriptParser.h"
#include "platform/avs/SubtitleClip.h"
#include "platform/media/NumericLocale.h"
#include "platform/media/input/SourceSubtitles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace avs {

namespace {

using Scope = ScriptEvaluator::Scope;

// req marks a required parameter and opt an optional one. more marks a required repeated
// parameter: its handlers read the values from a.rest.
ParamSpec req(const char* name, char type) { return {name, type, true, false}; }
ParamSpec opt(const char* name, char type) { return {name, type, false, false}; }
ParamSpec more(const char* name, char type) { return {name, type, true, true}; }

// Drops the folder and applies lowerName, so a name compares equal whatever folder or letter case
// the script wrote.
std::string fileName(const std::string& path)
{
    return lowerName(QFileInfo(QString::fromStdString(path)).fileName().toStdString());
}

// Throws instead of truncating. For example, 3000000000 exceeds INT32_MAX (2147483647), so Crop
// reports "Crop: left is out of range".
int toInt(const CallArgs& a, int64_t v, const char* what)
{
    if (v < INT32_MIN || v > INT32_MAX)
        throw ScriptError(a.function + ": " + what + " is out of range");
    return static_cast<int>(v);
}

ClipPtr videoSource(ScriptEvaluator& ev, const std::string& fn, const std::string& path, int track, AVRational fps)
{
    const ProbedFile& f = ev.probe(path);
    // A negative track selects the file's default picture stream; an fps with num 0 keeps the
    // stream's own rate.
    const ProbedStream* s = track < 0 ? f.byIndex(f.defaultPicture) : f.byIndex(track);
    if (!s || s->type != AVMEDIA_TYPE_VIDEO)
        throw ScriptError(fn + ": \"" + path + "\" has no picture" +
                          (track < 0 ? std::string() : " in track " + std::to_string(track)));
    return openVideoClip(path, f, *s, fps.num > 0 ? fps : s->fps, ev.context());
}

ClipPtr audioSource(ScriptEvaluator& ev, const std::string& fn, const std::string& path, int track)
{
    // A negative track selects the evaluator's default sound. The error names soundTrack()+1, so a
    // soundTrack of 2 reads " track 3".
    const ProbedStream* s = track < 0 ? ev.defaultSound(path) : ev.probe(path).byIndex(track);
    if (!s || s->type != AVMEDIA_TYPE_AUDIO)
        throw ScriptError(fn + ": \"" + path + "\" has no sound" +
                          (track >= 0              ? " in track " + std::to_string(track)
                           : ev.soundTrack() > 0 ? " track " + std::to_string(ev.soundTrack() + 1)
                                                 : std::string()));
    return openAudioClip(path, *s, ev.context());
}

Value directShowSource(ScriptEvaluator& ev, CallArgs& a, Scope&)
{
    const std::string path = ev.resolvePath(a.string(0));
    const ProbedFile& f = ev.probe(path);
    // Indexes follow the parameter list: 3 is audio and 4 is video, and both default to true.
    const bool wantVideo = a.boolean(4, true), wantAudio = a.boolean(3, true);
    ClipPtr video, audio;
    // Presence is checked first, so a file lacking one kind of stream yields the other alone
    // instead of throwing from videoSource or audioSource.
    if (wantVideo && f.byIndex(f.defaultPicture))
        video = videoSource(ev, a.function, path, -1, a.has(1) ? frameRateOf(a.number(1)) : AVRational{0, 1});
    if (wantAudio && f.first(AVMEDIA_TYPE_AUDIO))
        audio = audioSource(ev, a.function, path, -1);
    if (video && audio)
        return Value(audioDub(video, audio));
    if (video)
        return Value(video);
    if (audio)
        return Value(audio);  // no picture: Width and Height are 0
    // Both wanted gives "has no picture and no sound"; only video wanted gives "has no picture".
    throw ScriptError(a.function + ": \"" + path + "\" has " + (wantVideo ? "no picture" : "") +
                      (wantVideo && wantAudio ? " and " : "") + (wantAudio ? "no sound" : ""));
}

Value trim(ScriptEvaluator&, CallArgs& a, Scope&)
{
    const int64_t first = a.integer(1), last = a.integer(2);
    const int64_t frames = a.clip(0)->video().frames;
    if (first < 0)
        throw ScriptError("Trim: the first frame " + std::to_string(first) + " is negative");
    // As in the script language: last 0 means the end, a negative last is a frame count.
    int64_t count = last == 0 ? frames - first : last < 0 ? -last : last - first + 1;
    if (last > 0 && last < first)
        throw ScriptError("Trim: the last frame " + std::to_string(last) + " comes before the first " +
                          std::to_string(first));
    return Value(trimClip(a.clip(0), first, count));
}

Value splice(ScriptEvaluator&, CallArgs& a, Scope&)
{
    ClipPtr c = a.clip(0);
    // Joins left to right, so three clips become (a+b)+c; Aligned and Unaligned both use this.
    for (const auto& v : a.rest)
        c = spliceClips(c, v.asClip());
    return Value(c);
}

double ratioOf(const CallArgs& a, const Value& v)
{
    if (v.isNumber())
        return v.asNumber();
    if (v.isString()) {
        // "16:9", "4/3" or "1.333", C-locale numbers whatever the user's locale.
        auto trim = [](std::string t) {
            t.erase(0, t.find_first_not_of(' '));
            t.erase(t.find_last_not_of(' ') + 1);
            return t;
        };
        const std::string s = v.asString();
        double x = 0, y = 0;
        // The first ':' or '/' splits the text, so "16:9" gives about 1.778. A zero or negative
        // right side, as in "4:0", falls through to the error.
        const size_t sep = s.find_first_of(":/");
        if (sep != std::string::npos) {
            if (media::parseCDouble(trim(s.substr(0, sep)).c_str(), x) &&
                media::parseCDouble(trim(s.substr(sep + 1)).c_str(), y) && y > 0)
                return x / y;
        } else if (media::parseCDouble(trim(s).c_str(), x)) {
            // Text without a separator, such as " 1.333 ", is read as the ratio itself after
            // trimming.
            return x;
        }
    }
    throw ScriptError(a.function + ": the ratio must be a number or a text like \"16:9\"");
}

std::map<std::string, Builtin> makeTable()
{
    std::vector<Builtin> list = {
        {"SetMemoryMax", {opt("amount", 'i')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) { return Value(a.integer(0, 0)); }},
        {"SetWorkingDir", {req("path", 's')},
         [](ScriptEvaluator& ev, CallArgs& a, Scope&) {
             const std::string dir = ev.resolvePath(a.string(0));
             // Answers -1 when the path is not a directory and 0 once the working directory is
             // changed.
             if (!QFileInfo(QString::fromStdString(dir)).isDir())
                 return Value(-1);
             ev.setWorkingDir(dir);
             return Value(0);
         }},
        {"Import", {req("path", 's')},
         [](ScriptEvaluator& ev, CallArgs& a, Scope&) {
             // The ratio helper file the scripts import is built in (DisplayRatio).
             if (fileName(a.string(0)) == "dpf.pat")
                 return Value();
             const std::string path = ev.resolvePath(a.string(0));
             QFile f(QString::fromStdString(path));
             if (!f.open(QIODevice::ReadOnly))
                 throw ScriptError("Import: cannot open \"" + path + "\"");
             try {
                 // Runs in the global scope with line numbering starting at 1, so errors carry the
                 // imported file's lines and are rethrown with its path.
                 return ev.runText(scriptText(f.readAll()), ev.globals(), 1);
             } catch (const ScriptError& e) {
                 throw ScriptError("Import: \"" + path + "\", line " + std::to_string(e.line()) + ": " + e.what());
             }
         }},
        {"LoadPlugin", {req("path", 's')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) {
             // The two plug-ins the scripts load are built in; nothing else can be loaded.
             const std::string n = fileName(a.string(0));
             // Only these two names are accepted, compared without folder or letter case;
             // accepting one loads nothing.
             if (n != "ffms2.dll" && n != "vsfilter.dll")
                 throw ScriptError("LoadPlugin: the plug-in \"" + a.string(0) + "\" is not available");
             return Value();
         }},
        {"DirectShowSource",
         {req("file", 's'), opt("fps", 'f'), opt("seek", 'b'), opt("audio", 'b'), opt("video", 'b'),
          opt("convertfps", 'b'), opt("seekzero", 'b'), opt("timeout", 'i'), opt("pixel_type", 's'),
          opt("framecount", 'i')},
         directShowSource},
        {"FFIndex",
         {req("source", 's'), opt("cachefile", 's'), opt("indexmask", 'i'), opt("dumpmask", 'i'),
          opt("audiofile", 's'), opt("errorhandling", 'i'), opt("overwrite", 'b')},
         [](ScriptEvaluator& ev, CallArgs& a, Scope&) {
             // Seeking needs no index file here; the source is only checked.
             ev.probe(ev.resolvePath(a.string(0)));
             // Answers 0 once the probe succeeded; a probe failure leaves through whatever
             // ev.probe raises.
             return Value(0);
         }},
        {"FFAudioSource",
         {req("source", 's'), opt("track", 'i'), opt("cache", 'b'), opt("cachefile", 's'), opt("adjustdelay", 'i')},
         [](ScriptEvaluator& ev, CallArgs& a, Scope&) {
             // The track defaults to -1, the default sound.
             return Value(audioSource(ev, a.function, ev.resolvePath(a.string(0)),
                                      toInt(a, a.integer(1, -1), "the track")));
         }},
        {"FFVideoSource",
         {req("source", 's'), opt("track", 'i'), opt("cache", 'b'), opt("cachefile", 's'), opt("fpsnum", 'i'),
          opt("fpsden", 'i'), opt("threads", 'i'), opt("seekmode", 'i')},
         [](ScriptEvaluator& ev, CallArgs& a, Scope&) {
             AVRational fps{0, 1};
             // A rate is taken only when fpsnum is positive; fpsden defaults to 1, so
             // FFVideoSource(..., fpsnum=30000, fpsden=1001) gives 30000/1001.
             if (a.has(4) && a.integer(4) > 0)
                 fps = AVRational{toInt(a, a.integer(4), "fpsnum"), toInt(a, a.integer(5, 1), "fpsden")};
             return Value(videoSource(ev, a.function, ev.resolvePath(a.string(0)),
                                      toInt(a, a.integer(1, -1), "the track"), fps));
         }},
        {"BlankClip",
         {opt("clip", 'c'), opt("length", 'i'), opt("width", 'i'), opt("height", 'i'), opt("pixel_type", 's'),
          opt("fps", 'f'), opt("fps_denominator", 'i'), opt("audio_rate", 'i'), opt("channels", 'i'),
          opt("sample_type", 's'), opt("color", 'i')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) {
             // Black and silent; the template clip gives what is not named.
             VideoInfo v;
             AudioInfo s;
             if (a.has(0)) {
                 v = a.clip(0)->video();
                 s = a.clip(0)->audio();
             } else {
                 // Without a template: 640x480 and 240 frames at 24 fps, that is 10 seconds.
                 v.width = 640;
                 v.height = 480;
                 v.frames = 240;
                 v.fps = AVRational{24, 1};
             }
             if (a.has(1))
                 v.frames = std::max<int64_t>(a.integer(1), 0);
             if (a.has(2))
                 v.width = toInt(a, a.integer(2), "the width");
             if (a.has(3))
                 v.height = toInt(a, a.integer(3), "the height");
             if (a.has(5))
                 v.fps = a.has(6) ? AVRational{toInt(a, a.integer(5), "fps"), toInt(a, a.integer(6), "fps_denominator")}
                                  : frameRateOf(a.number(5));
             // Checked after the template and named values are merged, so a bad template value is
             // caught too.
             if (v.width < 0 || v.height < 0 || v.width > 16384 || v.height > 16384 || v.fps.num <= 0 || v.fps.den <= 0)
                 throw ScriptError("BlankClip: the picture size or frame rate is not usable");
             // Rate and channels come from the named value first, then from the template when it
             // is positive, else 44100 Hz and 2 channels.
             const int rate = a.has(7) ? toInt(a, a.integer(7), "audio_rate") : (s.rate > 0 ? s.rate : 44100);
             const int channels = a.has(8) ? toInt(a, a.integer(8), "channels") : (s.channels > 0 ? s.channels : 2);
             return Value(blankClip(v, rate, channels));
         }},
        {"AudioDub", {req("video", 'c'), req("audio", 'c')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) { return Value(audioDub(a.clip(0), a.clip(1))); }},
        {"AudioChannels", {req("clip", 'c')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) { return Value(a.clip(0)->audio().channels); }},
        {"AudioRate", {req("clip", 'c')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) { return Value(a.clip(0)->audio().rate); }},
        {"Width", {req("clip", 'c')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) { return Value(a.clip(0)->video().width); }},
        {"Height", {req("clip", 'c')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) { return Value(a.clip(0)->video().height); }},
        {"FrameCount", {req("clip", 'c')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) { return Value(a.clip(0)->video().frames); }},
        {"FrameRate", {req("clip", 'c')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) { return Value(av_q2d(a.clip(0)->video().fps)); }},
        {"IsYV12", {req("clip", 'c')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) { return Value(a.clip(0)->video().present()); }},
        {"ConvertToYV12", {req("clip", 'c'), opt("interlaced", 'b'), opt("matrix", 's')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) { return Value(a.clip(0)); }},  // pictures are YV12 already
        {"Crop", {req("clip", 'c'), req("left", 'i'), req("top", 'i'), req("width", 'i'), req("height", 'i'), opt("align", 'b')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) {
             return Value(cropClip(a.clip(0), toInt(a, a.integer(1), "left"), toInt(a, a.integer(2), "top"),
                                   toInt(a, a.integer(3), "width"), toInt(a, a.integer(4), "height")));
         }},
        {"AddBorders",
         {req("clip", 'c'), req("left", 'i'), req("top", 'i'), req("right", 'i'), req("bottom", 'i'), opt("color", 'i')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) {
             return Value(addBorders(a.clip(0), toInt(a, a.integer(1), "left"), toInt(a, a.integer(2), "top"),
                                     toInt(a, a.integer(3), "right"), toInt(a, a.integer(4), "bottom"),
                                     static_cast<uint32_t>(a.integer(5, 0)) & 0xFFFFFF));
         }},
        {"LanczosResize", {req("clip", 'c'), req("target_width", 'i'), req("target_height", 'i')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) {
             return Value(lanczosResize(a.clip(0), toInt(a, a.integer(1), "the width"),
                                        toInt(a, a.integer(2), "the height")));
         }},
        {"DisplayRatio", {req("clip", 'c'), req("ratio", '.')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) { return Value(displayRatio(a.clip(0), ratioOf(a, a.values[1]))); }},
        {"Trim", {req("clip", 'c'), req("first_frame", 'i'), req("last_frame", 'i')}, trim},
        {"UnalignedSplice", {req("clip", 'c'), more("clips", 'c')}, splice},
        {"AlignedSplice", {req("clip", 'c'), more("clips", 'c')}, splice},
        {"ChangeFPS", {req("clip", 'c'), req("framerate", 'f'), opt("den", 'i'), opt("linear", 'b')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) {
             // An integer rate with den gives an exact fraction, as in ChangeFPS(c,30000,1001). A
             // float rate or a missing den goes through frameRateOf, so 29.97 also gives
             // 30000/1001.
             AVRational fps = a.has(2) && a.values[1].isInt()
                                  ? AVRational{toInt(a, a.integer(1), "the rate"), toInt(a, a.integer(2), "den")}
                                  : frameRateOf(a.number(1));
             return Value(changeFps(a.clip(0), fps));
         }},
        {"ResampleAudio", {req("clip", 'c'), req("new_rate_numerator", 'i')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) {
             return Value(resampleAudio(a.clip(0), toInt(a, a.integer(1), "the rate")));
         }},
        {"GetChannel", {req("clip", 'c'), more("ch", 'i')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) {
             std::vector<int> chans;
             for (const auto& v : a.rest)
                 chans.push_back(toInt(a, v.asInt(), "the channel") - 1);
             return Value(getChannels(a.clip(0), chans));
         }},
        // Mono sound has the same left and right channel.
        {"GetLeftChannel", {req("clip", 'c')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) { return Value(getChannels(a.clip(0), {0})); }},
        {"GetRightChannel", {req("clip", 'c')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) {
             // Mono sound answers channel 0, as with GetLeftChannel.
             return Value(getChannels(a.clip(0), {a.clip(0)->audio().channels == 1 ? 0 : 1}));
         }},
        {"MixAudio", {req("clip1", 'c'), req("clip2", 'c'), opt("clip1_factor", 'f'), opt("clip2_factor", 'f')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) {
             const double f1 = a.number(2, 0.5);
             // The second factor defaults to what the first leaves, so MixAudio(a,b,0.3) mixes 0.3
             // and 0.7.
             return Value(mixAudio(a.clip(0), a.clip(1), f1, a.number(3, 1.0 - f1)));
         }},
        {"MergeChannels", {req("clip1", 'c'), more("clips", 'c')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) {
             std::vector<ClipPtr> clips{a.clip(0)};
             for (const auto& v : a.rest)
                 clips.push_back(v.asClip());
             return Value(mergeChannels(clips));
         }},
        {"Amplify", {req("clip", 'c'), more("amount", 'f')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) {
             std::vector<double> f;
             for (const auto& v : a.rest)
                 f.push_back(v.asNumber());
             // One factor per given amount, in the order written.
             return Value(amplify(a.clip(0), f));
         }},
        {"Eval", {req("expression", 's'), opt("name", 's')},
         [](ScriptEvaluator& ev, CallArgs& a, Scope& scope) {
             // A text in """ starts on the line of the call, so its lines are the script's.
             return ev.runText(a.string(0), scope, ev.callLine());
         }},
        {"TextSub", {req("clip", 'c'), req("file", 's'), opt("charset", 'i'), opt("fps", 'f'), opt("vfr", 's')},
         [](ScriptEvaluator& ev, CallArgs& a, Scope&) {
             const std::string path = a.string(1);
             // Checked before resolving, so an empty name never turns into the working directory's
             // path.
             if (path.empty())
                 throw ScriptError("TextSub: no subtitle file is named (the subtitle copy may have failed)");
             return Value(burnTextSubtitles(a.clip(0), ev.resolvePath(path), toInt(a, a.integer(2, -1), "charset")));
         }},
        // A piece of a join whose source hands its own subtitle to the output's painter: from
        // first_frame on, for the piece's length, the painter shows the source from source_ms.
        {"SourceSubtitlesAt", {req("clip", 'c'), req("hand_over", 'i'), req("first_frame", 'i'), req("source_ms", 'i')},
         [](ScriptEvaluator&, CallArgs& a, Scope&) {
             const ClipPtr piece = a.clip(0);
             const VideoInfo& v = piece->video();
             const int64_t first = a.integer(2);
             // The frame and the picture are checked even when no track is held for the hand-over.
             if (first < 0 || !v.present())
                 throw ScriptError("SourceSubtitlesAt: the piece has no picture at that frame");
             // An unknown hand-over yields no track, and the piece passes through unchanged. The
             // start and end times are the piece's first frame and the frame after its last,
             // divided by 1000 into the unit that source_ms uses.
             if (auto track = media::heldSourceSubtitles(toInt(a, a.integer(1), "the hand-over")))
                 track->place(v.frameTimeUs(first) / 1000, v.frameTimeUs(first + v.frames) / 1000, a.integer(3));
             return Value(piece);
         }},
        {"VobSub", {req("clip", 'c'), req("file", 's')},
         [](ScriptEvaluator& ev, CallArgs& a, Scope&) {
             const std::string base = a.string(1);
             // The path is passed to burnPictureSubtitles once it is resolved.
             if (base.empty())
                 throw ScriptError("VobSub: no subtitle file is named");
             return Value(burnPictureSubtitles(a.clip(0), ev.resolvePath(base)));
         }},
    };
    std::map<std::string, Builtin> table;
    for (auto& b : list)
        table.emplace(lowerName(b.name), std::move(b));
    // The aliases copy existing entries, so at() throws here if a base name is ever missing from
    // the list.
    table.emplace("getchannels", table.at("getchannel"));
    table.emplace("getleft", table.at("getleftchannel"));
    table.emplace("getright", table.at("getrightchannel"));
    return table;
}

}  // namespace

const Builtin* findBuiltin(const std::string& name)
{
    // Built on the first call; C++ makes concurrent first calls wait for it, and the returned
    // pointers stay valid for the program's life.
    static const std::map<std::string, Builtin> table = makeTable();
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

AVRational frameRateOf(double fps)
{
    // Written as !(fps > 0) so that NaN is rejected as well.
    if (!(fps > 0) || !std::isfinite(fps))
        throw ScriptError("the frame rate " + std::to_string(fps) + " is not usable");
    // Rates written with three decimals stand for the NTSC family when they are that close.
    for (int base : {24, 30, 48, 60, 120}) {
        const double ntsc = base * 1000.0 / 1001.0;
        // 29.97 differs from 30000/1001 (29.97003) by 0.00003 and so becomes 30000/1001; 23.976
        // becomes 24000/1001, while 29.9 passes on.
        if (std::fabs(fps - ntsc) < 0.0006)
            return AVRational{base * 1000, 1001};
    }
    // Near-whole rates such as 25.0000001 become 25/1.
    if (std::fabs(fps - std::round(fps)) < 1e-6)
        return AVRational{static_cast<int>(std::round(fps)), 1};
    // Any other rate becomes the nearest fraction with terms up to 1000000, so 12.5 gives 25/2.
    return av_d2q(fps, 1000000);
}

}  // namespace avs
