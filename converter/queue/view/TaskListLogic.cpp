/*
 * Window-free logic behind the task list: cell texts and tooltips built from each node's TMyRec,
 * check rules over the whole tree, renaming the output with collision checks, reordering top-level
 * rows, and Remove with its handling of merged and trimmed parents. Every change goes through
 * TaskTree methods (setCheckState, move, remove, notifyChanged), so the tree's observer sees it.
 * RemoveNodes calls ResetTrimNode, and both ResetTrimNode and RenameOutput test free names through
 * OutputPath and isFileInList. ProgressGeometry gives the delegate its rectangles and text.
 */
#include "converter/queue/view/TaskListLogic.h"

#include "common/FileNameBytes.h"
#include "common/FileNameFit.h"
#include "common/TextChecks.h"
#include "common/TimeText.h"
#include "converter/queue/UiTextTable.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace converter {

namespace {

QString fileNamePart(const QString& path)
{
    return QFileInfo(path).fileName();
}

bool isChecked(const TMyRec& r)
{
    return r.CheckState == TCheckState::csCheckedNormal;
}

bool hasBox(const TMyRec& r)
{
    return r.CheckType == TCheckType::ctCheckBox;
}

// An input of a merged item or a clip of a trimmed item that has no box of its own.
bool innerWithoutBox(const TMyRec& r)
{
    return (r.Merged || r.Trimed) && !hasBox(r);
}

// Checks count for every node but inputs of merged items, DVD discs and unchecked-made titles.
bool countsForCheckAll(const TMyRec& r)
{
    // These nodes are neither counted by isCheckedAllRootNode nor set by SetAllChecked.
    return !r.Merged && r.ImageIndex != TaskKind::DvdDisc && r.ImageIndex != TaskKind::DvdChapter;
}

QString text(const char* section, const char* key)
{
    return uiText(QString::fromLatin1(section), QString::fromLatin1(key));
}

// Delphi's Round: halves go to the even neighbour.
int roundHalfEven(double v)
{
    // std::nearbyint uses the current rounding mode, which by default rounds halves to even: 42.5
    // becomes 42 and 43.5 becomes 44.
    return int(std::nearbyint(v));
}

}  // namespace

bool TakesPart(const TMyRec& rec)
{
    // A task in the current run takes part even after its box has been unchecked.
    return rec.TaskIndex >= 0 || isChecked(rec);
}

bool WritesNoFile(const TMyRec& rec)
{
    return rec.ImageIndex == TaskKind::TrimmedClips && !hasBox(rec);
}

bool PaintsProgressBar(const TMyRec& rec)
{
    // Progress values outside 0 to 100 (the initializing, ready and failed states) show text
    // instead of a bar.
    return TakesPart(rec) && !WritesNoFile(rec) && rec.Progress >= 0 && rec.Progress <= 100;
}

