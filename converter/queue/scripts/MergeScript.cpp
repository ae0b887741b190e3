/*
 * Writes the AviSynth input scripts for a merged item, which joins several inputs end to end, and
 * for a trimmed item, which cuts clips from one source and joins them. Each input becomes a
 * section written by addSection. A merge first writes its frame size, rate and sound rate as
 * script globals that every section is fitted to; a trim-merge opens its source once as clip1 and
 * cuts each clip from it. The script runs inside a try block whose catch paints a message, and is
 * saved through ScriptFiles, whose temp folder also holds the index caches.
 */
#include "converter/queue/scripts/MergeScript.h"

#include "converter/queue/TempFolder.h"
#include "converter/queue/options/ProfileReaders.h"
#include "converter/queue/scripts/ScriptText.h"
#include "platform/dvd/DvdInputText.h"
#include "common/FolderName.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace converter {
namespace {

// The text catchLine paints on a blank, flipped picture when the script fails.
const QString kMergeCatchMessage = QStringLiteral("内存或硬盘空间不足！请关闭其他软件，或减少合并文件数量。");
// Used when an input or the merged item has no positive rate of its own.
constexpr int kDefaultSampleRate = 44100;
constexpr double kDefaultFrameRate = 25;

using common::withSlash;

// Every layout but stereo goes through a down-mix (mono is copied to both sides).
bool needsMix(int channels) { return channels == 1 || channels > 2; }

// A section without sound of its own: the user switched it off, or a file has none. A DVD
// title's input (source) gives the sound its input text chose, already stereo; none chosen
// (sound switched off, or a title without sound) is a silent section too.
bool silentInput(const TOutFileSet& in, const QString& source)
{
    // A track index of -2 counts as silent, whatever the input's kind.
    if (in.IFP_AudioTrackIndex == -2)
        return true;
    // The media facts give a file without sound two channels: the decoder's finding counts.
    if (in.IFP_FileIndex != TaskKind::DvdTitle && in.IFP_FileIndex != TaskKind::DvdChapter)
        return in.IFP_InputChannels == 0 || in.IFP_FirstAudioStreamIndex < 0;
    // For a DVD title or chapter, the input text decides: it is silent only when the text parses
    // and names audio id 0, and text that fails to parse counts as having sound.
    dvd::DvdInputSpec spec;
    std::string error;
    return dvd::parseDvdInput(source.toStdString(), spec, error) && spec.audioId == 0;
}

// The 40:17 pictures that are padded to 16:9 before they are joined.
bool isCinemaScope(const TOutFileSet& in)
{
    // The 1e-8 tolerance admits only exact 40:17 frames such as 1280x544.
    return in.IFP_VideoHeight > 0 && std::fabs(double(in.IFP_VideoWidth) / in.IFP_VideoHeight - 40.0 / 17.0) < 1e-8;
}

// Rows added above and below a 40:17 picture to make it 16:9, even so the colour planes stay
// whole: 88 for 1280x544, 44 for 640x272, 132 for 1920x816.
int cinemaScopeBorder(const TOutFileSet& in)
{
    // Halving and rounding down to even lose rows when the gap is odd: 1360x578 needs 187 rows,
    // gets 92 on each side, and ends 762 high.
    const long long target = RoundEven(double(in.IFP_VideoWidth) * 9.0 / 16.0);
    return int((target - in.IFP_VideoHeight) / 2 / 2 * 2);
}

// Microseconds to a frame number at fps: 2,000,000 us at 25 fps is frame 50.
int64_t frameAt(int64_t us, double fps) { return RoundEven(double(us) * fps / 1000000.0); }

// Stops at the first text IsScriptSafeText rejects and names it in error; an empty list passes.
bool checkPaths(const QStringList& texts, QString& error)
{
    for (const QString& t : texts) {
        if (!IsScriptSafeText(t)) {
            error = QStringLiteral("The path cannot be written into an input script: %1").arg(t);
            return false;
        }
    }
    return true;
}

struct SectionForm {
    bool join = true;   // merge script: resized, resampled, stereo; trim-merge: as the source is
    // The joined frame and its display aspect, which every piece is fitted into.
    int width = 0, height = 0;
    double aspect = 0;
};

// The display aspect of an input: its own ratio when it has one, else its frame's.
double displayAspectOf(const TOutFileSet& in)
{
    // A ratio counts only when it is a plain decimal above 0. Otherwise width over height is used,
    // and 0 when the height is unknown.
    if (IsPlainDecimal(in.IFP_DisplayAspectRatio)) {
        const double r = in.IFP_DisplayAspectRatio.toDouble();
        if (r > 0)
            return r;
    }
    return in.IFP_VideoHeight > 0 ? double(in.IFP_VideoWidth) / in.IFP_VideoHeight : 0;
}

// Resizes a piece of display aspect d into the joined frame without stretching it: as large
// as fits, centred, black bars where its shape differs.
QString fitInto(const SectionForm& form, double d)
{
    // Unknown sizes or aspects give a plain resize to the OutPutWidth and OutPutHeight globals,
    // which stretches the piece to the frame.
    const int W = form.width, H = form.height;
    if (W <= 0 || H <= 0 || form.aspect <= 0 || d <= 0)
        return QStringLiteral(".lanczosresize(OutPutWidth,OutPutHeight)");
    // Pixels of the joined frame are form.aspect * H / W wide per unit of height.
    int w = W, h = H;
    // Within a tenth of a percent, the piece counts as the same shape. A wider piece keeps the
    // full width and loses height, a narrower one the reverse. At 1280x720 with aspect 1.778, a
    // 2.35 piece gets h = 544 and a 4:3 piece w = 960; sizes stay even and between 2 and the
    // frame's.
    if (d > form.aspect * 1.001)
        h = std::clamp(int(RoundEven(form.aspect * H / d / 2) * 2), 2, H);
    else if (d < form.aspect / 1.001)
        w = std::clamp(int(RoundEven(d * W / form.aspect / 2) * 2), 2, W);
    if (w == W && h == H)
        return QStringLiteral(".lanczosresize(OutPutWidth,OutPutHeight)");
    // The even share of each bar goes left and top, the rest right and bottom: 4:3 in 1280x720
    // gives .lanczosresize(960,720).AddBorders(160,0,160,0).
    const int left = (W - w) / 2 / 2 * 2, top = (H - h) / 2 / 2 * 2;
    return QStringLiteral(".lanczosresize(%1,%2).AddBorders(%3,%4,%5,%6)")
        .arg(w)
        .arg(h)
        .arg(left)
        .arg(top)
        .arg(W - w - left)
        .arg(H - h - top);
}

// A piece joined from frame `first` (a script expression) that hands its source's own subtitle
// to the output's painter, shown from the source's time of its frame `from` at rate fps.
QString placedPiece(const QString& piece, const TOutFileSet& in, const TaskScriptSettings& settings,
                    const QString& first, int64_t from, double fps)
{
    // A piece with no hand-over key is joined as it is. A key wraps the piece so the painter knows
    // where in the output this source's subtitles start.
    const auto it = settings.subtitleHandOvers.find(&in);
    if (it == settings.subtitleHandOvers.end())
        return piece;
    // The last argument is the source time of frame from, in milliseconds: frame 250 at 25 fps
    // gives 10000, and an unknown rate gives 0.
    return QStringLiteral("SourceSubtitlesAt(%1,%2,%3,%4)")
        .arg(piece)
        .arg(it->second)
        .arg(first)
        .arg(fps > 0 ? int64_t(std::llround(double(from) * 1000.0 / fps)) : 0);
}

// The clip section of input n: source, sound, subtitles (and for a merge, trim and join).
bool addSection(int n, const TOutFileSet& in, const QString& shownSource, TOutFileSet& item, const SectionForm& form,
                const TaskScriptSettings& settings, QStringList& lines, QString& error)
{
    const QString T = withSlash(settings.tempFolder);
    // The opened source, not the shown one, is what the script reads, so it must pass checkPaths;
    // T is where its .ffindex cache goes.
    const QString source = OpenedSource(in, shownSource, settings);
    if (!checkPaths({source}, error))
        return false;
    const QString c = QStringLiteral("clip%1").arg(n);
    const int ch = in.IFP_InputChannels;
    const int track = in.IFP_AudioTrackIndex;
    const bool silent = silentInput(in, source);
    // Sound is down-mixed only when the input has sound and its layout is not stereo.
    const bool mix = needsMix(ch) && !silent;
    const QString fps = ScriptNumber3(in.IFP_VideoFrameRate > 0 ? in.IFP_VideoFrameRate : kDefaultFrameRate);
    const QString index = ScriptQuoted(T + QFileInfo(source).fileName() + QStringLiteral(".ffindex"));
    const QString resample = form.join ? QStringLiteral(".ResampleAudio(OutPutASR)") : QString();
    // A trim-merge (form.join false) keeps its sections at the source's size and sound rate.
    const QString resize = form.join ? fitInto(form, displayAspectOf(in)) : QString();
    // Differs from resize only for a padded 40:17 DirectShow picture, which is then fitted as
    // 16:9.
    QString openedResize = resize;
    // A join needs sound in every section: a silent input gets silence of the merged format.
    auto silence = [](const QString& picture) {
        return QStringLiteral("AudioDub(%1, BlankClip(%1, audio_rate=OutPutASR, channels=2))").arg(picture);
    };

    // DownMixFunction is given 0 channels when the section is not mixed.
    lines << DownMixFunction(mix ? ch : 0, QString::number(n), true);
    // A track index of -1 opens the source with DirectShowSource first, and its picture is kept
    // only when it has a size; otherwise the Eval block below reopens it through the index. Any
    // other index goes straight to the indexed lines.
    const bool directShowFirst = track == -1;
    if (directShowFirst) {
        QString open = c + QStringLiteral("=DirectShowSource(") + ScriptQuoted(source) +
                       QStringLiteral(",fps=%1,convertfps=true,timeout = 30000)").arg(fps);
        // Reset for each DirectShow section; BuildMergeScript ORs it over all sections.
        item.DARChanged = false;
        if (isCinemaScope(in) && cinemaScopeBorder(in) > 0) {
            // Any width: the picture is padded to 16:9 so it joins 16:9 inputs unstretched.
            const int b = cinemaScopeBorder(in);
            open += QStringLiteral(".AddBorders(0,%1,0,%1).DisplayRatio(1.778)").arg(b);
            item.DARChanged = true;
            if (form.join)
                openedResize = fitInto(form, 16.0 / 9.0);
        }
        lines << open;
        if (mix) {
            // The sound is reopened alone, resampled and down-mixed only when DirectShow reports
            // the channel count the facts give; otherwise the clip's sound is kept.
            lines << QStringLiteral("%1=(AudioChannels(%1)<>%2)? %1:Eval(").arg(c).arg(ch) + kTripleQuote;
            lines << QStringLiteral("A=DirectShowSource(") + ScriptQuoted(source) +
                         QStringLiteral(",fps=%1,convertfps=true,Video=false,timeout = 30000)").arg(fps) + resample;
            lines << QStringLiteral("A=MiltChannels%1(A)").arg(n);
            lines << QStringLiteral("return AudioDub(%1, A)").arg(c);
            lines << kTripleQuote + QLatin1Char(')');
        }
        // Whatever the facts say, a file that gives no sound here gets silence.
        if (form.join)
            lines << QStringLiteral("%1=(AudioChannels(%1)>0)? %1:").arg(c) + silence(c);
        lines << QStringLiteral("%1=(Height(%1)>0&&Width(%1)>0)? %1%2%3:Eval(").arg(c, openedResize, resample) +
                     kTripleQuote;
    }
    // From here the lines sit inside the Eval block when DirectShow came first, and at top level
    // otherwise.
    lines << QStringLiteral("FFIndex(") + ScriptQuoted(source) + QStringLiteral(",cachefile =") + index + QLatin1Char(')');
    if (!silent) {
        lines << QStringLiteral("A = FFAudioSource(") + ScriptQuoted(source) + QStringLiteral(",cachefile =") + index +
                     QStringLiteral(",track=%1)").arg(track) + resample;
        if (mix)
            lines << QStringLiteral("A=MiltChannels%1(A)").arg(n);
    }
    lines << QStringLiteral("V = FFVideoSource(") + ScriptQuoted(source) + QStringLiteral(",cachefile =") + index +
                 QLatin1Char(')') + resize;
    // In a join, a silent section gets blank stereo at OutPutASR so every piece has sound; in a
    // trim-merge it stays without sound.
    if (!silent)
        lines << c + QStringLiteral("=AudioDub(V, A)");
    else if (form.join)
        lines << c + QLatin1Char('=') + silence(QStringLiteral("V"));
    else
        lines << c + QStringLiteral("=V");
    // The DirectShow path ends its Eval block by returning the guarded clip.
    if (directShowFirst) {
        lines << QStringLiteral("return ") + Yv12Guard(c);
        lines << kTripleQuote + QLatin1Char(')');
    } else {
        lines << c + QStringLiteral(" = ") + Yv12Guard(c);
    }
    // Subtitles are added before the trim, so their timing follows the source's frames.
    if (!AddSubtitleLine(in, c, settings, lines, error))
        return false;
    if (!form.join)
        return true;
    // A join trims the piece to its selection: 2 s to 5 s at 25 fps starts at frame 50, and
    // cutFrom 50 tells placedPiece the source time the piece starts at.
    const double rate = in.IFP_VideoFrameRate > 0 ? in.IFP_VideoFrameRate : kDefaultFrameRate;
    const int64_t cutFrom = in.chkCutClipChecked ? frameAt(in.trcPreviewSelStart, rate) : 0;
    if (in.chkCutClipChecked) {
        lines << QStringLiteral("%1=Trim(%1,%2)")
                     .arg(c, TrimRange(cutFrom, frameAt(in.trcPreviewSelEnd, rate)));
    }
    // Every piece is made YV12 and brought to OutPutFPS and DAR, since the joined clip needs one
    // format.
    lines << c + QStringLiteral(" = ") + Yv12Guard(c) + QStringLiteral(".ConvertToYV12()");
    const QString piece = c + QStringLiteral(".changefps(OutPutFPS).DisplayRatio(DAR)");
    // The first piece starts at output frame 0; each later one starts at the FrameCount(clip)
    // reached so far, its place in the joined output.
    if (n == 1)
        lines << QStringLiteral("clip=") + placedPiece(piece, in, settings, QStringLiteral("0"), cutFrom, rate);
    else
        lines << QStringLiteral("clip=clip+") +
                     placedPiece(piece, in, settings, QStringLiteral("FrameCount(clip)"), cutFrom, rate);
    return true;
}

QStringList pluginHeader(const TaskScriptSettings& settings, bool subtitles)
{
    // Plugins are loaded from the program's Plugins folder, and VSFilter only when subtitles is
    // set. The temp folder is created here if it is missing, since the index caches are written
    // there.
    const QString P = withSlash(settings.programFolder);
    QStringList lines;
    lines << QStringLiteral("SetWorkingDir(") + ScriptQuoted(P + QStringLiteral("Plugins/")) + QLatin1Char(')');
    lines << QStringLiteral("import(\"DPF.pat\")");
    lines << QStringLiteral("LoadPlugin(") + ScriptQuoted(P + QStringLiteral("Plugins/ffms2.dll")) + QLatin1Char(')');
    if (subtitles)
        lines << QStringLiteral("LoadPlugin(") + ScriptQuoted(P + QStringLiteral("Plugins/VSFilter.dll")) + QLatin1Char(')');
    const QString T = withSlash(settings.tempFolder);
    if (!T.isEmpty() && !QDir(T).exists())
        TempFolder::prepare(T);
    return lines;
}

QString catchLine()
{
    // Closes the try opened by the SetMemoryMax line, so it must be the script's last line.
    return QStringLiteral("}Catch(err_msg){Blackness.Subtitle(\"") + kMergeCatchMessage +
           QStringLiteral("\",text_color=$FF0000,size=23, x=5, y=280).FlipVertical()}");
}

ScriptResult save(TOutFileSet& item, const QStringList& lines, ScriptFiles& files, ScriptResult r)
{
    // On success both names point at the saved script, which becomes the item's input. On failure
    // the item is left as it was and r carries the error.
    r.path = files.save(lines, &r.error);
    if (r.ok()) {
        item.FileName = r.path;
        item.AVSFile.FileName = r.path;
    }
    return r;
}

}  // namespace

