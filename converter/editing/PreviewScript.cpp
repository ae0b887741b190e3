/*
 * Decides whether the preview can play the task's source directly or needs a generated script, and
 * writes that script. NeedsPreviewScript makes the choice, and BuildPreviewScript produces the
 * lines and marks. GetPreviewFileName ties them together with ScriptFiles: it returns the source
 * name when no script is needed, and an empty name with an error when the script cannot be built
 * or saved. The task is only read: the subtitle document comes from a clone, and the script's
 * marks go back to the caller.
 */
#include "converter/editing/PreviewScript.h"

#include "converter/queue/TempFolder.h"
#include "converter/queue/options/ProfileReaders.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/scripts/ScriptText.h"
#include "platform/avs/ScriptInput.h"
#include "common/FolderName.h"

#include <QDir>
#include <QFileInfo>

namespace converter::editing {

namespace {

// The message handed to ClosingLines for the script's catch block.
const QString kCatchMessage = QStringLiteral("该视频文件存在信息错误！请务必与我们联系解决。");


using common::withSlash;

}  // namespace

bool NeedsPreviewScript(const TOutFileSet& task, const PreviewBoxes& b, bool hideOwnSubtitles)
{
    (void)hideOwnSubtitles;   // every subtitle is drawn on the shown picture
    // An outside decoder (in the task or in the box) or any automatic bars or side crop need the
    // script. So does a source with IFP_IsAsfWVP2Video set and IFP_IsMKVVideo clear.
    if (task.chbUseExternaDecoderChecked || b.externalDecoder || b.autoPadOrCrop > 0)
        return true;
    return !task.IFP_IsMKVVideo && task.IFP_IsAsfWVP2Video;
}

QString PreviewSubtitleDocument(const TOutFileSet& task, const PreviewBoxes& b, bool hideOwnSubtitles,
                                const TaskScriptSettings& settings)
{
    // The subtitle the box shows, not the task's stored one.
    const std::unique_ptr<TOutFileSet> shown = task.clone();
    // Only the clone takes the box's values, so the task stays as it was if the dialog is
    // cancelled.
    shown->SubtitleEnabled = b.subtitleGroup;
    shown->SubtitleFile = b.subtitleFile;
    TaskScriptSettings here = settings;
    here.hideOwnSubtitles = hideOwnSubtitles;
    return FinishedFrameSubtitles(*shown, here);
}

bool BuildPreviewScript(const TOutFileSet& task, const PreviewBoxes& b, const TaskScriptSettings& settings,
                        QStringList& lines, PreviewScriptMarks& marks, QString& error)
{
    lines.clear();
    const QString P = withSlash(settings.programFolder);
    const QString T = withSlash(settings.tempFolder);
    const QString F = task.FileName;
    // Every path the script embeds is checked first. One that IsScriptSafeText refuses ends the
    // build with no lines and an error naming it.
    for (const QString* text : {&P, &T, &F}) {
        if (!IsScriptSafeText(*text)) {
            error = QStringLiteral("The path cannot be written into a preview script: %1").arg(*text);
            return false;
        }
    }
    // The marks start from the task's own values and change only where this build decides
    // otherwise.
    PreviewScriptMarks m{task.ChangeToDisplayAspectRatio, task.hasAutoPadBlackBar, task.hasAutoCropLeftRight};

    // The try opened here is closed by the lines ClosingLines adds.
    lines << QStringLiteral("try{SetMemoryMax(128)");
    AddSourceLines(task, P, T, false, lines);

    // No crop lines: the frame hook shows the crop. Black bars and the side crop only without it.
    const int mode = b.autoPadOrCrop;
    const int PW = GetVedioWidth(task.ProfileStr.options()), PH = GetVedioHeight(task.ProfileStr.options());
    if (!b.crop && mode == 1 && PW > 0 && PH > 0 && task.IFP_VideoWidth >= PW) {
        // These are the rows of padding per side. A 720x406 source for a 720x576 profile needs a
        // height of 576, so d is (576-406)/2 = 85.
        const long long d = (RoundEven(double(task.IFP_VideoWidth) * PH / PW) - task.IFP_VideoHeight) / 2;
        if (d > 0) {
            // Added by the player after the colour changes, as the conversion adds them.
            m.barRows = int(d / 2 * 2);
            m.changeToDisplayAspectRatio = ScriptNumber3(double(PW) / PH);
            m.hasAutoPadBlackBar = true;
        }
    }
    if (!b.crop && mode == 2 && PH > 0 && task.IFP_VideoHeight >= PH) {
        // q is a quarter of the width to remove, so 2q is cut from each side and the kept width
        // stays even. A 1920x1080 source for a 1440x1080 profile gives q = (1920-1440)/4 = 120,
        // cropping 240 from the left and keeping 1440.
        const long long q = (task.IFP_VideoWidth - RoundEven(double(PW) * task.IFP_VideoHeight / PH)) / 2 / 2;
        if (q > 0) {
            lines << QStringLiteral("clip=clip.Crop(%1,0,%2,%3)")
                         .arg(2 * q)
                         .arg(task.IFP_VideoWidth - 4 * q)
                         .arg(task.IFP_VideoHeight);
            m.changeToDisplayAspectRatio = ScriptNumber3(double(PW) / PH);
            m.hasAutoCropLeftRight = true;
        }
    }

    // The display-ratio line follows only the side crop; for the bars, the ratio travels in the
    // marks instead.
    if (!b.crop && m.hasAutoCropLeftRight && mode > 0 && PH > 0)
        lines << QStringLiteral("clip=clip.DisplayRatio(%1)").arg(ScriptNumber3(double(PW) / PH));
    lines << ClosingLines(kCatchMessage);
    marks = m;
    return true;
}

PreviewSound PreviewSoundOf(const TOutFileSet& task, bool script)
{
    PreviewSound s;
    // Track index -2 mutes the sound. Since a script carries its own track, a stream is set only
    // when the source is played directly and a track of 0 or more was chosen.
    s.muted = task.IFP_AudioTrackIndex == -2;
    if (!script && task.IFP_AudioTrackIndex >= 0)
        s.stream = task.IFP_AudioTrackIndex;
    return s;
}

PreviewFile GetPreviewFileName(const TOutFileSet& task, const PreviewBoxes& boxes, bool hideOwnSubtitles,
                               ScriptFiles& files, const TaskScriptSettings& settings)
{
    PreviewFile f;
    if (!NeedsPreviewScript(task, boxes, hideOwnSubtitles)) {
        f.fileName = task.FileName;
        return f;
    }
    TaskScriptSettings here = settings;
    // The temp folder is the one ScriptFiles saves into, so the paths the script names point where
    // it lives.
    here.tempFolder = files.tempFolder();
    here.hideOwnSubtitles = hideOwnSubtitles;
    QStringList lines;
    if (!BuildPreviewScript(task, boxes, here, lines, f.marks, f.error))
        return f;
    // An empty name from save leaves script false and the error as save set it.
    f.fileName = files.save(lines, &f.error);
    if (f.fileName.isEmpty())
        return f;
    f.script = true;
    // The player is told the input format explicitly, so it opens the saved file as a script.
    f.inputOptions = QStringLiteral("-f ") + QLatin1String(avs::kScriptFormat);
    return f;
}

}  // namespace converter::editing