QString CellText(const TaskNode* node, int column)
{
    if (!node)
        return {};
    const TMyRec& r = node->data();
    const bool part = TakesPart(r);
    const QString dash = QStringLiteral("-");
    // Rows that write no file still show their input, duration and subtitle.
    if (WritesNoFile(r) && (column == TaskColumn::Output || column == TaskColumn::Progress ||
                          column == TaskColumn::Elapsed || column == TaskColumn::Size))
        return {};
    switch (column) {
    case TaskColumn::Input: {
        QString name = r.Caption;
        const bool cut = r.OutFileSet && r.OutFileSet->chkCutClipChecked;
        // A plain media file that is not cut shows only its file name; every other node shows its
        // caption. The number is the row under the node's own parent, so children are numbered
        // from 1 under each parent.
        if (r.ImageIndex == TaskKind::MediaFile && !cut)
            name = fileNamePart(r.InputFileName);
        return QString::number(node->row() + 1) + QLatin1Char('.') + name;
    }
    case TaskColumn::Duration:
        // Whole seconds, rounded: 1.8 s shows 00:02.
        if (hasBox(r) || innerWithoutBox(r))
            return common::GetTimeStr(0, int64_t(std::llround(r.InputLength / 1e6)) * 1000000);
        return {};
    case TaskColumn::Output:
        return part ? fileNamePart(r.OutputFileName) : dash;
    case TaskColumn::Progress: {
        if (innerWithoutBox(r) || !part)
            return dash;
        // Rounding first lets a value such as -1.0 match the sentinels exactly. A percentage like
        // 42.5 becomes 43, matches none of them and returns an empty string.
        const long p = std::lround(r.Progress);
        if (p == -2)
            return text("Main", "initializing");
        if (p == -1)
            return text("Main", "Ready");
        if (p == long(kProgressFailed))
            return text("RunResult", "Failed");
        return {};   // the bar is painted
    }
    case TaskColumn::Elapsed:
        return part ? r.elespTime : dash;
    case TaskColumn::Size:
        return part ? r.OutputSize : dash;
    case TaskColumn::Subtitle: {
        const TOutFileSet* s = r.OutFileSet.get();
        const bool mergedFile = r.ImageIndex == TaskKind::MediaFile && r.Merged;
        // An input file of a merged item shows its subtitle even when it does not take part
        // itself.
        if (s && s->SubtitleEnabled && (part || mergedFile))
            return fileNamePart(s->SubtitleFile);
        return {};
    }
    default:
        return {};
    }
}

QString CellHint(const TaskNode* node, int column)
{
    if (!node)
        return {};
    const TMyRec& r = node->data();
    const TOutFileSet* s = r.OutFileSet.get();
    // A task that failed says why on its whole row but the output name.
    const bool failed = !r.FailReason.isEmpty() && column != TaskColumn::Output;
    switch (column) {
    case TaskColumn::Input: {
        // A plain, untrimmed media file with settings shows the file name from its settings; every
        // other node shows its caption.
        const QString name = r.ImageIndex == TaskKind::MediaFile && !r.Trimed && s ? s->FileName : r.Caption;
        return failed ? name + QLatin1Char('\n') + r.FailReason : name;
    }
    case TaskColumn::Output:
        // The output hint appears only for checked nodes that have settings.
        if (!isChecked(r) || !s)
            return {};
        return s->OutputFileName + QStringLiteral("\n( ") + text("Hint", "List1") + QStringLiteral(" )");
    case TaskColumn::Subtitle:
        if (failed)
            return r.FailReason;
        return s ? s->SubtitleFile : QString();
    default:
        if (failed)
            return r.FailReason;
        // Other columns of a task that has not failed show two fixed lines from the text table.
        return text("Hint", "List2") + QLatin1Char('\n') + text("Hint", "List3");
    }
}

bool isCheckedAllRootNode(const TaskTree& tree)
{
    for (TaskNode* n : tree.nodes()) {
        const TMyRec& r = n->data();
        // Only csUncheckedNormal counts as unchecked here. An empty tree returns true.
        if (countsForCheckAll(r) && r.CheckState == TCheckState::csUncheckedNormal)
            return false;
    }
    return true;
}

void SetAllChecked(TaskTree& tree, bool checked)
{
    const TCheckState state = checked ? TCheckState::csCheckedNormal : TCheckState::csUncheckedNormal;
    for (TaskNode* n : tree.nodes())
        if (countsForCheckAll(n->data()))
            tree.setCheckState(n, state);
}

bool CanChangeCheck(const TMyRec& rec, bool converting)
{
    // Only a node whose task is already converted is locked, and only while a run is going.
    return !(converting && rec.Converted);
}

bool AnyNodeChecked(const TaskTree& tree)
{
    for (TaskNode* n : tree.nodes())
        if (isChecked(n->data()))
            return true;
    return false;
}

QString OutputPath(const QString& outputFolder, const QString& fileName)
{
    QString folder = outputFolder;
    // The separator is added only when missing, so "/out" with "a.mp4" gives "/out/a.mp4", and an
    // empty folder gives the bare name.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + fileName;
}

bool isFileInList(const TaskTree& tree, const QString& outputFolder, const QString& name)
{
    return tree.isOutputFileInList(OutputPath(outputFolder, name));
}