// Null inputs are skipped. Bit rates, sound rate and frame rate keep the smallest positive value:
// bit rates 0, 800, 600 give 600. A value of zero or below never replaces a kept one.
MergedFacts FoldMergedFacts(const std::vector<const TOutFileSet*>& inputs)
{
    MergedFacts f;
    bool first = true;
    for (const TOutFileSet* in : inputs) {
        if (!in)
            continue;
        // The first non-null input's positive value replaces whatever f started with.
        auto smaller = [first](auto& kept, auto value) {
            if (value > 0 && (first || kept <= 0 || value < kept))
                kept = value;
        };
        smaller(f.videoBitRate, in->IFP_VideoBitRate);
        smaller(f.audioBitRate, in->IFP_AudioBitRate);
        smaller(f.audioSampleRate, in->IFP_AudioSampleRate);
        smaller(f.frameRate, in->IFP_VideoFrameRate);
        // A size is taken whole from any input narrower or shorter than the kept one: 1280x720
        // followed by 1920x544 keeps 1920x544.
        if (in->IFP_VideoWidth > 0 && in->IFP_VideoHeight > 0 &&
            (f.width <= 0 || in->IFP_VideoWidth < f.width || in->IFP_VideoHeight < f.height)) {
            f.width = in->IFP_VideoWidth;
            f.height = in->IFP_VideoHeight;
        }
        // The ratio is the last non-null input's, empty or not.
        f.displayAspectRatio = in->IFP_DisplayAspectRatio;
        first = false;
    }
    return f;
}

