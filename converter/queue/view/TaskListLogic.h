#pragma once
// What the task list shows and how its commands change the task tree, without a window:
// cell texts and hints, check boxes, renaming the output, reordering, Remove, Clear and the
// reset of a trimmed item.

#include "converter/queue/model/TaskTree.h"

#include <QRect>
#include <QString>
#include <vector>

namespace converter {

namespace TaskColumn {
constexpr int Input = 0;
constexpr int Duration = 1;
constexpr int Output = 2;
constexpr int Progress = 3;
constexpr int Elapsed = 4;
constexpr int Size = 5;
constexpr int Subtitle = 6;
constexpr int Count = 7;
}  // namespace TaskColumn

// The node's task is in the current run or its box is checked; only such nodes show task
// values in the columns 2 to 6.
bool TakesPart(const TMyRec& rec);
// The row over separately converted clips: it writes no file, so it shows no name, state,
// time, size or progress bar of its own.
bool WritesNoFile(const TMyRec& rec);
// The progress cell paints its bar (a task taking part, between 0 and 100 per cent).
bool PaintsProgressBar(const TMyRec& rec);

// The text of a cell (vsttreeGetText).
QString CellText(const TaskNode* node, int column);
// The hint of a cell (vsttreeGetHint); lines are broken with "\n".
QString CellHint(const TaskNode* node, int column);

// False when some node that counts (not an input of a merged item, kind neither DVD disc nor
// unchecked-made DVD title) is unchecked.
bool isCheckedAllRootNode(const TaskTree& tree);
// The check-all box: every node that counts takes the box's state.
void SetAllChecked(TaskTree& tree, bool checked);
// Whether a node's box may change now (vsttreeChecking).
bool CanChangeCheck(const TMyRec& rec, bool converting);
// Some node is checked (Start is enabled).
bool AnyNodeChecked(const TaskTree& tree);

// The output folder joined with a file name.
QString OutputPath(const QString& outputFolder, const QString& fileName);
// Some task writes to output folder + name (isFileInList).
bool isFileInList(const TaskTree& tree, const QString& outputFolder, const QString& name);

struct RenameResult {
    enum class Outcome { Renamed, Unchanged, InvalidChars, NameTaken };
    Outcome outcome = Outcome::Unchanged;
    QString message;   // what to show (caption [Dialog] "CaptionError") when refused
};
// vsttreeNewText on the output column: text is the new name without folder and extension.
RenameResult RenameOutput(TaskTree& tree, TaskNode* node, const QString& text, const QString& outputFolder);

// Where a dragged node lands relative to the target.
enum class DropPosition { Above, On, Below };
// Moves each top-level node (in the given order) relative to a top-level target.
void ReorderTopLevel(TaskTree& tree, const std::vector<TaskNode*>& nodes, TaskNode* target,
                     DropPosition position);

// A trimmed item loses its clips: a trimmed DVD title goes, anything else becomes a plain
// checked task again with a free output name. False when the node went: it is freed then.
bool ResetTrimNode(TaskTree& tree, TaskNode* node, const QString& outputFolder);

// Remove (menuMainRemoveClick) for the selected nodes in selection order. A node that an
// earlier step already removed (a child of a removed parent, ...) is passed over, never read.
void RemoveNodes(TaskTree& tree, const std::vector<TaskNode*>& selected, const QString& outputFolder);

// The painted progress cell: geometry relative to the cell's top-left corner plus one, as
// the list always drew it, for a column width w and a percentage.
struct ProgressCellGeometry {
    QRect frame;        // pixels covered by the frame's outline
    QRect fill;         // the filled part (empty at 0 %)
    QString text;       // "42.50%"
};
ProgressCellGeometry ProgressGeometry(int cellLeft, int cellTop, int width, double progress);

}  // namespace converter