RenameResult RenameOutput(TaskTree& tree, TaskNode* node, const QString& text, const QString& outputFolder)
{
    RenameResult result;
    // A null node or empty text returns Unchanged with no message, so the model shows nothing to
    // the user.
    if (!node || text.isEmpty())
        return result;
    // Slashes are refused separately, so the new name cannot point into a subfolder.
    if (!common::NoErrorChar(text) || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'))) {
        result.outcome = RenameResult::Outcome::InvalidChars;
        result.message = converter::text("Dialog", "ErrorInput");
        return result;
    }
    TMyRec& r = node->data();
    const QString name = common::FitFileName(text, r.FileExt);
    const QString path = OutputPath(outputFolder, name);
    // The name must be free both among the tasks' outputs and on disk; otherwise nothing is
    // changed.
    if (!isFileInList(tree, outputFolder, name) && !QFileInfo::exists(path)) {
        r.OutputFileName = path;
        if (r.OutFileSet)
            r.OutFileSet->OutputFileName = path;
        // Without this notification the view would keep showing the old name.
        tree.notifyChanged(node);
        result.outcome = RenameResult::Outcome::Renamed;
        return result;
    }
    result.outcome = RenameResult::Outcome::NameTaken;
    // The text begins with its own separator.
    result.message = name + converter::text("Dialog", "FilInList");
    return result;
}

void ReorderTopLevel(TaskTree& tree, const std::vector<TaskNode*>& nodes, TaskNode* target,
                     DropPosition position)
{
    // Only top-level nodes are moved. Children, or a child target, are ignored.
    if (!target || target->parent())
        return;
    for (TaskNode* node : nodes) {
        if (!node || node == target || node->parent())
            continue;
        const int nodeRow = node->row();
        const int targetRow = target->row();
        if (nodeRow < 0 || targetRow < 0)
            continue;
        bool before = position == DropPosition::Above;
        if (position == DropPosition::On)
            before = targetRow < nodeRow;
        // The target's row once the node is out of the list.
        const int rowWithout = targetRow > nodeRow ? targetRow - 1 : targetRow;
        // Example: a node at row 1, target at row 4, Below: rowWithout = 3, the node goes to row 4
        // and the target moves to 3, so the node sits just after it. With On, before = (4 < 1) is
        // false, giving the same result. Rows are recomputed for each node, so with Below each
        // later node lands directly after the target, ahead of the earlier ones.
        tree.move(node, nullptr, before ? rowWithout : rowWithout + 1);
    }
}

bool ResetTrimNode(TaskTree& tree, TaskNode* node, const QString& outputFolder)
{
    if (!node)
        return false;
    TMyRec& r = node->data();
    // IFP_FileIndex holds the kind the node had before it was trimmed; without settings a plain
    // media file is assumed.
    const int earlierKind = r.OutFileSet ? r.OutFileSet->IFP_FileIndex : TaskKind::MediaFile;
    // Kinds numbered up to DvdChapter remove the whole node. The false result tells the caller
    // that the node is freed and must not be touched again.
    if (earlierKind <= TaskKind::DvdChapter) {
        tree.remove(node);
        return false;
    }
    // Removing from the last child keeps the remaining children's indexes valid.
    while (node->childCount() > 0)
        tree.remove(node->child(node->childCount() - 1));
    r.CheckType = TCheckType::ctCheckBox;
    r.CheckState = TCheckState::csCheckedNormal;
    // The full length is restored from Length.
    r.InputLength = r.Length;
    r.ImageIndex = earlierKind;
    r.InputFileNameList.clear();
    if (r.OutFileSet)
        r.OutFileSet->FileName = r.InputFileName;

    QString name = OutputPath(outputFolder, common::FitFileName(QFileInfo(common::readableFileName(r.InputFileName)).completeBaseName(), r.FileExt));
    // The suffix is appended to the current candidate's base name. Example: "clip.mp4" taken tries
    // "clip_1.mp4", then "clip_1_2.mp4", until a name is free both on disk and in the list.
    for (int k = 1; QFileInfo::exists(name) || isFileInList(tree, outputFolder, QFileInfo(name).fileName()); ++k)
        name = OutputPath(outputFolder, common::FitFileName(QFileInfo(name).completeBaseName(),
                                                            QLatin1Char('_') + QString::number(k) + r.FileExt));
    r.OutputFileName = name;
    // The settings carry the name the task is written to; they follow the record.
    if (r.OutFileSet)
        r.OutFileSet->OutputFileName = name;
    tree.notifyChanged(node);
    return true;
}