void MergeFrameSize(const TOutFileSet& item, int& width, int& height)
{
    width = item.IFP_VideoWidth;
    height = item.IFP_VideoHeight;
    // A size named in the profile replaces the item's own, and one that reads as zero or below
    // becomes 640x360. Both sides are then rounded down to even, at least 2: 853x480 becomes
    // 852x480.
    if (!GetVedioWidthHeight(item.ProfileStr.options()).isEmpty()) {
        width = GetVedioWidth(item.ProfileStr.options());
        height = GetVedioHeight(item.ProfileStr.options());
        if (width <= 0 || height <= 0) {
            width = 640;
            height = 360;
        }
    }
    width = std::max(width / 2 * 2, 2);
    height = std::max(height / 2 * 2, 2);
}

bool BuildMergeScript(TOutFileSet& item, const std::vector<const TOutFileSet*>& inputs,
                      const TaskScriptSettings& settings, QStringList& lines, QString& error)
{
    // Cleared first, so after an error lines holds only a partial script.
    lines.clear();
    if (inputs.empty()) {
        error = QStringLiteral("The merged item has no inputs");
        return false;
    }
    if (!checkPaths({settings.programFolder, settings.tempFolder}, error))
        return false;
    int width = 0, height = 0;
    MergeFrameSize(item, width, height);
    // The item takes the script's frame size, which every section is fitted into.
    item.IFP_VideoWidth = width;
    item.IFP_VideoHeight = height;
    // The ratio is written only in the one form a ratio takes; else the frame's own.
    const QString dar = IsPlainDecimal(item.IFP_DisplayAspectRatio) ? item.IFP_DisplayAspectRatio
                                                                   : ScriptNumber3(double(width) / height);
    bool subtitles = false;
    for (const TOutFileSet* in : inputs)
        subtitles = subtitles || (in && in->SubtitleEnabled);
    // These globals must come before every section, since the sections' lines refer to DAR,
    // OutPutFPS, OutPutWidth, OutPutHeight and OutPutASR.
    lines << QStringLiteral("try{SetMemoryMax(%1)").arg(settings.avsMemoryMax);
    lines << QStringLiteral("DAR = %1").arg(dar);
    lines << QStringLiteral("OutPutFPS = %1")
                 .arg(ScriptNumber3(item.IFP_VideoFrameRate > 0 ? item.IFP_VideoFrameRate : kDefaultFrameRate));
    lines << QStringLiteral("OutPutWidth = %1").arg(width);
    lines << QStringLiteral("OutPutHeight = %1").arg(height);
    lines << QStringLiteral("OutPutASR = %1")
                 .arg(item.IFP_AudioSampleRate > 0 ? item.IFP_AudioSampleRate : kDefaultSampleRate);
    lines << pluginHeader(settings, subtitles);
    bool darChanged = false;
    const SectionForm join{true, width, height, dar.toDouble()};
    for (size_t i = 0; i < inputs.size(); ++i) {
        // Unlike FoldMergedFacts, a null input here fails the whole script.
        if (!inputs[i]) {
            error = QStringLiteral("An input of the merged item has no settings");
            return false;
        }
        // Sections are numbered from 1, giving clip1, clip2 and so on, each shown under its
        // input's FileName.
        if (!addSection(int(i) + 1, *inputs[i], inputs[i]->FileName, item, join, settings, lines, error))
            return false;
        darChanged = darChanged || item.DARChanged;
    }
    item.DARChanged = darChanged;
    item.IFP_InputChannels = 2;  // every section gives stereo
    lines << QStringLiteral("clip =") + Yv12Guard(QStringLiteral("clip"));
    lines << QStringLiteral("return clip");
    lines << catchLine();
    return true;
}

