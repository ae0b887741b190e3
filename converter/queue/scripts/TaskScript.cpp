/*
 * Builds and saves the input script of a single task, and decides what a task's script and
 * finished frame need. BuildTaskScript checks the paths, opens a try block and adds the source
 * lines. It then adds the crop, the automatic side crop and the trim, and closes with the catch
 * lines; its decisions reach the task only once every line is made. AddSubTitle_AVSfile runs the
 * build in the ScriptFiles folder, saves the lines and points the task at the file. The subtitle
 * helpers choose what a frame burns in, and IsAVSFile says which tasks need a script.
 */
#include "converter/queue/scripts/TaskScript.h"

#include "converter/queue/TempFolder.h"
#include "converter/queue/options/ProfileReaders.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/scripts/ScriptText.h"
#include "platform/avs/PictureSubtitleClip.h"
#include "platform/avs/SubtitleClip.h"
#include "platform/dvd/DvdInputText.h"
#include "common/FolderName.h"

#include <QDir>
#include <QFileInfo>

namespace converter {
namespace {

const QString kCatchMessage = QStringLiteral("该视频文件存在信息错误！请务必与我们联系解决。");

bool toInt(const QString& text, int& value)
{
    bool ok = false;
    // The text is trimmed first, so " 12 " gives 12; anything that does not parse, the empty text
    // included, leaves 0 and returns false.
    value = text.trimmed().toInt(&ok);
    if (!ok)
        value = 0;
    return ok;
}

using common::withSlash;

}  // namespace

QString OpenedSource(const TOutFileSet& task, const QString& source, const TaskScriptSettings& settings)
{
    // Hand-overs are keyed by the task's address, so only this task object matches; without one,
    // the source passes through unchanged.
    const auto it = settings.subtitleHandOvers.find(&task);
    if (it == settings.subtitleHandOvers.end())
        return source;
    return QString::fromStdString(dvd::withSubtitleHandOver(source.toStdString(), it->second));
}

void AddSourceLines(const TOutFileSet& task, const QString& programFolder, const QString& tempFolder,
                    bool loadSubtitleFilter, QStringList& lines, const QString& source)
{
    const QString& P = programFolder;
    const QString& T = tempFolder;
    const QString F = source.isEmpty() ? task.FileName : source;
    const int ch = task.IFP_InputChannels;
    // Only 3 to 6 channels are mixed, the same counts for which DownMixFunction(ch) without
    // forJoin writes a MiltChannels function; other counts neither write nor call it.
    const bool mixDown = ch >= 3 && ch <= 6;
    const QString fps = ScriptNumber3(task.IFP_VideoFrameRate);
    const int track = task.IFP_AudioTrackIndex;
    lines << QStringLiteral("SetWorkingDir(") + ScriptQuoted(P + QStringLiteral("Plugins/")) + QLatin1Char(')');
    lines << QStringLiteral("import(\"DPF.pat\")");
    lines << DownMixFunction(ch);
    if (loadSubtitleFilter)
        lines << QStringLiteral("LoadPlugin(") + ScriptQuoted(P + QStringLiteral("Plugins/VSFilter.dll")) + QLatin1Char(')');
    lines << QStringLiteral("files = ") + ScriptQuoted(F);
    if (!QDir(T).exists())
        TempFolder::prepare(T);
    // The temp folder is made before the index cache is named in it; the cache takes the source's
    // file name.
    lines << QStringLiteral("ffindexfile = ") + ScriptQuoted(T + QFileInfo(F).fileName() + QStringLiteral(".ffindex"));
    // A track index of -1 reads through DirectShow first. The ffms2 lines then sit inside an Eval
    // string, which runs only when that clip lacks a positive width and height.
    const bool directShowFirst = track == -1;
    if (directShowFirst) {
        lines << QStringLiteral("clip=DirectShowSource(files,fps=%1,convertfps=true,timeout = 30000)").arg(fps);
        if (mixDown) {
            // When DirectShow reports a channel count other than ch, the clip stays as read; when
            // the count matches, the audio is read again on its own and mixed down.
            lines << QStringLiteral("clip=(AudioChannels(clip)<>%1)? clip:Eval(").arg(ch) + kTripleQuote;
            lines << QStringLiteral("A=DirectShowSource(files,fps=%1,convertfps=true,Video=false,timeout = 30000)")
                         .arg(fps);
            lines << QStringLiteral("A=MiltChannels(A)");
            lines << QStringLiteral("return AudioDub(clip, A)");
            lines << kTripleQuote + QLatin1Char(')');
        }
        lines << QStringLiteral("clip=(Height(clip)>0&&Width(clip)>0)? clip:Eval(") + kTripleQuote;
    }
    lines << QStringLiteral("LoadPlugin(") + ScriptQuoted(P + QStringLiteral("Plugins/ffms2.dll")) + QLatin1Char(')');
    lines << QStringLiteral("FFIndex(files,cachefile =ffindexfile)");
    if (track != -2) {
        lines << QStringLiteral("A = FFAudioSource(files,cachefile =ffindexfile,track=%1)").arg(track);
        if (mixDown)
            lines << QStringLiteral("A=MiltChannels(A)");
    }
    lines << QStringLiteral("V = FFVideoSource(files,cachefile =ffindexfile)");
    lines << (track == -2 ? QStringLiteral("clip=V") : QStringLiteral("clip=AudioDub(V, A)"));
    if (directShowFirst) {
        lines << QStringLiteral("return ") + Yv12Guard(QStringLiteral("clip"));
        lines << kTripleQuote + QLatin1Char(')');
    } else {
        lines << QStringLiteral("clip = ") + Yv12Guard(QStringLiteral("clip"));
    }
}

bool BuildTaskScript(TOutFileSet& task, const TaskScriptSettings& settings, QStringList& lines, QString& error)
{
    lines.clear();
    const QString P = withSlash(settings.programFolder);
    const QString T = withSlash(settings.tempFolder);
    const QString F = task.FileName;

    // Each of these texts is placed between quotes in the script, so any one that IsScriptSafeText
    // refuses ends the build.
    for (const QString* text : {&P, &T, &F}) {
        if (!IsScriptSafeText(*text)) {
            error = QStringLiteral("The path cannot be written into an input script: %1").arg(*text);
            return false;
        }
    }

    // What the script decides about the task, kept apart until every line could be made.
    bool darChanged = task.DARChanged;
    QString changeDar = task.ChangeToDisplayAspectRatio;
    bool hasAutoCrop = task.hasAutoCropLeftRight;
    lines << QStringLiteral("try{SetMemoryMax(%1)").arg(settings.avsMemoryMax);
    if (task.IFP_AudioTrackIndex == -1)
        darChanged = false;
    AddSourceLines(task, P, T, false, lines, OpenedSource(task, F, settings));
    if (task.chkCropChecked) {
        int top = 0, left = 0, right = 0, bottom = 0;
        // Top and left take 0 when they are not numbers, while right and bottom must parse or the
        // build fails.
        toInt(task.edtCropTopText, top);
        toInt(task.edtCropLeftText, left);
        if (!toInt(task.edtCropRightText, right) || !toInt(task.edtCropBottomText, bottom)) {
            error = QStringLiteral("The crop margins are not numbers");
            return false;
        }
        // Odd top and left margins grow by one, and the kept size is rounded down to even: a
        // source 1920 wide with left 5 and right 9 keeps left 6 and width 1904.
        if (top % 2 != 0)
            ++top;
        if (left % 2 != 0)
            ++left;
        const int width = (task.IFP_VideoWidth - left - right) / 2 * 2;
        const int height = (task.IFP_VideoHeight - top - bottom) / 2 * 2;
        lines << QStringLiteral("clip=clip.crop(%1,%2,%3,%4)").arg(left).arg(top).arg(width).arg(height);
        // The bars that keep the shape are added after the colour changes, by the conversion's
        // own filters: colour never reaches them.
    }
    const int mode = task.AutoPadBlackBarOrCropLeftRight;
    const int PW = GetVedioWidth(task.ProfileStr.options()), PH = GetVedioHeight(task.ProfileStr.options());
    // The source's ratio is written only in the one form a ratio takes.
    const bool sourceRatioOk = IsPlainDecimal(task.IFP_DisplayAspectRatio);
    // Mode 2 crops the sides to the profile's shape when the source is at least as high as the
    // profile. For example, a 1920x1080 source and a 1440x1080 profile keep a width of 1440, with
    // x = (1920 - 1440) / 2 = 240. That gives Crop(240,0,1440,1080) and a ratio text of "1.333".
    if (mode == 2 && PH > 0 && task.IFP_VideoHeight >= PH) {
        const long long x =
            (task.IFP_VideoWidth - RoundEven(double(task.IFP_VideoHeight) * PW / PH)) / 2 / 2 * 2;
        if (x > 0) {
            lines << QStringLiteral("clip=clip.Crop(%1,0,%2,%3)")
                         .arg(x)
                         .arg((task.IFP_VideoWidth - 2 * x) / 2 * 2)
                         .arg(task.IFP_VideoHeight / 2 * 2);
            changeDar = ScriptNumber3(double(PW) / PH);
            // A ratio text in any other form is left out rather than written.
            if (sourceRatioOk)
                lines << QStringLiteral("clip=clip.DisplayRatio(%1)").arg(task.IFP_DisplayAspectRatio);
            hasAutoCrop = true;
        }
    }
    bool cliped = false;
    if (task.chkCutClipChecked) {
        // The selection positions are scaled by the frame rate and divided by 1,000,000. At 25
        // fps, 2,000,000 and 4,000,000 give frames 50 and 100, so the line is Trim(clip,50,-50).
        const long long s = RoundEven(double(task.trcPreviewSelStart) * task.IFP_VideoFrameRate / 1000000.0);
        const long long e = RoundEven(double(task.trcPreviewSelEnd) * task.IFP_VideoFrameRate / 1000000.0);
        lines << QStringLiteral("clip=Trim(clip,%1)").arg(TrimRange(s, e));
        cliped = true;
    }
    lines << ClosingLines(kCatchMessage);

    // This is reached only when every line was made; an earlier return leaves these fields as they
    // were.
    task.DARChanged = darChanged;
    task.ChangeToDisplayAspectRatio = changeDar;
    task.hasAutoCropLeftRight = hasAutoCrop;
    // The trim now lives in the script, so the task's own trim flag is cleared and Cliped records
    // that.
    if (cliped)
        task.chkCutClipChecked = false;
    task.AVSFile.Cliped = cliped;
    return true;
}

bool BurnsOwnSubtitles(const TOutFileSet& task, bool hideOwnSubtitles, bool subtitleFileSet)
{
    // An MKV source burns its own subtitle tracks only when it has some, they are not hidden, no
    // subtitle file is set and no extra options are given.
    return task.IFP_IsMKVVideo && task.AVSFile.SubTitleCount > 0 && !hideOwnSubtitles && !subtitleFileSet &&
           task.MyExtOptions.isEmpty();
}

bool OwnDvdSubtitle(const TOutFileSet& task)
{
    dvd::DvdInputSpec spec;
    std::string error;
    return dvd::parseDvdInput(task.FileName.toStdString(), spec, error) && spec.subtitleId != 0 && !spec.disableVideo;
}

bool IsPictureSubtitle(const QString& file)
{
    return avs::isPictureSubtitlePath(file.toStdString());
}

bool IsTextSubtitleReadAsIs(const QString& file)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    return ext == u"ass" || ext == u"vtt" || ext == u"webvtt" || avs::isMicroDvdFile(file.toStdString());
}

