/*
 * Lowers a task's profile values to what the probed input has. OptimizeProfile works on a copy of
 * the typed record and turns the changes back into text with RebuildProfileLine. AutoOptimizeList
 * walks the checked tasks in tree order and asks through the context unless the automatic setting
 * is on. It then writes the new line into the task and tells the tree. The script tasks it counts
 * on the way set the memory share returned with the result.
 */
#include "converter/queue/profiles/ProfileOptimizer.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/run/RunTasks.h"

#include <QFileInfo>
#include <cmath>

namespace converter {
namespace {

// Disc formats and fixed formats keep their values whatever the input.
bool fixedFormat(const QString& fileFormats) {
    // Compared case-insensitively, so "DVD" and "dvd" both match.
    static const QStringList fixed = {"vcd", "pvcd", "nvcd", "svcd", "dvd", "pdvd", "ndvd", "fix"};
    return fixed.contains(fileFormats, Qt::CaseInsensitive);
}

bool checkedTask(const TMyRec& r) {
    return r.CheckType == TCheckType::ctCheckBox && r.CheckState == TCheckState::csCheckedNormal;
}

}  // namespace

ProfileOptimization OptimizeProfile(const TOutFileSet& task, bool inputExists) {
    ProfileOptimization result;
    result.line = task.ProfileStr.text();
    TOutputProfileOptions o = task.ProfileStr.options();
    // Without a video encoder, or for a listed format, the line comes back unchanged with needed
    // false.
    if (o.V_Encoder.isEmpty() || fixedFormat(o.FileFormats)) return result;

    // A value the probe did not find is 0: it says nothing about the input and lowers nothing.
    const bool vb = task.IFP_VideoBitRate > 0 && task.IFP_VideoBitRate < int64_t(o.V_BitRate) * 1000;
    bool fr = false;
    if (inputExists && !o.V_FrameRate.isEmpty() && task.IFP_VideoFrameRate > 0) {
        bool ok = false;
        const double profileRate = o.V_FrameRate.toDouble(&ok);
        // Rates are compared in thousandths. An input of 23.976 against a profile's "25" gives
        // 23976 < 25000 and is lowered; 29.97 against "29.970" is equal and is not.
        fr = ok && std::llround(task.IFP_VideoFrameRate * 1000) < std::llround(profileRate * 1000);
    }
    const bool ab = task.IFP_AudioBitRate > 0 && o.A_BitRate * 1000 > task.IFP_AudioBitRate;
    const bool sz = !o.V_Resolution.isEmpty() && task.IFP_VideoWidth > 0 && task.IFP_VideoHeight > 0 &&
                    (task.IFP_VideoWidth < o.V_Width || task.IFP_VideoHeight < o.V_Height);
    if (!vb && !fr && !ab && !sz) return result;

    result.needed = true;
    // An input of 800000 bit/s gives 800 / 8 = 100, plus 1, times 8 = 808 kbit/s. An input of
    // 750000 gives 93 + 1 = 94, times 8 = 752.
    if (vb) {
        // The input's kbit/s, rounded up past the next multiple of 8.
        o.V_BitRate = int((std::lround(task.IFP_VideoBitRate / 1000.0) / 8 + 1) * 8);
    }
    // Written with three decimals, such as "23.976", the same precision the frame-rate check
    // compares in.
    if (fr) o.V_FrameRate = QString::asprintf("%.3f", task.IFP_VideoFrameRate);
    if (ab) {
        // Rounded down to a multiple of 32 kbit/s, so 100000 bit/s gives 96. Inputs under 32
        // kbit/s take the fixed values of the next line instead.
        const long kbits = std::lround(task.IFP_AudioBitRate / 1000.0);
        const long r = kbits / 32 * 32;
        o.A_BitRate = r > 0 ? double(r) : (kbits / 4 * 4 > 0 ? 64.0 : 4.0);
    }
    if (sz) {
        // The profile's frame is recorded before the resolution is cleared, so the output keeps
        // the input's size.
        result.loweredFrameWidth = o.V_Width;
        result.loweredFrameHeight = o.V_Height;
        o.V_Resolution.clear();
        o.V_Width = o.V_Height = 0;
    }
    result.line = RebuildProfileLine(result.line, o);
    return result;
}

int AvsMemoryMax(int availableMiB, int scriptTasks) {
    const int k = std::max(1, scriptTasks);
    const int a = std::max(0, availableMiB) / 2 / k;
    // With 256 MiB and one script, 128 / 4 = 32, so the result is min(64, 128) = 64. Three scripts
    // give 42, rounded down to 40. Under 16 MiB per script the result is 16.
    if (a / 4 < 4) return 16;
    return std::min(64, a / 4 * 4);
}

QString AutoOptQuestion(const QString& caption) {
    // The caption is wrapped in spaced quotes, and a line break is passed as the second argument.
    return uiTexts().format(QStringLiteral("Dialog"), QStringLiteral("AutoOpt"),
                            {QStringLiteral(" \" ") + caption + QStringLiteral(" \" "), QStringLiteral("\r\n")});
}

OptimizeListResult AutoOptimizeList(TaskTree& tree, const OptimizerContext& context) {
    OptimizeListResult result;
    result.autoOpt = context.autoOpt;
    int scripts = 0;
    for (TaskNode* node : tree.nodes()) {
        TMyRec& r = node->data();
        // Unchecked rows, non-task rows and rows without an output set are passed over.
        if (!checkedTask(r) || !IsTaskNode(r) || !r.OutFileSet) continue;
        if (context.willRun && !context.willRun(r)) continue;
        // Scripts are counted before the change check, so a task that needs no lowering still
        // takes its share of memory.
        if (context.throughScript && context.throughScript(r)) ++scripts;
        TOutFileSet& set = *r.OutFileSet;
        // A fileExists callback in the context replaces the file-system check.
        const bool exists = context.fileExists ? context.fileExists(set.FileName) : QFileInfo::exists(set.FileName);
        const ProfileOptimization change = OptimizeProfile(set, exists);
        if (!change.needed) continue;
        if (!result.autoOpt) {
            // Without an ask callback the answer is No, so nothing changes unless autoOpt was
            // already set.
            const OptimizeAnswer answer = context.ask ? context.ask(set.IFP_Caption) : OptimizeAnswer::No;
            if (answer == OptimizeAnswer::No) continue;
            // After Yes to All, result.autoOpt stays true and no later task is asked.
            if (answer == OptimizeAnswer::YesToAll) {
                result.autoOpt = true;
                if (context.storeAutoOpt) context.storeAutoOpt();
            }
        }
        // Assigning the text parses it again into the task's typed record.
        set.ProfileStr = change.line;
        // The subtitle stays measured on the frame it was previewed on.
        if (change.loweredFrameWidth > 0 && change.loweredFrameHeight > 0 && set.SubtitleFrameHeight <= 0) {
            set.SubtitleFrameWidth = change.loweredFrameWidth;
            set.SubtitleFrameHeight = change.loweredFrameHeight;
        }
        ++result.changed;
        tree.notifyChanged(node);
    }
    // Computed after the loop, from the count of script tasks that will run.
    result.avsMemoryMax = AvsMemoryMax(context.availableMemoryMiB, scripts);
    return result;
}

}  // namespace converter
