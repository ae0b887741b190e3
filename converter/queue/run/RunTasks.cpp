/*
 * Walks the task tree for the conversion run: it chooses the next task, resets task state around a
 * run, counts rows, points outputs at one folder, finds a task by its output file, and copies a
 * task's record for the set-up worker and applies the result back. Walks follow the tree's order,
 * and where one node is returned, the first match wins. CopyForSetUp runs on the main thread
 * before a set-up and ApplySetUp after it, so the worker only touches its copy.
 */
#include "converter/queue/run/RunTasks.h"

#include "common/FileNameBytes.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/setup/TaskProgress.h"

#include <QFileInfo>
#include <cmath>

namespace converter {

namespace {

bool checked(const TMyRec& r)
{
    return r.CheckType == TCheckType::ctCheckBox && r.CheckState == TCheckState::csCheckedNormal;
}

}  // namespace

bool IsTaskNode(const TMyRec& r)
{
    // An input inside a merged item is never a task on its own, whatever its kind; the merged item
    // itself is.
    if (r.Merged && r.ImageIndex != TaskKind::MergedItem)
        return false;
    switch (r.ImageIndex) {
    case TaskKind::DvdTitle:
    case TaskKind::DvdChapter:
    case TaskKind::MergedItem:
    case TaskKind::MediaFile:
    case TaskKind::TrimmedClips:
        return true;
    default:
        return false;
    }
}

TaskNode* ChooseNextTask(TaskTree& tree)
{
    for (TaskNode* node : tree.nodes()) {
        TMyRec& r = node->data();
        // A DVD disc or an input inside a merged item is no task: taking one would end the
        // slot for the rest of the run.
        if (!checked(r) || !IsTaskNode(r) || r.Converted || r.UseStoped || r.RetryTimes > 2)
            continue;
        // The task is marked taken before it is returned, so the next call skips it. RetryTimes
        // counts how often it was taken: from three on it is no longer chosen until ReSetTaskNode
        // sets it back to 0.
        r.Converted = true;
        r.UseStoped = false;
        ++r.RetryTimes;
        r.CurSecond = 0;
        r.TimeBegin = 0;
        r.Progress = kProgressPreparing;
        r.FailReason.clear();
        tree.notifyChanged(node);
        return node;
    }
    return nullptr;
}

void ReSetBakupTaskInex(TaskTree& tree)
{
    tree.forEach([](TaskNode* node) {
        TMyRec& r = node->data();
        // Nodes that are DVD discs or have Merged set keep their indexes and Converted flag.
        if (r.ImageIndex == TaskKind::DvdDisc || r.Merged)
            return;
        r.BakupTaskInex = -1;
        r.Converted = false;
        r.TaskIndex = -1;
    });
}

void ReSetTaskNode(TaskTree& tree)
{
    for (TaskNode* node : tree.nodes()) {
        TMyRec& r = node->data();
        if (r.ImageIndex != TaskKind::DvdDisc && !r.Merged) {
            // A TaskIndex of 0 or more marks a task set up in this run, and such a task is ticked
            // again. A finished one (Progress 100) also gets its elapsed time from CurSecond /
            // 1000.
            if (r.TaskIndex >= 0) {
                if (r.CheckType == TCheckType::ctCheckBox)
                    tree.setCheckState(node, TCheckState::csCheckedNormal);
                if (r.Progress == 100)
                    r.elespTime = FormatElapsedTime(r.CurSecond / 1000, 1, 1);
            }
            r.TaskIndex = -1;
        }
        // For every node, these three negative progress values go back to the ready value, and the
        // stop and retry marks are cleared.
        if (r.Progress == -2 || r.Progress == -3 || r.Progress == -4)
            r.Progress = kProgressReady;
        r.UseStoped = false;
        r.RetryTimes = 0;
        tree.notifyChanged(node);
    }
}

int GetLineCount(const TaskTree& tree)
{
    int n = 0;
    tree.forEach([&n](TaskNode* node) {
        const TMyRec& r = node->data();
        // Counts every DVD title, DVD chapter and media file, ticked or not, that is not Merged;
        // merged items and trimmed clips are not counted.
        if (!r.Merged && (r.ImageIndex == TaskKind::DvdTitle || r.ImageIndex == TaskKind::DvdChapter
                          || r.ImageIndex == TaskKind::MediaFile))
            ++n;
    });
    return n;
}

int GetDVDTaskCount(const TaskTree& tree)
{
    int n = 0;
    tree.forEach([&n](TaskNode* node) {
        const TMyRec& r = node->data();
        if (checked(r) && !r.Merged
            && (r.ImageIndex == TaskKind::DvdTitle || r.ImageIndex == TaskKind::DvdChapter))
            ++n;
    });
    return n;
}

bool OutputFilesExist(TaskTree& tree, const QString& outputFolder)
{
    QString folder = outputFolder;
    // A trailing "/" is added once: with folder "D:/out" and output "C:/v/a.mp4", the task now
    // writes "D:/out/a.mp4".
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const InputPaths inputs = QueueInputPaths(tree);
    for (TaskNode* node : tree.nodes()) {
        TMyRec& r = node->data();
        if (!checked(r))
            continue;
        r.OutputFileName = folder + QFileInfo(r.OutputFileName).fileName();
        if (r.OutFileSet)
            r.OutFileSet->OutputFileName = r.OutputFileName;
        // Returns at the first clash, so ticked tasks after it keep their old output path. An
        // existing file that is also one of the queue's inputs is not a clash.
        if (QFileInfo::exists(r.OutputFileName) && !inputs.contains(r.OutputFileName))
            return true;
    }
    return false;
}

InputPaths QueueInputPaths(const TaskTree& tree)
{
    InputPaths paths;
    tree.forEach([&paths](TaskNode* node) {
        const TMyRec& r = node->data();
        paths.add(r.InputFileName);
        for (const QString& in : r.InputFileNameList)
            paths.add(in);
        // The source, subtitle and image files of a task's settings are inputs too.
        if (const TOutFileSet* s = r.OutFileSet.get()) {
            paths.add(s->FileName);
            paths.add(s->SubtitleFile);
            paths.add(s->edtImageFileText);
        }
    });
    return paths;
}

namespace {

const TMyRec* checkedTaskWriting(const TaskTree& tree, const QString& outputFile)
{
    for (TaskNode* node : tree.nodes()) {
        const TMyRec& r = node->data();
        // Matched without regard to case, and only among ticked tasks.
        if (checked(r) && r.OutputFileName.compare(outputFile, Qt::CaseInsensitive) == 0)
            return &r;
    }
    return nullptr;
}

}  // namespace

double GetTaskProgress(const TaskTree& tree, const QString& outputFile, QString& text)
{
    // This text and progress 0 are what the caller gets when no ticked task writes this file.
    text = QStringLiteral("0:00:00|:00:00");
    const TMyRec* r = checkedTaskWriting(tree, outputFile);
    if (!r)
        return 0;
    text = uiText(QStringLiteral("Main"), QStringLiteral("ListTitle4"))
           + QStringLiteral(" : %1").arg(r->Progress, 0, 'f', 2) + QStringLiteral("% , ")
           + uiText(QStringLiteral("Main"), QStringLiteral("ListTitle5")) + QStringLiteral(" : ") + r->elespTime
           + QStringLiteral(" , ") + uiText(QStringLiteral("Main"), QStringLiteral("ListTitle6"))
           + QStringLiteral(" : ") + r->OutputSize;
    return r->Progress;
}

int GetTaskId(const TaskTree& tree, const QString& outputFile)
{
    const TMyRec* r = checkedTaskWriting(tree, outputFile);
    return r ? r->TaskID : -1;
}

QString StoppedItemName(const TMyRec& r)
{
    // Media files are named by the file-name part of their input path; every other kind uses its
    // caption.
    if (r.ImageIndex == TaskKind::MediaFile)
        return QFileInfo(common::readableFileName(r.InputFileName)).fileName();
    return r.Caption;
}

// Every field, so that a field added to the record is copied too (the size check fails first).
std::unique_ptr<TMyRec> CopyForSetUp(const TMyRec& r)
{
    // The build breaks when the record's size changes, so a new field cannot be left out of this
    // copy unnoticed.
    static_assert(sizeof(TMyRec) == 384, "a field was added to TMyRec: copy it here");
    auto c = std::make_unique<TMyRec>();
    c->Caption = r.Caption;
    c->FileExt = r.FileExt;
    c->elespTime = r.elespTime;
    c->OutputSize = r.OutputSize;
    c->Converted = r.Converted;
    c->TaskID = r.TaskID;
    c->CurSecond = r.CurSecond;
    c->TimeBegin = r.TimeBegin;
    c->Length = r.Length;
    c->InputLength = r.InputLength;
    c->Progress = r.Progress;
    c->Merged = r.Merged;
    c->MergedUseInCore = r.MergedUseInCore;
    c->MergeHasDVDs = r.MergeHasDVDs;
    c->Trimed = r.Trimed;
    c->UseStoped = r.UseStoped;
    c->RetryTimes = r.RetryTimes;
    c->ImageIndex = r.ImageIndex;
    c->Id = r.Id;
    c->CheckType = r.CheckType;
    c->CheckState = r.CheckState;
    c->TaskIndex = r.TaskIndex;
    c->TitleIndex = r.TitleIndex;
    c->BakupTaskInex = r.BakupTaskInex;
    c->FileType = r.FileType;
    c->InputFileName = r.InputFileName;
    c->OutputFileName = r.OutputFileName;
    c->InputFileNameList = r.InputFileNameList;
    // The output settings are cloned so the worker writes into its own object; PartSets copies the
    // shared pointers to const parts.
    c->OutFileSet = r.OutFileSet ? r.OutFileSet->clone() : nullptr;
    c->LItem = r.LItem;
    c->AudioIndex = r.AudioIndex;
    c->AudioList = r.AudioList;
    c->FailReason = r.FailReason;
    c->PartSets = r.PartSets;
    return c;
}

std::unique_ptr<TMyRec> CopyForSetUp(const TaskNode& node)
{
    auto c = CopyForSetUp(node.data());
    const TMyRec& r = node.data();
    // For merged items and trimmed clips, the parts are rebuilt from the children's settings, each
    // one cloned; a child without settings adds no part.
    if (r.ImageIndex == TaskKind::MergedItem || r.ImageIndex == TaskKind::TrimmedClips) {
        c->PartSets.clear();
        for (int i = 0; i < node.childCount(); ++i)
            if (const TOutFileSet* s = node.child(i)->data().OutFileSet.get())
                c->PartSets.push_back(std::shared_ptr<const TOutFileSet>(s->clone()));
    }
    return c;
}

void ApplySetUp(TMyRec& task, TMyRec& built)
{
    // Only the indexes, the file type and the output settings come back, and every other field of
    // the copy is dropped. When the task has no settings of its own, the built ones are dropped
    // too.
    task.TaskIndex = built.TaskIndex;
    task.BakupTaskInex = built.BakupTaskInex;
    task.FileType = built.FileType;
    // Copied into the task's own object: whoever points at it keeps a valid pointer.
    if (built.OutFileSet && task.OutFileSet)
        task.OutFileSet->copyAll(*built.OutFileSet);
}

}  // namespace converter
