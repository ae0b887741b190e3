#include "converter/queue/setup/TaskSetup.h"

#include "common/TimeText.h"
#include "common/UnfinishedOutput.h"
#include "converter/queue/options/SourceFit.h"
#include "converter/queue/scripts/FinishedSubtitles.h"
#include "converter/queue/scripts/MergeScript.h"
#include "converter/queue/setup/PictureFilterCheck.h"
#include "converter/queue/setup/TaskRefusal.h"
#include "converter/queue/setup/UnopenedInput.h"
#include "platform/avs/SubtitleClip.h"

#include <QFileInfo>

namespace converter {
namespace {

void reject(TaskSetupContext& c, const TOutFileSet& s, const QString& detail)
{
    c.failure = detail.trimmed();
    if (c.rejected)
        c.rejected->add(s.FileName, detail);
}

// A "File open error" line: the task's input (or the script reading it) could not be opened.
void rejectUnopened(TaskSetupContext& c, const TMyRec& rec, const QString& error)
{
    reject(c, *rec.OutFileSet, QStringLiteral("    File open error! ") + error);
    c.inputNotOpened = true;
    c.whyUnopened = WhyInputUnopened(rec);
}

// A task refused in the user's words (nothing when why is empty); false when refused.
bool refuse(TaskSetupContext& c, const TMyRec& rec, const QString& why)
{
    if (why.isEmpty())
        return true;
    c.refusal = why;
    reject(c, *rec.OutFileSet, QStringLiteral("    ") + why);
    return false;
}

// The profile fits the source and can convert here, or the task is refused with the reason
// in the user's terms.
bool profileFits(TaskSetupContext& c, const TMyRec& rec)
{
    return refuse(c, rec, TaskRefusal(rec));
}

// A script of ours: "~temp<N>.avs" from the temp folder.
bool isOwnScript(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1String("~temp")) && name.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive);
}

}  // namespace

bool IsJoinedByScript(const TMyRec& rec)
{
    return rec.ImageIndex == TaskKind::MergedItem || rec.ImageIndex == TaskKind::TrimmedClips;
}

bool NeedsTaskScript(const TMyRec& rec, bool hideOwnSubtitles)
{
    // Merged and trimmed items are read through scripts of their own.
    if (!rec.OutFileSet || rec.ImageIndex == TaskKind::TrimmedClips || rec.ImageIndex == TaskKind::MergedItem)
        return false;
    const TOutFileSet& s = *rec.OutFileSet;
    if (s.MyExtOptions == QLatin1String(" -map 0") || !SourceHasPicture(s))
        return false;
    if (s.chbUseExternaDecoderChecked || s.AutoPadBlackBarOrCropLeftRight > 0)
        return true;
    if (s.IFP_IsMKVVideo &&
        (s.SubtitleEnabled || (s.AVSFile.SubTitleCount > 0 && !hideOwnSubtitles && s.MyExtOptions.isEmpty())))
        return true;
    return s.SubtitleEnabled || s.IFP_IsAsfWVP2Video;
}

void CopyTaskFields(media::TEncoderTask& task, media::TOutputOptions& o)
{
    task.FfileName = o.FileName;
    task.WaterMarkEnabled = o.WaterMarkEnabled;
    task.WaterMarkImageFileName = o.WaterMarkImageFileName;
    task.AddImgEnabled = o.AddImgEnabled;
    task.AddImageFileName = o.AddImageFileName;
    task.AddImageLeft = o.AddImageLeft;
    task.AddImageTop = o.AddImageTop;
    task.TransparentColor = o.TransparentColor;
    task.AddTxetEnabled = o.AddTxetEnabled;
    task.AddTxet = o.AddTxet;
    task.AddTextLeft = o.AddTextLeft;
    task.AddTextTop = o.AddTextTop;
    task.AddTextStartTime = o.AddTextStartTime;
    task.AddTextEndTime = o.AddTextEndTime;
    task.AddImgStartTime = o.AddImgStartTime;
    task.AddImgEndTime = o.AddImgEndTime;
    task.AddTextFontDalogName = o.AddTextFontDalogName;
    task.AddTextFontDalogSize = o.AddTextFontDalogSize;
    task.AddTextFontDalogColor = o.AddTextFontDalogColor;
    task.AddTextFontDalogStyle = o.AddTextFontDalogStyle;
    task.AudioFilterChennls = o.AudioFilterChennls;
    task.OverlayFrameWidth = o.OverlayFrameWidth;
    task.OverlayFrameHeight = o.OverlayFrameHeight;
    task.PaintSubtitles = o.PaintSubtitles;
    if (o.AddImgEnabled) {
        task.FBitmapImg = std::move(o.FBitmapImg);  // the task object owns the picture now
        o.FBitmapImg = QImage();
        task.AlphaBlendValue = o.AlphaBlendValue;
    }
}

