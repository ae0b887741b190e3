/*
 * Turns encoder events into changes on task rows. Each event finds its task through GetTaskNode by
 * the encoder's Tag, updates its record through ApplyProgress or, on finish, the terminate
 * handler, and tells the tree to repaint that node. Elapsed time is kept in milliseconds on the
 * record itself, grows by each event's tick step, and becomes text together with an estimate of
 * the time left.
 */
#include "converter/queue/setup/TaskProgress.h"

#include "common/TimeText.h"

#include <chrono>
#include <cmath>

namespace converter {

TaskNode* GetTaskNode(const TaskTree& tree, int id, bool byBackup)
{
    // This is a linear search in nodes() order; it returns null when no node matches.
    for (TaskNode* node : tree.nodes()) {
        const TMyRec& r = node->data();
        if ((byBackup ? r.BakupTaskInex : r.TaskID) == id)
            return node;
    }
    return nullptr;
}

QString FormatElapsedTime(int64_t s, int64_t current, int64_t total)
{
    // Seconds become microseconds for GetTimeStr.
    const QString elapsed = common::GetTimeStr(0, s * 1000000);
    // Once past the total, the remaining part shows as zero.
    if (current > total)
        return elapsed + QStringLiteral(" / 00:00");
    if (current <= 0)
        return QStringLiteral("00:00 / 00:00");
    // In floating point: seconds x microseconds x duration overflows 64 bits on long files.
    const double remaining = std::nearbyint(double(s) * 1000000.0 * double(total - current) / double(current));
    // Remaining = elapsed x (total - current) / current: taking 30 s to reach 25 of 100 leaves 90
    // s.
    return elapsed + QStringLiteral(" / ") + common::GetTimeStr(0, static_cast<int64_t>(remaining));
}

int64_t SteadyTicks()
{
    using namespace std::chrono;
    // The clock is monotonic, so changing the wall clock does not disturb elapsed time.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool ApplyProgress(TMyRec& rec, const media::TProgressInfo& info, int64_t now)
{
    if (info.TotalDuration <= 0)
        return false;
    const double percent = double(info.CurrentDuration) * 100.0 / double(info.TotalDuration);
    rec.Progress = percent >= 100 ? 100 : percent;
    // A TimeBegin of 0 marks a task with no record yet; its first record only starts the clock.
    if (rec.TimeBegin == 0) {
        rec.TimeBegin = now;
        rec.CurSecond = 0;
    } else {
        const int64_t step = now - rec.TimeBegin;
        // Records at 1000, 2500 and 9000 ms add 1500, then 1000, since a gap of 3000 ms or more
        // counts as 1000.
        rec.CurSecond += step < 3000 ? step : 1000;
        rec.TimeBegin = now;
    }
    rec.elespTime = FormatElapsedTime(rec.CurSecond / 1000, info.CurrentDuration, info.TotalDuration);
    // Bytes to mebibytes: 5242880 bytes shows as 5.00MB.
    rec.OutputSize = QString::asprintf("%.2fMB", double(info.CurrentSize) / 1024 / 1024);
    return true;
}

bool ApplySourceTurnedOut(TMyRec& rec, int64_t writtenUs, int64_t expectedUs)
{
    constexpr int64_t kFarShortUs = 1000000;
    const bool whole = rec.ImageIndex == TaskKind::MediaFile && !rec.Merged && !rec.Trimed &&
                       std::abs(rec.InputLength - rec.Length) < 1000;
    // Only a shortfall of more than a second counts: with 10 s expected, 8.5 s written applies and
    // 9.5 s does not.
    if (!whole || writtenUs <= 0 || writtenUs + kFarShortUs >= expectedUs)
        return false;
    // Both lengths take the written value, so they still match afterwards.
    rec.Length = rec.InputLength = double(writtenUs);
    return true;
}

void FFVCLProgress(TaskTree& tree, const media::TFFEncoder* sender, const media::TProgressInfo& info,
                   const TickClock& clock)
{
    try {
        if (!sender || info.TotalDuration <= 0)
            return;
        // The encoder's Tag holds the TaskID that is searched for.
        TaskNode* node = GetTaskNode(tree, sender->Tag);
        if (!node)
            return;
        if (ApplyProgress(node->data(), info, clock ? clock() : SteadyTicks()))
            tree.notifyChanged(node);
    } catch (...) {
        // A damaged progress record never stops a run.
    }
}

void FFVCLTerminate(TaskTree& tree, const media::TFFEncoder* sender, const media::TTerminateInfo& info,
                    const TerminateActions& actions)
{
    if (!sender)
        return;
    // A negative task index marks the slot as done; a failure in the timer callback is swallowed.
    if (info.TaskIndex < 0) {
        try {
            if (actions.enableRecycleTimer)
                actions.enableRecycleTimer(sender->TimerID);
        } catch (...) {
        }
    } else if (info.Finished) {
        if (TaskNode* node = GetTaskNode(tree, sender->Tag)) {
            TMyRec& r = node->data();
            r.Progress = 100;
            // Passing 1 of 1 makes the remaining part 00:00.
            r.elespTime = FormatElapsedTime(r.CurSecond / 1000, 1, 1);
            ApplySourceTurnedOut(r, info.WrittenDuration, info.ExpectedDuration);
            tree.notifyChanged(node);
        }
    }
}

}  // namespace converter
