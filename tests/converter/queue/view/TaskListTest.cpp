// The task list offscreen: cell texts by kind and progress, the painted progress cell, hints,
// check boxes and check-all, renaming through the model, reordering and the popup entries.
#include "TreeBuilder.h"

#include "converter/queue/view/ColumnFit.h"
#include "converter/queue/view/FocusReaction.h"
#include "converter/queue/view/ProgressDelegate.h"
#include "converter/queue/view/TaskListLogic.h"
#include "converter/queue/view/TaskListModel.h"
#include "converter/queue/view/TaskListView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace converter;
using namespace viewtest;

namespace {

class TaskList : public ::testing::Test {
protected:
    // Runs once for the suite: a QApplication is made only if none exists and is then kept, since
    // the views and pixmaps below need one.
    static void SetUpTestSuite()
    {
        // argc and argv are static because QApplication keeps references to them for its whole
        // life, and locals would dangle once this function returns.
        static int argc = 1;
        static char arg0[] = "view";
        static char* argv[] = {arg0, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
    // Each test gets a fresh, empty tree through the fixture.
    TaskTree tree_;
};

// Collects the display text of every column of one node, in column order, so a whole row is
// compared at once.
std::vector<QString> row(const TaskNode* n)
{
    std::vector<QString> out;
    for (int c = 0; c < TaskColumn::Count; ++c)
        out.push_back(CellText(n, c));
    return out;
}

TEST_F(TaskList, CellTextsByKindAndProgress)
{
    TaskNode* ready = addFile(tree_, "ready");
    ready->data().OutFileSet->SubtitleEnabled = true;
    ready->data().OutFileSet->SubtitleFile = "/subs/ready.srt";
    ready->data().InputLength = 65.4e6;
    // The prefix 1. is the node's place among the top-level rows; an InputLength of 65.4e6 is 65.4
    // seconds and shows as 01:05.
    EXPECT_EQ(row(ready), (std::vector<QString>{"1.ready.avi", "01:05", "ready.mp4", "Ready", "00:00 / 00:00",
                                                "1.00MB", "ready.srt"}));

    TaskNode* preparing = addFile(tree_, "preparing");
    preparing->data().Progress = kProgressPreparing;
    EXPECT_EQ(CellText(preparing, 0), "2.preparing.avi");
    // A task still preparing shows a text in the progress column instead of a bar.
    EXPECT_EQ(CellText(preparing, TaskColumn::Progress), "initializing...");

    TaskNode* running = addFile(tree_, "running");
    running->data().Progress = 42.5;
    // A running task leaves the progress text empty because its percentage is painted as a bar.
    EXPECT_EQ(CellText(running, TaskColumn::Progress), "");

    // Unchecked and not in the run: no task values.
    TaskNode* off = addFile(tree_, "off");
    off->data().CheckState = TCheckState::csUncheckedNormal;
    off->data().OutFileSet->SubtitleEnabled = true;
    off->data().OutFileSet->SubtitleFile = "/subs/off.srt";
    // As the fourth row it shows "-" for output, state, elapsed and size, and the subtitle column
    // stays empty even though a subtitle is set.
    EXPECT_EQ(row(off), (std::vector<QString>{"4.off.avi", "00:10", "-", "-", "-", "-", ""}));
    // ... unless the run took it.
    off->data().TaskIndex = 0;
    // A TaskIndex of 0 marks the task as taken by the run, which brings back its output name.
    EXPECT_EQ(CellText(off, TaskColumn::Output), "off.mp4");

    // A cut file shows its caption, not its input name.
    TaskNode* cut = addFile(tree_, "cut");
    cut->data().Caption = "cut clip";
    cut->data().OutFileSet->chkCutClipChecked = true;
    EXPECT_EQ(CellText(cut, 0), "5.cut clip");

    // Inputs of a merged item: duration, "-" for progress, the subtitle still named.
    TaskNode* merged = addMerged(tree_, {"x", "y"});
    TaskNode* input = merged->child(1);
    input->data().OutFileSet->SubtitleEnabled = true;
    input->data().OutFileSet->SubtitleFile = "/subs/y.ass";
    // An input is numbered by its place under the merged item, 2 for y, while the merged item is
    // the sixth top-level row and adds its two 00:10 inputs to 00:20.
    EXPECT_EQ(row(input), (std::vector<QString>{"2.y.avi", "00:10", "-", "-", "-", "-", "y.ass"}));
    EXPECT_EQ(CellText(merged, 0), "6.merged");
    EXPECT_EQ(CellText(merged, TaskColumn::Duration), "00:20");

    // A DVD disc has no box: no duration.
    TaskNode* disc = addDisc(tree_, 1);
    EXPECT_EQ(CellText(disc, TaskColumn::Duration), "");

    // Lengths are rounded to whole seconds, not cut.
    ready->data().InputLength = 1.8e6;
    // 1.8e6 is 1.8 seconds, which rounds up to 00:02 where cutting would give 00:01.
    EXPECT_EQ(CellText(ready, TaskColumn::Duration), "00:02");
    // The row over separately converted clips writes no file: no name, state or size.
    TaskNode* clips = addFile(tree_, "clips");
    // Setting this image index and removing the check box turns the plain file into the row over
    // trimmed clips.
    clips->data().ImageIndex = TaskKind::TrimmedClips;
    clips->data().CheckType = TCheckType::ctNone;
    for (const int c : {TaskColumn::Output, TaskColumn::Progress, TaskColumn::Elapsed, TaskColumn::Size})
        EXPECT_EQ(CellText(clips, c), "") << c;
    // Nor a bar, even when the item was converted whole before it was cut into clips.
    clips->data().Progress = 100;
    EXPECT_FALSE(PaintsProgressBar(clips->data()));
    EXPECT_TRUE(PaintsProgressBar(running->data()));
}

TEST_F(TaskList, HintsByColumn)
{
    TaskNode* n = addFile(tree_, "movie");
    n->data().OutFileSet->SubtitleFile = "/subs/movie.srt";
    // Column 0 gives the full input path, column 2 the output path with the rename hint, column 6
    // the subtitle path and column 4 the reorder hint.
    EXPECT_EQ(CellHint(n, 0), "/in/movie.avi");
    EXPECT_EQ(CellHint(n, 2), "/out/movie.mp4\n( Click to modify the output file name )");
    EXPECT_EQ(CellHint(n, 6), "/subs/movie.srt");
    EXPECT_EQ(CellHint(n, 4), "Drag and drop you can adjust the file order\nPress \"Ctrl\" key down for multiple selections");
    // Unchecked, the output cell offers no rename, so its hint is empty.
    n->data().CheckState = TCheckState::csUncheckedNormal;
    EXPECT_EQ(CellHint(n, 2), "");
    // Once Trimed is set, the input hint is the caption instead of the path.
    n->data().Trimed = true;
    EXPECT_EQ(CellHint(n, 0), "movie");
}

TEST_F(TaskList, ProgressCellGeometry)
{
    // Worked through: the frame runs from (left+1, top+2) to (left+98, top+15), and the fill
    // starts at (left+3, top+4), 10 high, in a 94-wide track, which is the cell width 100 less 6;
    // the text has two decimals.
    const ProgressCellGeometry g = ProgressGeometry(300, 40, 100, 42.5);
    EXPECT_EQ(g.text, "42.50%");
    EXPECT_EQ(g.frame, QRect(QPoint(301, 42), QPoint(398, 55)));
    EXPECT_EQ(g.fill, QRect(303, 44, 40, 10));   // round(94 x 0.425)
    EXPECT_EQ(ProgressGeometry(0, 0, 100, 0).fill.width(), 0);
    EXPECT_EQ(ProgressGeometry(0, 0, 100, 100).fill.width(), 94);
    // A width of 106 gives a 100-wide track, and 100 x 0.505 = 50.5.
    EXPECT_EQ(ProgressGeometry(0, 0, 106, 50.5).fill.width(), 50);   // 50.5 rounds to even
}

TEST_F(TaskList, ProgressCellPaintedInTheListColours)
{
    TaskListView view(tree_);
    view.resize(800, 200);
    TaskNode* n = addFile(tree_, "movie");
    n->data().Progress = 50;
    addFile(tree_, "other");
    view.show();
    // The viewport is grabbed after show so the delegate has painted the cells.
    const QImage shot = view.viewport()->grab().toImage();
    const QRect cell = view.visualRect(view.taskModel()->indexOf(n, TaskColumn::Progress));
    // The probes below depend on a 20-pixel row; another row height would move every probe point.
    ASSERT_EQ(cell.height(), 20);
    const ProgressCellGeometry g = ProgressGeometry(cell.left(), cell.top(), cell.width(), 50);
    // The probes sit on the frame's left edge and on its bottom edge, just inside the fill at its
    // bottom, and two pixels right of where a half fill ends.
    EXPECT_EQ(QColor(shot.pixel(g.frame.left(), g.frame.center().y())), ProgressDelegate::frameColor());
    EXPECT_EQ(QColor(shot.pixel(g.frame.center().x(), g.frame.bottom())), ProgressDelegate::frameColor());
    EXPECT_EQ(QColor(shot.pixel(g.fill.left() + 1, g.fill.bottom())), ProgressDelegate::fillColor());
    EXPECT_NE(QColor(shot.pixel(g.fill.right() + 2, g.fill.bottom())), ProgressDelegate::fillColor());
    // Some of the percentage is written in blue over the bar.
    bool blue = false;
    // Scans inside the frame for any strongly blue pixel, with blue above 200 and red and green
    // below 60, to find the painted percentage.
    for (int x = g.frame.left(); x < g.frame.right() && !blue; ++x)
        for (int y = g.frame.top(); y < g.frame.bottom() && !blue; ++y)
            blue = QColor(shot.pixel(x, y)).blue() > 200 && QColor(shot.pixel(x, y)).red() < 60
                   && QColor(shot.pixel(x, y)).green() < 60;
    EXPECT_TRUE(blue);
}

TEST_F(TaskList, ChecksFollowTheModelAndTheRun)
{
    TaskListView view(tree_);
    TaskListModel* model = view.taskModel();
    TaskNode* a = addFile(tree_, "a");
    TaskNode* b = addFile(tree_, "b");
    TaskNode* disc = addDisc(tree_, 1);
    bool allChecked = false, startEnabled = false;
    QObject::connect(&view, &TaskListView::checkAllChanged, [&](bool v) { allChecked = v; });
    QObject::connect(&view, &TaskListView::startEnablingChanged, [&](bool v) { startEnabled = v; });

    // A disc has no check box: no check state and no user-checkable flag.
    EXPECT_FALSE(model->data(model->indexOf(disc), Qt::CheckStateRole).isValid());
    EXPECT_FALSE(model->flags(model->indexOf(disc)) & Qt::ItemIsUserCheckable);
    // Unchecking a through the model reaches the node; b is still checked, so check-all turns off
    // while start stays on.
    ASSERT_TRUE(model->setData(model->indexOf(a), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(a->data().CheckState, TCheckState::csUncheckedNormal);
    EXPECT_FALSE(allChecked);
    EXPECT_TRUE(startEnabled);

    // With everything unchecked nothing is left to run, so start is disabled.
    view.chkAllClick(false);
    EXPECT_FALSE(startEnabled);
    EXPECT_EQ(b->data().CheckState, TCheckState::csUncheckedNormal);
    view.chkAllClick(true);
    // Check-all checks every root that has a box, which leaves the disc unchecked.
    EXPECT_TRUE(isCheckedAllRootNode(tree_));
    EXPECT_EQ(disc->data().CheckState, TCheckState::csUncheckedNormal) << "a disc has no box";

    // A task the run has taken keeps its box.
    b->data().Converted = true;
    // b is converted and the run is on, so its box is locked, while a, not converted, can still be
    // unchecked.
    view.setConverting(true);
    EXPECT_FALSE(model->setData(model->indexOf(b), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(model->setData(model->indexOf(a), Qt::Unchecked, Qt::CheckStateRole));
}

TEST_F(TaskList, RenameThroughTheEditor)
{
    QTemporaryDir out;
    TaskListView view(tree_);
    view.setOutputFolder(out.path());
    TaskListModel* model = view.taskModel();
    TaskNode* a = addFile(tree_, "a");
    TaskNode* b = addFile(tree_, "b");
    // Both outputs sit in the temporary folder, so clashes with the list and with files on disk
    // are both found there.
    a->data().OutputFileName = a->data().OutFileSet->OutputFileName = out.path() + "/a.mp4";
    b->data().OutputFileName = b->data().OutFileSet->OutputFileName = out.path() + "/b.mp4";
    // taken.mp4 exists on disk, so that name clashes even though no task uses it.
    QFile onDisk(out.path() + "/taken.mp4");
    ASSERT_TRUE(onDisk.open(QIODevice::WriteOnly));
    onDisk.close();
    QStringList refusals;
    QObject::connect(&view, &TaskListView::renameRefused,
                     [&](const QString& text, const QString& caption) { refusals << caption + ": " + text; });

    const QModelIndex cell = model->indexOf(a, TaskColumn::Output);
    // The editor is given the output name without its folder or extension.
    EXPECT_EQ(model->data(cell, Qt::EditRole).toString(), "a");
    EXPECT_TRUE(model->flags(cell) & Qt::ItemIsEditable);

    struct Case {
        QString text;
        bool renamed;
        QString refusal;
    };
    // Colon and slash are refused as invalid; b clashes with the other task's b.mp4 and taken with
    // the file on disk; an empty text fails with no message; a name with a space is accepted and
    // keeps the output folder and the .mp4 extension.
    const Case cases[] = {
        {"bad:name", false, "Error: File name contains invalid characters, please try again."},
        {"sub/dir", false, "Error: File name contains invalid characters, please try again."},
        {"b", false, "Error: b.mp4 : The file has been in the list or existed, can not be renamed. "},
        {"taken", false, "Error: taken.mp4 : The file has been in the list or existed, can not be renamed. "},
        {"", false, ""},
        {"fresh name", true, ""},
    };
    for (const Case& c : cases) {
        refusals.clear();
        EXPECT_EQ(model->setData(cell, c.text, Qt::EditRole), c.renamed) << c.text.toStdString();
        // refusals.value(0) is an empty string when no message came, which is what the cases
        // without a refusal expect.
        EXPECT_EQ(refusals.value(0), c.refusal) << c.text.toStdString();
    }
    EXPECT_EQ(a->data().OutputFileName, out.path() + "/fresh name.mp4");
    EXPECT_EQ(a->data().OutFileSet->OutputFileName, a->data().OutputFileName);
    EXPECT_EQ(CellText(a, TaskColumn::Output), "fresh name.mp4");

    // Unchecked, merged or during a run: no editor.
    view.setConverting(true);
    EXPECT_FALSE(model->flags(cell) & Qt::ItemIsEditable);
}

TEST_F(TaskList, ReorderTopLevelNodes)
{
    struct Case {
        const char* name;
        int moved;      // top-level row dragged
        int target;
        DropPosition position;
        QStringList order;
    };
    // On depends on direction: moving a down onto c puts it after c, and moving d up onto b puts
    // it before b; Below itself leaves the order unchanged.
    const Case cases[] = {
        {"below the last", 0, 3, DropPosition::Below, {"b", "c", "d", "a"}},
        {"above the first", 3, 0, DropPosition::Above, {"d", "a", "b", "c"}},
        {"on a later node", 0, 2, DropPosition::On, {"b", "c", "a", "d"}},
        {"on an earlier node", 3, 1, DropPosition::On, {"a", "d", "b", "c"}},
        {"below itself", 1, 1, DropPosition::Below, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        TaskTree tree;
        for (const char* n : {"a", "b", "c", "d"})
            addFile(tree, n);
        ReorderTopLevel(tree, {tree.topLevel(c.moved)}, tree.topLevel(c.target), c.position);
        EXPECT_EQ(topCaptions(tree), c.order) << c.name;
    }
    // Several nodes in selection order; children never move.
    TaskTree tree;
    for (const char* n : {"a", "b", "c", "d"})
        addFile(tree, n);
    TaskNode* m = addMerged(tree, {"x", "y"});
    // d and b move above a in selection order, and the child x in the selection is ignored.
    ReorderTopLevel(tree, {tree.topLevel(3), tree.topLevel(1), m->child(0)}, tree.topLevel(0), DropPosition::Above);
    EXPECT_EQ(topCaptions(tree), QStringList({"d", "b", "a", "c", "merged"}));
    EXPECT_EQ(m->childCount(), 2);
}

TEST_F(TaskList, ModelFollowsTheTree)
{
    TaskListView view(tree_);
    TaskListModel* model = view.taskModel();
    bool empty = false;
    QObject::connect(&view, &TaskListView::listEmptied, [&](bool e) { empty = e; });
    TaskNode* m = addMerged(tree_, {"x", "y", "z"});
    addFile(tree_, "f");
    // Only top-level items are rows at the root; the merged item's three inputs are its children.
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->rowCount(model->indexOf(m)), 3);
    EXPECT_EQ(model->parent(model->indexOf(m->child(2))), model->indexOf(m));
    EXPECT_EQ(model->data(model->index(1, 0), Qt::DisplayRole).toString(), "2.f.avi");
    // The progress column of a top-level row is drawn in blue.
    EXPECT_EQ(model->data(model->index(0, TaskColumn::Progress), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));

    // Both the input and its merged item are selected, with the child first.
    view.selectionModel()->select(model->indexOf(m->child(1)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(model->indexOf(m), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.menuMainRemoveClick();
    // The input goes first (three inputs: only it), then the merged item itself.
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), "1.f.avi");
    // Clearing empties the model and emits listEmptied with true.
    view.menuMainClearClick();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(empty);
}

TEST(TaskColumnFit, SpareRoomGoesToTheInputNameAndTheNamesShareWhatIsLeft)
{
    // Needs of: input, duration, output, progress, elapsed, size, subtitle.
    const TaskColumnWidths needed{300, 60, 250, 40, 160, 70, 80};
    struct Case {
        int available;
        int input, output;
    } const cases[] = {
        {1500, 1500 - 470 - 250, 250},  // room for all: the input name takes the spare width
        {1000, 280, 250},               // a little short: the output name keeps its need
        {800, 165, 165},                // short: the names share what is left
        {500, 70, 15},                  // very short: the input name never under 70
    };
    // In the first three cases the columns other than the two names take 470; at 1000 that leaves
    // 530, so the output keeps its 250 and the input gets 280, and at 800 the 330 left is split
    // 165 each.
    for (const Case& c : cases) {
        const TaskColumnWidths w = FitTaskColumns(needed, c.available);
        // Duration and elapsed keep their needs in every case, while progress holds its minimum
        // instead of its need of 40.
        EXPECT_EQ(w[TaskColumn::Duration], 60);
        EXPECT_EQ(w[TaskColumn::Progress], kMinProgressColumnWidth);
        EXPECT_EQ(w[TaskColumn::Elapsed], 160);
        EXPECT_EQ(w[TaskColumn::Input], c.input) << c.available;
        EXPECT_EQ(w[TaskColumn::Output], c.output) << c.available;
    }
}

TEST_F(TaskList, ColumnsFitTheirContentAndTheInputNameTakesTheSpareWidth)
{
    TaskListView view(tree_);
    view.UpdateLanguage();
    const QString longName = QStringLiteral("a rather long holiday video straight from the camera");
    addFile(tree_, longName);
    addFile(tree_, QStringLiteral("short"));
    for (TaskNode* n : {tree_.topLevel(0), tree_.topLevel(1)}) {
        // Both files get checked boxes so their output names are shown and count toward the output
        // column's width.
        tree_.setCheckType(n, TCheckType::ctCheckBox);
        tree_.setCheckState(n, TCheckState::csCheckedNormal);
    }
    view.resize(1200, 300);
    view.show();
    // Events are processed so the shown and resized view has its final viewport width before the
    // columns are fitted.
    QApplication::processEvents();
    view.fitColumns();

    const QFontMetrics cells(view.font());
    const QFontMetrics titles(view.header()->font());
    int total = 0;
    for (int c = 0; c < TaskColumn::Count; ++c) {
        total += view.columnWidth(c);
        const QString title = view.model()->headerData(c, Qt::Horizontal).toString();
        // Every column is at least as wide as its header title.
        EXPECT_GE(view.columnWidth(c), titles.horizontalAdvance(title)) << c;
    }
    // Together the widths fill the viewport exactly.
    EXPECT_EQ(total, view.viewport()->width());
    EXPECT_GT(view.columnWidth(TaskColumn::Input), cells.horizontalAdvance("1." + longName + ".avi"));
    EXPECT_GE(view.columnWidth(TaskColumn::Output), cells.horizontalAdvance(longName + ".mp4"));

    // A narrow list still shows every title whole; the input name keeps at least 70.
    view.resize(500, 300);
    QApplication::processEvents();
    view.fitColumns();
    EXPECT_GE(view.columnWidth(TaskColumn::Input), kMinInputColumnWidth);
    EXPECT_GE(view.columnWidth(TaskColumn::Elapsed),
              titles.horizontalAdvance(view.model()->headerData(TaskColumn::Elapsed, Qt::Horizontal).toString()));

    // A column the user sized keeps its width.
    view.header()->resizeSection(TaskColumn::Size, 150);
    view.resize(900, 300);
    QApplication::processEvents();
    view.fitColumns();
    EXPECT_EQ(view.columnWidth(TaskColumn::Size), 150);
}

TEST_F(TaskList, CropAndPadPopupEntries)
{
    TaskListView view(tree_);
    TaskNode* n = addFile(tree_, "movie");
    addDisc(tree_, 1);
    QMenu menu;
    QAction* items[3];
    int tag = 0;
    // Each action is found by its object name and carries its place as data: 0 none, 1 pad, 2
    // crop.
    for (const char* name : {"popupAutoCropPadNone", "popupAutoPad", "popupAutoCrop"}) {
        items[tag] = menu.addAction(name);
        items[tag]->setObjectName(name);
        items[tag]->setData(tag);
        ++tag;
    }
    view.selectNode(n);
    // The value 2 is stored in the node's settings, and when the popup is prepared the action
    // whose data is 2 is checked.
    view.popupAutoCropPadNoneClick(2);
    EXPECT_EQ(n->data().OutFileSet->AutoPadBlackBarOrCropLeftRight, 2);
    view.vsttreeGetPopupMenu(&menu);
    EXPECT_TRUE(menu.isEnabled());
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[2]->isChecked());
    view.selectNode(tree_.topLevel(1));   // the disc has no settings
    view.vsttreeGetPopupMenu(&menu);
    EXPECT_FALSE(menu.isEnabled());
}

}  // namespace

namespace {

TEST_F(TaskList, ControlsFollowTheFocusedNode)
{
    TaskNode* file = addFile(tree_, "file");
    file->data().OutFileSet->cbxProfile1ItemIndex = 3;
    file->data().OutFileSet->cbxProfile2ItemIndex = 7;
    TaskNode* merged = addMerged(tree_, {"a", "b"});
    TaskNode* disc = addDisc(tree_, 1);

    // A lone plain file enables subtitle, play and edit, takes its combos from the audio list and
    // restores its profile choice of 3 and 7.
    ListControlState s = FocusChanged(file, {file}, {});
    EXPECT_TRUE(s.addSubtitleVisible && s.addSubtitleEnabled && s.playEnabled && s.editEnabled);
    EXPECT_EQ(s.combos, ListControlState::Combos::FromAudioList);
    EXPECT_EQ(s.profileCategory, 3);
    EXPECT_EQ(s.profileIndex, 7);
    EXPECT_TRUE(s.resetPreview);

    // A disc title hides the subtitle button, shows deinterlace and fills the combos from the
    // title.
    s = FocusChanged(disc->child(0), {disc->child(0)}, {});
    EXPECT_FALSE(s.addSubtitleVisible);
    EXPECT_TRUE(s.deinterlaceVisible);
    EXPECT_EQ(s.combos, ListControlState::Combos::FromTitle);

    // Focus on a merged input with a second node selected turns off edit and play, keeps the
    // combos and gives no profile category, -1.
    s = FocusChanged(merged->child(0), {merged->child(0), file}, {});
    EXPECT_FALSE(s.editEnabled);
    EXPECT_FALSE(s.playEnabled) << "two nodes selected";
    EXPECT_EQ(s.combos, ListControlState::Combos::Keep);
    EXPECT_EQ(s.profileCategory, -1);
    // The focused file among several selected shows its own choice.
    EXPECT_EQ(FocusChanged(file, {merged->child(0), file}, {}).combos, ListControlState::Combos::FromAudioList);

    // During a run: Stop Selected only when every selected task is in the run.
    file->data().TaskIndex = 0;
    // With the file in the run through TaskIndex 0, Stop Selected is on; adding the merged item,
    // which is not in the run, turns it off.
    s = FocusChanged(file, {file}, {true, false});
    EXPECT_TRUE(s.stopSelectedEnabled);
    EXPECT_FALSE(s.playEnabled || s.addSubtitleEnabled || s.resetPreview);
    s = FocusChanged(file, {file, merged}, {true, false});
    EXPECT_FALSE(s.stopSelectedEnabled);

    file->data().FileType = 2;   // a still picture does not play
    EXPECT_FALSE(FocusChanged(file, {file}, {}).playEnabled);
    // With no focused node there is nothing to edit or play.
    s = FocusChanged(nullptr, {}, {});
    EXPECT_FALSE(s.editEnabled || s.playEnabled);
    // A click on empty space clears the focus, allows merging again and turns off every action
    // that needs a selection.
    s = ClickedWithoutSelection();
    EXPECT_FALSE(s.removeEnabled || s.editEnabled || s.playEnabled || s.stopSelectedEnabled);
    EXPECT_TRUE(s.clearCanMerge && s.clearFocus);
}

}  // namespace

namespace {

TEST_F(TaskList, FilesDroppedFromOutsideOnlyOutsideARun)
{
    TaskListView view(tree_);
    view.resize(400, 200);
    QStringList dropped;
    QObject::connect(&view, &TaskListView::filesDropped, [&](const QStringList& f) { dropped = f; });
    QMimeData mime;
    // Of the three URLs, a local file, a remote one and a local folder, only the local paths come
    // back, in order, with the folder included.
    mime.setUrls({QUrl::fromLocalFile("/media/a.mp4"), QUrl("https://example.org/b.mp4"),
                  QUrl::fromLocalFile("/media/folder")});
    view.show();
    // The enter event must be accepted before the drop, and the lambda reports true only when both
    // were.
    auto drop = [&] {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QDropEvent e(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &e);
        return enter.isAccepted() && e.isAccepted();
    };
    EXPECT_TRUE(drop());
    EXPECT_EQ(dropped, QStringList({"/media/a.mp4", "/media/folder"}));
    dropped.clear();
    // During a run both events are refused and no files arrive.
    view.setConverting(true);
    EXPECT_FALSE(drop());
    EXPECT_TRUE(dropped.isEmpty());
}

}  // namespace