bool BuildTrimMergeScript(TOutFileSet& item, const QString& source, const std::vector<const TOutFileSet*>& clips,
                          const TaskScriptSettings& settings, QStringList& lines, QString& error)
{
    lines.clear();
    if (clips.empty()) {
        error = QStringLiteral("The trimmed item has no clips");
        return false;
    }
    if (!checkPaths({settings.programFolder, settings.tempFolder}, error))
        return false;
    lines << QStringLiteral("try{SetMemoryMax(%1)").arg(settings.avsMemoryMax);
    lines << pluginHeader(settings, item.SubtitleEnabled);
    // The item is its own single section, opened from source with SectionForm{false}: no resize,
    // resample, silence or trim, since every clip is cut from it.
    if (!addSection(1, item, source, item, SectionForm{false}, settings, lines, error))
        return false;
    const double rate = item.IFP_VideoFrameRate > 0 ? item.IFP_VideoFrameRate : kDefaultFrameRate;
    for (size_t k = 1; k <= clips.size(); ++k) {
        const TOutFileSet* clip = clips[k - 1];
        if (!clip) {
            error = QStringLiteral("A clip of the trimmed item has no settings");
            return false;
        }
        // Clip selections are microseconds of the source, turned into frames at the item's rate.
        const int64_t s = frameAt(clip->trcPreviewSelStart, rate), e = frameAt(clip->trcPreviewSelEnd, rate);
        const QString cut = QStringLiteral("Trim(clip1,%1)").arg(TrimRange(s, e));
        // Cuts chain into new names: three clips give clip2, then clip3 = clip2 + cut and clip4 =
        // clip3 + cut, and clip4 is returned. Hand-over keys are looked up for the item itself.
        if (k == 1)
            lines << QStringLiteral("clip2=") + placedPiece(cut, item, settings, QStringLiteral("0"), s, rate);
        else
            lines << QStringLiteral("clip%1=clip%2 + ").arg(k + 1).arg(k) +
                         placedPiece(cut, item, settings, QStringLiteral("FrameCount(clip%1)").arg(k), s, rate);
    }
    const QString last = QStringLiteral("clip%1").arg(clips.size() + 1);
    lines << last + QStringLiteral(" = ") + Yv12Guard(last);
    lines << QStringLiteral("return ") + last;
    lines << catchLine();
    return true;
}

