/*
 * Shows a media file's or DVD title's facts in a dialog that holds a fully expanded, one-column
 * tree and an OK button that closes it. When asked for a node, FileInfoController first disables
 * its menu actions, then chooses a path by the node's kind. A media file's facts from
 * BuildFileInfos go to a window that frees itself on close, and the actions are enabled again.
 * Titles and other kinds are read through the title hook or a decoder and shown modally. The
 * actions are held through QPointer, so any deleted elsewhere are skipped.
 */
#include "converter/queue/mediainfo/FileInfoWindow.h"

#include "converter/queue/UiTextTable.h"
#include "platform/dvd/DvdInput.h"
#include "platform/media/input/Decoder.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace converter {

TfrmFileInfo::TfrmFileInfo(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmFileInfo"));
    setWindowTitle(uiText(QStringLiteral("FileInfo"), QStringLiteral("Caption")));
    auto* layout = new QVBoxLayout(this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Stretch 1 gives the tree all extra height when the dialog is resized, while the button keeps
    // its natural size.
    layout->addWidget(TreeView1, 1);
    btnOK = new QPushButton(uiText(QStringLiteral("Settings"), QStringLiteral("OK")), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::close);
    resize(460, 420);
}

void TfrmFileInfo::setFacts(const FileInfoTree& facts)
{
    // Clearing first makes each call replace the tree instead of adding to it.
    TreeView1->clear();
    for (const FileInfoNode& node : facts) {
        auto* top = new QTreeWidgetItem(TreeView1, QStringList{node.title});
        for (const QString& l : node.lines)
            new QTreeWidgetItem(top, QStringList{l});
    }
    TreeView1->expandAll();
    TreeView1->scrollToTop();
}

FileInfoController::FileInfoController(QWidget* owner, QList<QAction*> entries, QObject* parent)
    : QObject(parent), owner_(owner)
{
    for (QAction* a : entries)
        entries_ << a;
}

void FileInfoController::enableEntries(bool enabled)
{
    for (const QPointer<QAction>& a : entries_)
        if (a)
            a->setEnabled(enabled);
}

bool FileInfoController::entriesDisabled() const
{
    // An empty list, or one whose actions were all deleted, counts as disabled.
    for (const QPointer<QAction>& a : entries_)
        if (a && a->isEnabled())
            return false;
    return true;
}

void FileInfoController::popmenuFileinformationClick(const TaskNode* node)
{
    // Disabled before any check: the null, disc and merged-item returns leave the entries
    // disabled, and among these paths only SetFileInfos enables them again.
    enableEntries(false);
    if (!node)
        return;
    const TMyRec& r = node->data();
    if (r.ImageIndex == TaskKind::DvdDisc || r.ImageIndex == TaskKind::MergedItem)
        return;
    if (r.ImageIndex == TaskKind::MediaFile) {
        SetFileInfos(r.InputFileName);
        return;
    }
    SetDVDInfos(r);
}

TfrmFileInfo* FileInfoController::SetFileInfos(const QString& fileName)
{
    const FileInfoTree facts = BuildFileInfos(fileName);
    TfrmFileInfo* window = nullptr;
    if (!facts.isEmpty()) {
        window = new TfrmFileInfo(owner_);
        // The dialog is shown without exec and deletes itself on close, so several can be open at
        // once.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setFacts(facts);
        window->show();
    }
    // Runs whether or not a window opened, so an empty fact list still gives the entries back.
    enableEntries(true);
    return window;
}

bool FileInfoController::SetDVDInfos(const TMyRec& rec)
{
    media::FileStreamInfo info;
    // Only title and chapter nodes use the hook. Other kinds, and any kind while no hook is set,
    // take the decoder path.
    const bool title = rec.ImageIndex == TaskKind::DvdTitle || rec.ImageIndex == TaskKind::DvdChapter;
    if (title && dvdTitleFacts_) {
        if (!dvdTitleFacts_(rec, info))
            return false;
    } else {
        // DVD titles and trimmed clips: both the record's input and the settings' file must
        // open; DVD input texts are read by the DVD input.
        dvd::registerDvdInput();
        media::Decoder decoder;
        if (!decoder.loadFile(rec.InputFileName))
            return false;
        // The second file is the settings' FileName when the record has an OutFileSet, else the
        // input again. If either load fails, false is returned before any window opens.
        const QString second = rec.OutFileSet ? rec.OutFileSet->FileName : rec.InputFileName;
        if (!decoder.loadFile(second))
            return false;
        info = decoder.fileStreamInfo();
    }
    TfrmFileInfo window(owner_);
    window.setFacts(BuildDecoderInfos(info, rec));
    // exec blocks until the dialog closes, and the window lives on the stack, so it is destroyed
    // on return.
    window.exec();
    return true;
}

}  // namespace converter