void RemoveNodes(TaskTree& tree, const std::vector<TaskNode*>& selected, const QString& outputFolder)
{
    std::unordered_set<TaskNode*> live;
    // The set of live nodes is rebuilt after each step, because a removal or reset can free nodes
    // that appear later in the selection.
    auto refresh = [&] {
        const auto all = tree.nodes();
        live = std::unordered_set<TaskNode*>(all.begin(), all.end());
    };
    refresh();
    for (TaskNode* node : selected) {
        // Earlier steps may have freed this node with its parent: only live nodes are read.
        if (!live.count(node))
            continue;
        TMyRec& r = node->data();
        TaskNode* parent = node->parent();
        const int parentKind = parent ? parent->data().ImageIndex : -1;
        const bool mergedFile = parentKind == TaskKind::MergedItem;
        const bool clip = parentKind == TaskKind::TrimmedClips;

        if (mergedFile || clip) {
            TMyRec& p = parent->data();
            const bool parentHasBox = p.CheckType == TCheckType::ctCheckBox;
            // A parent with exactly two children would be left with one: a merged parent is then
            // removed whole, and a boxed trimmed parent is reset. An unboxed trimmed parent, or a
            // larger one, just loses this input.
            if (parent->childCount() != 2 || (clip && !parentHasBox)) {
                qsizetype entry = -1;
                for (qsizetype i = 0; i < p.InputFileNameList.size(); ++i) {
                    const QString& e = p.InputFileNameList[i];
                    // An entry matches on the exact input name or when the caption contains it.
                    if (e == r.InputFileName || r.Caption.contains(e)) {
                        entry = i;
                        break;
                    }
                }
                if (entry < 0)
                    continue;   // not one of the parent's inputs: left alone
                if (mergedFile)
                    p.Length -= r.Length;
                p.InputLength -= r.InputLength;
                p.InputFileNameList.removeAt(entry);
                tree.notifyChanged(parent);
                // ResetTrimNode itself removes the remaining children, this node included, or
                // removes the parent altogether.
                if (parent->childCount() == 1)
                    ResetTrimNode(tree, parent, outputFolder);
                else
                    tree.remove(node);
            } else if (clip) {
                ResetTrimNode(tree, parent, outputFolder);
            } else {
                tree.remove(parent);
            }
        } else if (r.ImageIndex == TaskKind::DvdTitle && parent) {
            // Removing the last title of a disc removes the disc with it.
            tree.remove(parent->childCount() == 1 ? parent : node);
        } else {
            tree.remove(node);
        }
        refresh();
    }
}

ProgressCellGeometry ProgressGeometry(int cellLeft, int cellTop, int width, double progress)
{
    ProgressCellGeometry g;
    const int x0 = cellLeft + 1;
    // The frame from (x0, 2) to (x0 + w - 2, 16), right and bottom edges exclusive.
    g.frame = QRect(QPoint(x0, cellTop + 2), QPoint(x0 + width - 3, cellTop + 15));
    // Example: width 106 at 42.5 % gives 100 / 100 * 42.5 = 42.5, which rounds to 42 pixels. The
    // fill starts 2 pixels inside the frame and is 10 rows high. A negative width is clamped to 0.
    const int fillWidth = roundHalfEven((width - 6) / 100.0 * progress);
    g.fill = QRect(x0 + 2, cellTop + 4, std::max(fillWidth, 0), 10);
    // Two decimals always: 42.5 shows "42.50%".
    g.text = QString::asprintf("%.2f", progress) + QLatin1Char('%');
    return g;
}

}  // namespace converter