ScriptResult GetMergeAVSFile(TMyRec& item, const std::vector<const TOutFileSet*>& inputs, ScriptFiles& files,
                             const TaskScriptSettings& settings)
{
    ScriptResult r;
    if (!item.OutFileSet) {
        r.error = QStringLiteral("The merged item has no settings");
        return r;
    }
    TaskScriptSettings here = settings;
    // The sections' index caches go to the same temp folder ScriptFiles saves into.
    here.tempFolder = files.tempFolder();
    QStringList lines;
    if (!BuildMergeScript(*item.OutFileSet, inputs, here, lines, r.error))
        return r;
    return save(*item.OutFileSet, lines, files, r);
}

ScriptResult GetTrimMergeAVSFile(TMyRec& item, const std::vector<const TOutFileSet*>& clips, ScriptFiles& files,
                                 const TaskScriptSettings& settings)
{
    ScriptResult r;
    if (!item.OutFileSet) {
        r.error = QStringLiteral("The trimmed item has no settings");
        return r;
    }
    TaskScriptSettings here = settings;
    here.tempFolder = files.tempFolder();
    QStringList lines;
    // Without an input file name, the item's own settings name the source.
    const QString source = item.InputFileName.isEmpty() ? item.OutFileSet->FileName : item.InputFileName;
    if (!BuildTrimMergeScript(*item.OutFileSet, source, clips, here, lines, r.error))
        return r;
    return save(*item.OutFileSet, lines, files, r);
}

}  // namespace converter