QString FinishedFrameSubtitles(const TOutFileSet& task, const TaskScriptSettings& settings)
{
    // The order decides: a set file comes first; without one, a DVD input's own subtitle, then an
    // MKV source's own tracks. A set srt or ssa goes through settings.setStyleFile when one is
    // given, else the file is used as it is.
    const bool fileSet = task.SubtitleEnabled && !task.SubtitleFile.isEmpty();
    if (!fileSet && OwnDvdSubtitle(task))
        return task.FileName;   // its reader hands the pictures to the painter
    if (!fileSet)
        return BurnsOwnSubtitles(task, settings.hideOwnSubtitles, false) ? task.FileName : QString();
    const QString ext = QFileInfo(task.SubtitleFile).suffix().toLower();
    if (ext == u"srt" || ext == u"ssa")
        return settings.setStyleFile ? settings.setStyleFile(task, ext == u"srt" ? 0 : 1) : task.SubtitleFile;
    if (IsTextSubtitleReadAsIs(task.SubtitleFile) || IsPictureSubtitle(task.SubtitleFile))
        return task.SubtitleFile;
    return {};
}

bool AddSubtitleLine(const TOutFileSet& task, const QString& clip, const TaskScriptSettings& settings,
                     QStringList& lines, QString& error)
{
    // The extension decides, in any letter case.
    const QString sub = task.SubtitleFile;
    const QString subExt = QFileInfo(sub).suffix().toLower();
    const bool readAsIs = IsTextSubtitleReadAsIs(sub);
    const bool pictures = IsPictureSubtitle(sub);
    // Only paths written into the script as they are get checked here; srt and ssa are written
    // through their copy, which is checked below.
    if (!IsScriptSafeText(sub) && (readAsIs || pictures)) {
        error = QStringLiteral("The subtitle path cannot be written into an input script: %1").arg(sub);
        return false;
    }
    const QString head = clip + QLatin1Char('=');
    if (subExt == u"srt" || subExt == u"ssa") {
        const QString copy = settings.setStyleFile ? settings.setStyleFile(task, subExt == u"srt" ? 0 : 1) : QString();
        if (!IsScriptSafeText(copy)) {
            error = QStringLiteral("The subtitle copy cannot be written into an input script: %1").arg(copy);
            return false;
        }
        lines << head + QStringLiteral("TextSub(") + clip + QLatin1Char(',') + ScriptQuoted(copy) + QLatin1Char(')');
    } else if (readAsIs) {
        lines << head + QStringLiteral("TextSub(") + clip + QLatin1Char(',') + ScriptQuoted(sub) + QLatin1Char(')');
    } else if (pictures) {
        // The name without its own extension; a folder name holding ".sub" stays whole.
        lines << head + QStringLiteral("VobSub(") + clip + QLatin1Char(',') +
                     ScriptQuoted(sub.left(sub.size() - subExt.size() - 1)) + QLatin1Char(')');
    }
    return true;
}