bool AddVideoFileToTaskList(media::TFFEncoder& encoder, TMyRec& rec, TaskSetupContext& c)
{
    if (!rec.OutFileSet)
        return false;
    c.failure.clear();
    c.refusal.clear();
    c.inputNotOpened = false;
    c.whyUnopened = UnopenedInput::Unrecognised;
    if (!profileFits(c, rec))
        return false;
    TOutFileSet& s = *rec.OutFileSet;
    QString input = s.FileName;
    s.UnfinishedFileName.clear();
    s.ReplacesOldOutput = false;
    s.hasAutoPadBlackBar = false;
    s.hasAutoCropLeftRight = false;
    s.ChangeToDisplayAspectRatio = s.IFP_DisplayAspectRatio;
    bool added = false;
    // A merged or trimmed item covers its pieces whole: its own trim range never applies.
    const bool joined = IsJoinedByScript(rec);
    const bool ownCut = s.chkCutClipChecked;
    auto finish = [&] {
        // The script cut the range itself; the task keeps its trim for later runs.
        if (s.AVSFile.Cliped || joined)
            s.chkCutClipChecked = s.AVSFile.Cliped || ownCut;
        return added;
    };
    s.AVSFile.Cliped = false;
    if (joined)
        s.chkCutClipChecked = false;
    // Subtitles, text or picture, are drawn on the finished frame, as the preview draws them; a
    // DVD title's own subtitle (alone, or of the pieces of a join) comes from the reader this
    // task opens, through a hand-over of its painter's own.
    TaskScriptSettings settings = c.scriptSettings;
    settings.hideOwnSubtitles = c.hideOwnSubtitles;
    FinishedSubtitles finished;
    JoinedSubtitles joinedSubtitles;
    QString paintError;
    try {
        if (joined) {
            std::vector<std::pair<const TOutFileSet*, QString>> pieces;
            if (rec.ImageIndex == TaskKind::MergedItem) {
                for (const auto& p : rec.PartSets)
                    pieces.emplace_back(p.get(), p ? p->FileName : QString());
            } else {
                pieces.emplace_back(&s, rec.InputFileName.isEmpty() ? s.FileName : rec.InputFileName);
            }
            joinedSubtitles = PaintJoinedSubtitles(pieces);
            settings.subtitleHandOvers = joinedSubtitles.handOvers;
        } else {
            finished = PaintFinishedSubtitles(FinishedFrameSubtitles(s, settings), s.IFP_VideoFrameRate);
            if (finished.handOver > 0)
                settings.subtitleHandOvers[&s] = finished.handOver;
        }
    } catch (const std::exception& e) {
        // Refused only when the output has a picture to draw on (below).
        paintError = QString::fromStdString(e.what());
    }
    if (joined) {
        std::vector<const TOutFileSet*> parts;
        for (const auto& p : rec.PartSets)
            parts.push_back(p.get());
        if (!c.scriptFiles) {
            rejectUnopened(c, rec, QStringLiteral("No folder for input scripts"));
            return finish();
        }
        const ScriptResult script = rec.ImageIndex == TaskKind::MergedItem
                                        ? GetMergeAVSFile(rec, parts, *c.scriptFiles, settings)
                                        : GetTrimMergeAVSFile(rec, parts, *c.scriptFiles, settings);
        if (!script.ok()) {
            rejectUnopened(c, rec, script.error);
            return finish();
        }
        input = script.path;
    } else if (c.scriptFiles && NeedsTaskScript(rec, c.hideOwnSubtitles)) {
        const ScriptResult script = AddSubTitle_AVSfile(rec, *c.scriptFiles, settings);
        if (!script.ok()) {
            rejectUnopened(c, rec, script.error);
            return finish();
        }
        input = script.path;
    } else if (!finished.source.isEmpty()) {
        input = finished.source;
    }
    // Overwriting an old output is the context's to allow (a confirmed run only).
    s.toAVSFileName.clear();
    if (isOwnScript(input)) {
        s.toAVSFileName = input;
        // The script has picked a chosen line's track itself; "Keep the original" still maps
        // every track, which the script gives from each of its sources' tracks.
        if (s.MyExtOptions.contains(QLatin1String("-map")) && s.MyExtOptions != QLatin1String(" -map 0"))
            s.MyExtOptions.clear();
    }
    media::TInputOptions in;
    media::TOutputOptions out;
    SetInputOptions(in, s);
    if (isOwnScript(input)) {
        // The script reader stands for the source: the source's own input options do not apply.
        in.Options = " -f avs";
        if (s.chkCutClipChecked && s.trcPreviewSelStart < s.trcPreviewSelEnd)
            in.Options += " -ss " + common::FormatMicroseconds(s.trcPreviewSelStart).toStdString();
    }
    OutputOptionContext oc = c.options;
    if (input != s.FileName)
        oc.moreInputs << input;
    SetOutputOptions(out, s, oc);
    if (!out.mDisableVideo && !paintError.isEmpty()) {
        rejectUnopened(c, rec, paintError);
        return finish();
    }
    // Filters that cannot be built on the source are the user's edits to change, told now; a
    // script stands for the source with a picture of its own making.
    if (input == s.FileName && !refuse(c, rec, PictureFilterRefusal(rec, out.Options)))
        return finish();
    if (!out.mDisableVideo) {
        if (std::shared_ptr<avs::SubtitlePainter> painter = joined ? joinedSubtitles.painter : finished.painter) {
            // The output's time starts at the trim start (a join places its pieces itself).
            const int64_t from = !joined && (s.AVSFile.Cliped || s.chkCutClipChecked) ? s.trcPreviewSelStart : 0;
            // A frame stored in another shape than it is shown gets its text as it will look.
            const double shown = out.OverlayFrameHeight > 0 ? double(out.OverlayFrameWidth) / out.OverlayFrameHeight : 0;
            out.PaintSubtitles = [painter, from, shown](QImage& frame, int64_t pts) {
                const double stored = frame.height() > 0 ? double(frame.width()) / frame.height() : 0;
                painter->paint(frame, (pts + from) / 1000, shown > 0 && stored > 0 ? stored / shown : 1.0);
            };
            out.VideoOutputHook = true;
        }
    }
    if (c.stopped())
        return finish();
    const int index = encoder.AddTask(input, in);
    if (index < 0) {
        rejectUnopened(c, rec, encoder.LastErrMsg().replace(input, s.FileName));
        return finish();
    }
    if (c.stopped())
        return finish();
    rec.TaskIndex = index;
    rec.BakupTaskInex = rec.TaskID;
    // The engine makes the file only when it runs the task: nothing is on disk until then.
    const QString written = c.unfinishedName
                                ? common::UnfinishedOutputName(out.FileName,
                                                               [&c](const QString& p) { return c.options.queueInputs.contains(p); })
                                : out.FileName;
    if (encoder.SetOutput(index, written, out) < 0) {
        const QString error = encoder.LastErrMsg();
        if (media::TEncoderTask* t = encoder.Task(index))
            t->FBitmapImg = QImage();
        encoder.RemoveTask(index);
        reject(c, s, QStringLiteral("    Cannot convert, error: %1")
                         .arg(QString(error).replace(input, s.FileName).replace(written, out.FileName)));
        return finish();
    }
    if (c.unfinishedName)
        s.UnfinishedFileName = written;
    if (c.stopped())
        return finish();
    if (media::TEncoderTask* t = encoder.Task(index))
        CopyTaskFields(*t, out);
    added = true;
    return finish();
}

bool AddTaskToEncoder(media::TFFEncoder& encoder, TMyRec& rec, TaskSetupContext& context)
{
    // One route for every kind: a merged or trimmed item is one input, its script.
    return AddVideoFileToTaskList(encoder, rec, context);
}

}  // namespace converter
