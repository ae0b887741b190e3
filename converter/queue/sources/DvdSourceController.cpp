/*
 * Builds the DVD entries of a menu, turns a click on one into a path for the injected reader, and
 * keeps the DVD panel (audio list, subtitle list, deinterlace box) in step with the focused title
 * while handing the user's choices to the DvdSources functions for the selected nodes.
 * FillDVDTrackLists stores the shown record in shownItem_, which the audio and subtitle handlers
 * need to map a list line to a stream id. filling_ makes every handler return while the code
 * itself changes the widgets. bindPanel must come before FillDVDTrackLists, or filling returns
 * early. The choice handlers act only once setSelection has been called.
 */
#include "converter/queue/sources/DvdSourceController.h"

#include "converter/queue/UiTextTable.h"

#include "common/TextChecks.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMetaObject>

namespace converter {

namespace {

// Drive entries carry tag 0 and keep their device in the "dvdDrive" property, so the two negative
// tags cannot be mistaken for a drive.
constexpr int kFolderTag = -1;
constexpr int kIsoTag = -2;

QString mainText(const char* key)
{
    return uiText(QStringLiteral("Main"), QLatin1String(key));
}

}  // namespace

DvdSourceController::DvdSourceController(TaskTree& tree, QWidget* owner, QObject* parent)
    : QObject(parent), tree_(tree), owner_(owner)
{
}

void DvdSourceController::AddDVDSourceMenuItems(QMenu* menu, int position, const QStringList& drives)
{
    if (!menu)
        return;
    const QList<QAction*> existing = menu->actions();
    // A position past the last action gives a null anchor, and insertAction then appends.
    QAction* before = position >= 0 && position < existing.size() ? existing[position] : nullptr;
    // With a negative position the entries go at the end, after a new separator.
    if (position < 0)
        menu->addSeparator();
    const auto add = [&](QAction* a) { menu->insertAction(before, a); };
    const auto entry = [&](const QString& text, int tag, const QString& drive) {
        auto* a = new QAction(text, menu);
        a->setData(tag);
        a->setProperty("dvdDrive", drive);
        // The action is parented to the menu, so the connection and the captured pointer live
        // exactly as long as the menu does.
        connect(a, &QAction::triggered, this, [this, a] { DVDSourceMenuClick(a); });
        return a;
    };
    const QString selectDrive = mainText("SelectDVDD");
    if (drives.isEmpty()) {
        auto* a = new QAction(mainText("NoDVD"), menu);
        a->setEnabled(false);
        add(a);
    } else if (drives.size() == 1) {
        QString text = selectDrive;
        // The text's "%s" is replaced by the single device, for example "/dev/sr0".
        add(entry(text.replace(QLatin1String("%s"), drives.first()), 0, drives.first()));
    } else {
        // The submenu title is the same text with " (%s)" removed, and each entry inside it is
        // titled with its device.
        auto* sub = new QMenu(QString(selectDrive).remove(QLatin1String(" (%s)")), menu);
        for (const QString& d : drives)
            sub->addAction(entry(d, 0, d));
        menu->insertMenu(before, sub);
    }
    add(entry(mainText("SelectDVDF"), kFolderTag, {}));
    add(entry(mainText("SelectDVDI"), kIsoTag, {}));
    // A separator action is inserted rather than using addSeparator, so it lands at the anchor
    // instead of at the menu's end.
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    add(separator);
}

void DvdSourceController::DVDSourceMenuClick(QAction* entry)
{
    if (!entry)
        return;
    const int tag = entry->data().toInt();
    QString path;
    if (tag == kFolderTag) {
        // The menu's accelerator means nothing in a title.
        path = QFileDialog::getExistingDirectory(owner_, common::WithoutAccelerator(mainText("SelectDVDF")));
        if (path.isEmpty())
            return;
        // A folder path always reaches the reader ending in '/'.
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
    } else if (tag == kIsoTag) {
        path = QFileDialog::getOpenFileName(owner_, common::WithoutAccelerator(mainText("SelectDVDI")), {},
                                            QStringLiteral("ISO Files (*.iso *.ISO);;All Files (*)"));
        if (path.isEmpty())
            return;
    } else {
        // For a drive entry the path is the device stored when the entry was built.
        path = entry->property("dvdDrive").toString();
    }
    // The result is not used here; a refused start leaves FDVDPath unchanged.
    AddDVDTitlesToList(path);
}

bool DvdSourceController::AddDVDTitlesToList(const QString& path)
{
    // A missing path check counts as passing, while a missing reader means nothing can start.
    // FDVDPath is recorded only once reading has started.
    if ((pathCheck_ && !pathCheck_()) || !read_ || !read_(path))
        return false;
    FDVDPath = path;
    return true;
}

void DvdSourceController::titlesReady(TaskNode* root)
{
    emit titlesAdded(root);
}

void DvdSourceController::titlesRefused(const QString& text)
{
    // The box opens after the batch's end has returned, never under the event that ended it.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            if (message_)
                message_(text, uiText(QStringLiteral("Dialog"), QStringLiteral("CaptionError")));
        },
        Qt::QueuedConnection);
}

