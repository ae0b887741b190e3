#pragma once
// The task list `vsttree`: a tree view over the task model with the progress delegate,
// check-all, renaming by a click on the output column, reordering of top-level nodes by
// drag and drop, files dropped from outside, the crop-and-pad popup entries, Remove and Clear.
//
// The main window puts it in place of its placeholder tree and binds:
//   chkAll clicked(bool)              -> chkAllClick(bool)   (user clicks only)
//   checkAllChanged(bool)             -> chkAll->setChecked
//   startEnablingChanged(bool)        -> btnStart enabled
//   filesDropped(QStringList)         -> AddFilesController::HandleDroppedFiles
//   renameRefused(text, caption)      -> an error message box
//   listEmptied(bool empty)           -> show PanelFGimage / the list
//   spSkinPopupMenu1 aboutToShow      -> vsttreeGetPopupMenu(popupAutoCropPad)
//   the three crop-and-pad items      -> popupAutoCropPadNoneClick(tag)
//   menuMainRemove / pupmenuRemove    -> menuMainRemoveClick()
//   menuMainClear / pupmenuClear      -> menuMainClearClick()
//   controlsChanged(state)            -> Add Subtitle, combos, Play, Edit, Stop Selected,
//                                        deinterlace box, profile combos (see FocusReaction.h)

#include "converter/queue/model/TaskTree.h"
#include "converter/queue/view/FocusReaction.h"

#include <QTreeView>
#include <vector>

class QMenu;

namespace converter {

class ProgressDelegate;
class TaskListModel;

class TaskListView : public QTreeView {
    Q_OBJECT
public:
    explicit TaskListView(TaskTree& tree, QWidget* parent = nullptr);

    TaskListModel* taskModel() const { return model_; }
    TaskTree& tree() const;

    void setConverting(bool converting);
    void setPreviewOpening(bool opening) { previewOpening_ = opening; }
    void setOutputFolder(const QString& folder);

    // Selected nodes in selection order (one per row).
    std::vector<TaskNode*> selectedNodes() const;
    TaskNode* focusedNode() const;
    void selectNode(TaskNode* node);   // select and focus, as after adding

    // Sets the column titles from the UI texts [Main] "ListTitle0".. (column 0 keeps room
    // for the box and the picture).
    void UpdateLanguage();

    // Commands.
    void chkAllClick(bool checked);
    void menuMainRemoveClick();
    void menuMainClearClick();
    // The popup's crop-and-pad submenu for the focused node (vsttreeGetPopupMenu): enabled
    // when the task has settings; its items (objectNames "popupAutoCropPadNone",
    // "popupAutoPad", "popupAutoCrop") checked by AutoPadBlackBarOrCropLeftRight.
    void vsttreeGetPopupMenu(QMenu* popupAutoCropPad);
    // The focused task's AutoPadBlackBarOrCropLeftRight := tag (0, 1, 2).
    void popupAutoCropPadNoneClick(int tag);
    // Scrolls one page down (after each added file).
    void scrollPageDown();
    // Sizes the columns to their titles and cells; the input name takes the spare width.
    // Runs by itself when the list, its texts or its width change, until the user sizes a
    // column by hand.
    void fitColumns();
    // The DVD deinterlace box (chkDeinterlaceClick) rewrites the DVD input texts of the
    // selected titles; it joins with the DVD sources.

signals:
    void checkAllChanged(bool checked);
    void startEnablingChanged(bool enabled);
    void filesDropped(const QStringList& names);
    void renameRefused(const QString& text, const QString& caption);
    void listEmptied(bool empty);
    // The Clear command ran (clear the combos, disable Edit, Remove, Clear and Start).
    void cleared();
    // The controls around the list follow the focused node or a click beside the nodes.
    void controlsChanged(const converter::ListControlState& state);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void updateGeometries() override;

private:
    void vsttreeClick(const QModelIndex& index);
    void vsttreeChecked(TaskNode* node);
    void afterListChange();
    void scheduleFit();

    TaskListModel* model_;
    ProgressDelegate* delegate_;
    int pressColumn_ = -1;
    bool converting_ = false;
    bool previewOpening_ = false;
    bool fitting_ = false;
    bool fitPending_ = false;
    bool userSized_ = false;
    int fittedWidth_ = -1;
};

}  // namespace converter
