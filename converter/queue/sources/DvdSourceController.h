#pragma once
// The main window's DVD sources: the DVD entries of its three menus (drive, folder, ISO
// image), the titles of the chosen DVD added to the list, and the DVD panel (audio list,
// subtitle list, deinterlace box) following the focused title and applying the user's
// choice to the selected titles. Main thread only.

#include "converter/queue/sources/DvdSources.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QWidget;

namespace converter {

class DvdSourceController : public QObject {
    Q_OBJECT
public:
    DvdSourceController(TaskTree& tree, QWidget* owner, QObject* parent = nullptr);

    // The output-folder test that comes before adding (PathExists); none: always true.
    void setPathCheck(std::function<bool()> check) { pathCheck_ = std::move(check); }
    // Starts reading a DVD's titles on the adding batch (false when it cannot start); the
    // batch ends in titlesReady or titlesRefused.
    void setReader(std::function<bool(const QString& path)> read) { read_ = std::move(read); }
    // Shows an error box (text, caption); none: the message is dropped.
    void setMessage(std::function<void(const QString&, const QString&)> message) { message_ = std::move(message); }
    // The selected nodes, for the choices of the DVD panel.
    void setSelection(std::function<std::vector<TaskNode*>()> selected) { selected_ = std::move(selected); }

    // AddDVDSourceMenuItems: the drive entry (none found: disabled "NoDVD"; one: "SelectDVDD"
    // with its device; several: a submenu), "SelectDVDF", "SelectDVDI" and a separator,
    // inserted before the entry at position (or appended behind a separator when
    // position < 0). drives: the optical drives to offer.
    void AddDVDSourceMenuItems(QMenu* menu, int position, const QStringList& drives);

    // DVDSourceMenuClick: tag -1 asks for a folder, -2 for an ISO image, else the drive.
    void DVDSourceMenuClick(QAction* entry);
    // Starts adding the titles of the DVD at path; false when it cannot start.
    bool AddDVDTitlesToList(const QString& path);
    // The batch's end: the titles are in the list below root, or the DVD has none (error box).
    void titlesReady(converter::TaskNode* root);
    void titlesRefused(const QString& text);
    QString lastDvdPath() const { return FDVDPath; }

    // The DVD panel.
    void bindPanel(QComboBox* cboAudio, QComboBox* cboSubtitle, QCheckBox* chkDeinterlace);
    // FillDVDTrackLists of the focused title's record; any other node (or none) leaves the
    // lists to others and the choices without effect.
    void FillDVDTrackLists(const TaskNode* focused);
    void cboAudioChange(int index);
    void cboSubtitleChange(int index);
    void chkDeinterlaceClick(bool checked);

signals:
    // Titles were added below root: show the list and select the root.
    void titlesAdded(converter::TaskNode* root);
    // The input texts of these nodes changed (the preview follows the new input).
    void inputsChanged(const std::vector<converter::TaskNode*>& nodes);

private:
    TaskTree& tree_;
    QPointer<QWidget> owner_;
    std::function<bool()> pathCheck_;
    std::function<bool(const QString&)> read_;
    std::function<void(const QString&, const QString&)> message_;
    std::function<std::vector<TaskNode*>()> selected_;
    QPointer<QComboBox> cboAudio_, cboSubtitle_;
    QPointer<QCheckBox> chkDeinterlace_;
    std::shared_ptr<TDVDItem> shownItem_;   // the record the lists show
    bool filling_ = false;
    QString FDVDPath;
};

}  // namespace converter