void DvdSourceController::bindPanel(QComboBox* cboAudio, QComboBox* cboSubtitle, QCheckBox* chkDeinterlace)
{
    cboAudio_ = cboAudio;
    cboSubtitle_ = cboSubtitle;
    chkDeinterlace_ = chkDeinterlace;
    // Only the user's choice acts, never the filling of the lists.
    connect(cboAudio, &QComboBox::activated, this, &DvdSourceController::cboAudioChange);
    connect(cboSubtitle, &QComboBox::activated, this, &DvdSourceController::cboSubtitleChange);
    connect(chkDeinterlace, &QCheckBox::clicked, this, &DvdSourceController::chkDeinterlaceClick);
}

void DvdSourceController::FillDVDTrackLists(const TaskNode* focused)
{
    // The reset comes first, so focusing a non-DVD node (or none) leaves shownItem_ empty, and the
    // audio and subtitle handlers then do nothing.
    shownItem_.reset();
    if (!focused || !focused->data().LItem || !cboAudio_ || !cboSubtitle_ || !chkDeinterlace_)
        return;
    shownItem_ = focused->data().LItem;
    const DvdTrackLists l = converter::FillDVDTrackLists(*shownItem_);
    filling_ = true;
    cboAudio_->clear();
    cboAudio_->addItems(l.audio);
    // The index may point at the final "disable"/"no audio" line when the record's id matches none
    // of the title's sounds.
    cboAudio_->setCurrentIndex(l.audioIndex);
    cboSubtitle_->clear();
    cboSubtitle_->addItems(l.subtitles);
    cboSubtitle_->setCurrentIndex(l.subtitleIndex);
    chkDeinterlace_->setChecked(l.deinterlace);
    cboAudio_->setEnabled(true);
    cboSubtitle_->setEnabled(true);
    chkDeinterlace_->setEnabled(true);
    filling_ = false;
}

void DvdSourceController::cboAudioChange(int index)
{
    if (filling_ || !shownItem_ || !selected_)
        return;
    AudioRefusal refusal = AudioRefusal::None;
    // The line is mapped through the shown title's streams. An index past the sounds gives id 0,
    // and that id is then written to every selected DVD task.
    const auto changed = ApplyDvdAudioChoice(tree_, selected_(), DvdAudioIdAt(shownItem_->Title, index), &refusal);
    if (refusal != AudioRefusal::None && cboAudio_) {
        // As on a file's row: back on the first line, and the reason told after the choice.
        filling_ = true;
        cboAudio_->setCurrentIndex(0);
        filling_ = false;
        QMetaObject::invokeMethod(
            this,
            [this, text = AudioRefusalText(refusal)] {
                if (message_)
                    message_(text, QGuiApplication::applicationDisplayName());
            },
            Qt::QueuedConnection);
    }
    if (!changed.empty())
        emit inputsChanged(changed);
}

void DvdSourceController::cboSubtitleChange(int index)
{
    if (filling_ || !shownItem_ || !selected_)
        return;
    ApplyDvdSubtitleChoice(tree_, selected_(), DvdSubtitleIdAt(shownItem_->Title, index));
}

void DvdSourceController::chkDeinterlaceClick(bool checked)
{
    // Unlike the list handlers, this one does not need a shown record, because it maps no line to
    // an id.
    if (filling_ || !selected_)
        return;
    // The box is disabled while the change is applied to the selection.
    if (chkDeinterlace_)
        chkDeinterlace_->setEnabled(false);
    const auto changed = ApplyDvdDeinterlace(tree_, selected_(), checked);
    if (chkDeinterlace_)
        chkDeinterlace_->setEnabled(true);
    if (!changed.empty())
        emit inputsChanged(changed);
}

}  // namespace converter