ScriptResult AddSubTitle_AVSfile(TMyRec& data, ScriptFiles& files, const TaskScriptSettings& settings)
{
    ScriptResult r;
    if (!data.OutFileSet) {
        r.error = QStringLiteral("The task has no settings");
        return r;
    }
    TOutFileSet& task = *data.OutFileSet;
    QStringList lines;
    // BuildTaskScript clears the trim flag on success, so its value is kept to put back if saving
    // fails.
    const bool wasCut = task.chkCutClipChecked;
    // The index caches sit beside the scripts.
    TaskScriptSettings here = settings;
    here.tempFolder = files.tempFolder();
    if (!BuildTaskScript(task, here, lines, r.error))
        return r;
    r.path = files.save(lines, &r.error);
    if (!r.ok()) {
        // Nothing was written: the task keeps its own trim.
        task.chkCutClipChecked = wasCut;
        task.AVSFile.Cliped = false;
        return r;
    }
    task.AVSFile.FileName = r.path;
    task.toAVSFile = true;
    return r;
}

bool SourceHasPicture(const TOutFileSet& task) { return task.IFP_FirstVideoStreamIndex >= 0; }

bool IsAVSFile(const TMyRec& data, bool hideOwnSubtitles)
{
    // The rules are tried in order, and the first that applies decides. Trimmed-clip items, tasks
    // without settings and sources without a picture never get a script here, and a "newaudio"
    // option rules one out before any other test.
    if (data.ImageIndex == TaskKind::TrimmedClips || !data.OutFileSet || !SourceHasPicture(*data.OutFileSet))
        return false;
    const TOutFileSet& s = *data.OutFileSet;
    if (s.MyExtOptions.contains(QLatin1String("newaudio")))
        return false;
    if (s.chbUseExternaDecoderChecked)
        return true;
    // Surround means more than two input channels and a profile output channel count other than 0.
    const bool surround = s.IFP_InputChannels > 2 && GetFileOutPutChannels(s.ProfileStr.options()) != 0;
    if (s.IFP_IsMTSVideo)
        return s.SubtitleEnabled;
    if (s.IFP_IsMKVVideo) {
        if (s.SubtitleEnabled || surround)
            return true;
        return s.AVSFile.SubTitleCount > 0 && !hideOwnSubtitles && s.MyExtOptions.isEmpty();
    }
    if (s.SubtitleEnabled || s.IFP_IsAsfWVP2Video)
        return true;
    // Outside MTS and MKV, surround input needs a script unless the extra options are exactly "
    // -map 0".
    if (surround && s.MyExtOptions != QLatin1String(" -map 0"))
        return true;
    return (s.IFP_IsMPEGVideo || s.IFP_IsAVIVideo) && s.chkCutClipChecked;
}

}  // namespace converter
