#pragma once
// The media information window: a tree of labelled lines, fully expanded, and OK.
//
// The main window binds popmenuFileinformation and menuMainFileinformation (both QActions)
// to FileInfoController::popmenuFileinformationClick with the first selected node.

#include "converter/queue/mediainfo/FileInfoTree.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QAction;
class QPushButton;
class QTreeWidget;

namespace converter {

class TfrmFileInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFileInfo(QWidget* owner = nullptr);
    void setFacts(const FileInfoTree& facts);

    QTreeWidget* TreeView1 = nullptr;
    QPushButton* btnOK = nullptr;
};

class FileInfoController : public QObject {
    Q_OBJECT
public:
    FileInfoController(QWidget* owner, QList<QAction*> entries, QObject* parent = nullptr);

    // Replaces how a title node's facts are read (by default the decoder opens its DVD input
    // text like a clip's input); false when it cannot be opened.
    using DvdTitleFacts = std::function<bool(const TMyRec& rec, media::FileStreamInfo& info)>;
    void setDvdTitleFacts(DvdTitleFacts facts) { dvdTitleFacts_ = std::move(facts); }

    // Both menu entries: a media file's facts in a window that stays open (several may be),
    // a title's or clips' facts in a modal window; discs and merged items show nothing.
    void popmenuFileinformationClick(const TaskNode* node);
    // Whether the entries were left disabled until the window's EditEnable enables them.
    bool entriesDisabled() const;

    // The windows' contents, for the two paths.
    TfrmFileInfo* SetFileInfos(const QString& fileName);   // null when the file is gone
    bool SetDVDInfos(const TMyRec& rec);

private:
    void enableEntries(bool enabled);

    QPointer<QWidget> owner_;
    QList<QPointer<QAction>> entries_;
    DvdTitleFacts dvdTitleFacts_;
};

}  // namespace converter
