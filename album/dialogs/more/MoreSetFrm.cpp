/*
 * A four-tab dialog that picks the header, trailer, frame and background pictures of the album's
 * extras. The constructor fills the controls from moreSetForm(extras_) and wires each page through
 * page(), so any change of a file box or toggle of its group reruns fileStateChanged to enable
 * Remove and Edit and redraw the preview. Browse goes through chooseFile, which vets the picture
 * and remembers its folder. Edit runs the picture editor on a one-record list and writes its
 * overlays back into extras_ at once. OK folds the form into extras_ through moreSetOk; Cancel
 * only rejects, so overlays already taken stay in extras_.
 */
#include "album/dialogs/more/MoreSetFrm.h"

#include "album/dialogs/DialogControls.h"
#include "album/lists/AlbumListModel.h"
#include "album/render/overlays/PictureComposition.h"
#include "album/render/pictures/PictureLoading.h"
#include "common/FolderScan.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace album {

namespace {

using dialogs::named;
using dialogs::text;

// The preview labels' fixed size, also the size asked of loadPicture for frame and background
// previews.
constexpr QSize kPreviewSize(360, 200);

// Every button here has autoDefault off, so Enter reaches OK, the one default button, rather than
// whichever button has focus.
QPushButton* button(QWidget* parent, const char* name)
{
    auto* b = named(new QPushButton(parent), name);
    b->setAutoDefault(false);
    return b;
}

// Both seconds spins share one range and start at the default; the constructor then writes the
// form's value over it.
QSpinBox* secondsSpin(QWidget* parent, const char* name)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(kMinExtraSeconds, kMaxExtraSeconds);
    s->setValue(kDefaultExtraSeconds);
    return s;
}

QLabel* previewLabel(QWidget* parent, const char* name)
{
    auto* l = named(new QLabel(parent), name);
    l->setFixedSize(kPreviewSize);
    l->setAlignment(Qt::AlignCenter);
    // A black background shows both for an empty preview and around a picture scaled with its
    // aspect ratio kept.
    l->setStyleSheet(QStringLiteral("QLabel { background: black; }"));
    return l;
}

bool isTrailer(ExtraPage p)
{
    return p == ExtraPage::Trailer;
}

}  // namespace

TfrmMoreSet::TfrmMoreSet(MoreSetSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), extras_(setup_.extras)
{
    setObjectName(QStringLiteral("frmMoreSet"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The widgets must exist before GetLanguage sets their texts and before the form's values are
    // written into them.
    buildWidgets();
    GetLanguage();

    const MoreSetForm f = moreSetForm(extras_);
    edtHeaderFile->setText(f.headerFile);
    sedtHeader->setValue(f.headerSeconds);
    chkMute->setChecked(f.playFromHeader);
    gbAddHeader->setChecked(f.headerChecked);
    edtTrailerFile->setText(f.trailerFile);
    sedtTrailer->setValue(f.trailerSeconds);
    gbAddTrailer->setChecked(f.trailerChecked);
    edtFrameImageFile->setText(f.frameFile);
    gbAddVedioFrame->setChecked(f.frameChecked);
    edtBGFile->setText(f.backgroundFile);
    gbBG->setChecked(f.backgroundChecked);
    for (ExtraPage p : {ExtraPage::Header, ExtraPage::Trailer, ExtraPage::Frame, ExtraPage::Background}) {
        const Page w = page(p);
        // Run once before connecting, so the preview for the loaded file is drawn when the dialog
        // opens; afterwards both textChanged and toggled rerun it.
        fileStateChanged(p);
        connect(w.file, &QLineEdit::textChanged, this, [this, p] { fileStateChanged(p); });
        connect(w.group, &QGroupBox::toggled, this, [this, p] { fileStateChanged(p); });
        connect(w.browse, &QPushButton::clicked, this, [this, p] { browse(p); });
        // Remove only clears the edit; the cleared text fires textChanged, which updates the page
        // through fileStateChanged.
        connect(w.remove, &QPushButton::clicked, w.file, &QLineEdit::clear);
        // The filter gives the read-only file edit its one key: Backspace empties it (see
        // eventFilter).
        w.file->installEventFilter(this);
    }
    connect(btnEditHeaderFile, &QPushButton::clicked, this, [this] { editOverlays(false); });
    connect(btnEditTrailerFile, &QPushButton::clicked, this, [this] { editOverlays(true); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmMoreSet::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Any page outside 0..3 opens the first or last tab instead.
    PageControl->setCurrentIndex(std::clamp(setup_.page, 0, 3));
}

void TfrmMoreSet::buildWidgets()
{
    auto* root = new QVBoxLayout(this);
    setMinimumWidth(700);
    PageControl = named(new QTabWidget(this), "PageControl");
    root->addWidget(PageControl, 1);

    // One page: the check group with the file row, the extra row and the preview.
    const auto makePage = [this](const char* tabName, const char* groupName, QGroupBox*& group, const char* fileName,
                                 QLineEdit*& file, const char* browseName, QPushButton*& browse,
                                 const char* removeName, QPushButton*& remove, const char* previewName,
                                 QLabel*& preview) {
        auto* tab = new QWidget;
        tab->setObjectName(QLatin1String(tabName));
        auto* v = new QVBoxLayout(tab);
        group = named(new QGroupBox(tab), groupName);
        group->setCheckable(true);
        v->addWidget(group);
        auto* g = new QGridLayout(group);
        // Every group names its caption label "lblFile"; GetLanguage finds it by that name inside
        // each group, so the name must stay the same on all four pages.
        g->addWidget(named(new QLabel(group), "lblFile"), 0, 0);
        file = named(new QLineEdit(group), fileName);
        // Read-only: the file changes only through Browse, Remove or Backspace.
        file->setReadOnly(true);
        file->setMinimumWidth(300);
        g->addWidget(file, 0, 1);
        browse = button(group, browseName);
        remove = button(group, removeName);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(browse);
        buttons->addWidget(remove);
        g->addLayout(buttons, 0, 2);
        preview = previewLabel(group, previewName);
        // The preview spans all three columns of row 2; row 1 is left for the length row that
        // addPictureRows adds on the header and trailer pages.
        g->addWidget(preview, 2, 0, 1, 3, Qt::AlignHCenter);
        g->setColumnStretch(1, 1);
        g->setRowStretch(3, 1);
        // Tabs are added header, trailer, frame, background; GetLanguage sets tab texts by index
        // 0..3 and the constructor clamps the page to that range, so this order must hold.
        PageControl->addTab(tab, QString());
        // The grid is returned so the header and trailer pages can add their extra rows to it.
        return std::pair{tab, g};
    };

    // The header and trailer pages add Edit beside Browse and Remove, and their length row.
    const auto addPictureRows = [](QGroupBox* group, QGridLayout* g, const char* editName, QPushButton*& edit,
                                   const char* spinName, QSpinBox*& spin, const char* timeName) {
        edit = button(group, editName);
        // Edit is appended to the Browse and Remove row by finding that layout at grid cell (0,
        // 2), which depends on makePage having placed it there.
        qobject_cast<QHBoxLayout*>(g->itemAtPosition(0, 2)->layout())->addWidget(edit);
        spin = secondsSpin(group, spinName);
        auto* row = new QHBoxLayout;
        row->addWidget(named(new QLabel(group), timeName));
        row->addWidget(spin);
        // Both pages name this label "lblSecond"; GetLanguage looks it up inside each group
        // separately.
        row->addWidget(named(new QLabel(group), "lblSecond"));
        row->addSpacing(24);
        g->addLayout(row, 1, 0, 1, 3);
        // The row is returned so the caller can append the play-from-header check (header) or only
        // a stretch (trailer).
        return row;
    };
    auto [header, hg] = makePage("tabHeader", "gbAddHeader", gbAddHeader, "edtHeaderFile", edtHeaderFile,
                                 "btnSelectHeaderFile", btnSelectHeaderFile, "btnRemoveHeader", btnRemoveHeader,
                                 "ImageHeader", ImageHeader);
    tabHeader = header;
    QHBoxLayout* headerRow =
        addPictureRows(gbAddHeader, hg, "btnEditHeaderFile", btnEditHeaderFile, "sedtHeader", sedtHeader, "lblHeaderTime");
    chkMute = named(new QCheckBox(gbAddHeader), "chkMute");
    headerRow->addWidget(chkMute);
    headerRow->addStretch(1);
    auto [trailer, tg] = makePage("tabTrailer", "gbAddTrailer", gbAddTrailer, "edtTrailerFile", edtTrailerFile,
                                  "btnSelectTrailerFile", btnSelectTrailerFile, "btnRemoveTrailer", btnRemoveTrailer,
                                  "ImageTrailer", ImageTrailer);
    tabTrailer = trailer;
    addPictureRows(gbAddTrailer, tg, "btnEditTrailerFile", btnEditTrailerFile, "sedtTrailer", sedtTrailer,
                   "lblTrailerTime")
        ->addStretch(1);

    // The frame and background pages get no Edit button and no length row; page() gives their edit
    // as null.
    tabVideoFrame = makePage("tabVideoFrame", "gbAddVedioFrame", gbAddVedioFrame, "edtFrameImageFile",
                             edtFrameImageFile, "btnSelect", btnSelect, "btnRemoveFrame", btnRemoveFrame,
                             "ImageFrameImage", ImageFrameImage)
                        .first;
    tabAddBG = makePage("tabAddBG", "gbBG", gbBG, "edtBGFile", edtBGFile, "btnSelectBG", btnSelectBG, "btnRemoveBG",
                        btnRemoveBG, "ImageBG", ImageBG)
                   .first;

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = button(this, "btnOK");
    btnOK->setDefault(true);
    btnCancel = button(this, "btnCancel");
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
}

void TfrmMoreSet::GetLanguage()
{
    setWindowTitle(text("Selectfrm", "MoreFrmCaption").trimmed());
    const FixedAlbumTexts& fixed = fixedAlbumTexts();
    PageControl->setTabText(0, text("Selectfrm", "Header"));
    PageControl->setTabText(1, text("Selectfrm", "Trailer"));
    PageControl->setTabText(2, text("Selectfrm", "FrameCaption"));
    PageControl->setTabText(3, fixed.BackgroundTab);
    gbAddHeader->setTitle(text("Selectfrm", "AddHeader"));
    gbAddTrailer->setTitle(text("Selectfrm", "AddTrailer"));
    gbAddVedioFrame->setTitle(text("Selectfrm", "AddVideoFrame"));
    gbBG->setTitle(fixed.BackgroundGroup);
    const std::pair<QGroupBox*, QString> fileLabels[] = {{gbAddHeader, text("Selectfrm", "HeaderFile")},
                                                         {gbAddTrailer, text("Selectfrm", "TrailerFile")},
                                                         {gbAddVedioFrame, text("Selectfrm", "FrameFile")},
                                                         {gbBG, fixed.BackgroundFileLabel}};
    for (const auto& [group, caption] : fileLabels)
        group->findChild<QLabel*>(QStringLiteral("lblFile"))->setText(caption);
    gbAddHeader->findChild<QLabel*>(QStringLiteral("lblHeaderTime"))->setText(text("Selectfrm", "HeaderTime"));
    gbAddTrailer->findChild<QLabel*>(QStringLiteral("lblTrailerTime"))->setText(text("Selectfrm", "TrailerTime"));
    for (QGroupBox* g : {gbAddHeader, gbAddTrailer})
        g->findChild<QLabel*>(QStringLiteral("lblSecond"))->setText(text("Previewfrm", "Second"));
    chkMute->setText(text("Selectfrm", "FromHeader"));
    for (QPushButton* b : {btnEditHeaderFile, btnEditTrailerFile})
        b->setText(text("Selectfrm", "Edit"));
    for (QPushButton* b : {btnSelectHeaderFile, btnSelectTrailerFile, btnSelect, btnSelectBG})
        b->setText(text("Selectfrm", "SelectFrame"));
    for (QPushButton* b : {btnRemoveHeader, btnRemoveTrailer, btnRemoveFrame, btnRemoveBG})
        b->setText(text("Selectfrm", "RemoveFrame"));
    btnOK->setText(text("Main", "OK"));
    btnCancel->setText(text("Main", "Cancel"));
}

// Gathers one page's widgets so per-page code is written once; the edit is null for frame and
// background, which fileStateChanged checks before use.
TfrmMoreSet::Page TfrmMoreSet::page(ExtraPage p) const
{
    switch (p) {
    case ExtraPage::Header:
        return {gbAddHeader, edtHeaderFile, btnSelectHeaderFile, btnRemoveHeader, btnEditHeaderFile, ImageHeader};
    case ExtraPage::Trailer:
        return {gbAddTrailer, edtTrailerFile, btnSelectTrailerFile, btnRemoveTrailer, btnEditTrailerFile, ImageTrailer};
    case ExtraPage::Frame:
        return {gbAddVedioFrame, edtFrameImageFile, btnSelect, btnRemoveFrame, nullptr, ImageFrameImage};
    case ExtraPage::Background:
        break;
    }
    // Background is returned after the switch, so any value the cases do not list also maps to the
    // background page.
    return {gbBG, edtBGFile, btnSelectBG, btnRemoveBG, nullptr, ImageBG};
}

// Reads the controls back into a MoreSetForm, the reverse of the constructor's fill; btnOkClick
// hands it to moreSetOk.
MoreSetForm TfrmMoreSet::form() const
{
    MoreSetForm f;
    f.headerChecked = gbAddHeader->isChecked();
    f.headerFile = edtHeaderFile->text();
    f.headerSeconds = sedtHeader->value();
    f.playFromHeader = chkMute->isChecked();
    f.trailerChecked = gbAddTrailer->isChecked();
    f.trailerFile = edtTrailerFile->text();
    f.trailerSeconds = sedtTrailer->value();
    f.frameChecked = gbAddVedioFrame->isChecked();
    f.frameFile = edtFrameImageFile->text();
    f.backgroundChecked = gbBG->isChecked();
    f.backgroundFile = edtBGFile->text();
    return f;
}

void TfrmMoreSet::showPreview(QLabel* label, const QImage& image)
{
    // A null image clears the label, so no earlier picture stays on show.
    if (image.isNull()) {
        label->clear();
        return;
    }
    // Scaled to fit with its aspect ratio kept: a 720x576 picture in the 360x200 label becomes
    // 250x200.
    label->setPixmap(QPixmap::fromImage(image.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmMoreSet::fileStateChanged(ExtraPage p)
{
    const Page w = page(p);
    const QString file = w.file->text();
    // Remove and Edit follow extraFileUsable on the file text; an unusable text also clears the
    // preview.
    const bool usable = extraFileUsable(file);
    w.remove->setEnabled(usable);
    if (w.edit)
        w.edit->setEnabled(usable);
    if (!usable) {
        w.preview->clear();
        return;
    }
    // Header and trailer previews include the overlays currently held in extras_ for that page.
    if (p == ExtraPage::Header || p == ExtraPage::Trailer) {
        // Drawn as the video draws it: the picture with its overlays, at its own size.
        const bool trailer = isTrailer(p);
        const overlays::PictureEdits edits =
            trailer ? overlays::headerTrailerEdits(extras_.TrailerAddTexts, extras_.TrailerAddImages,
                                                   extras_.TrailerEdgeImage, extras_.TrailerEnableEdge)
                    : overlays::headerTrailerEdits(extras_.HeaderAddTexts, extras_.HeaderAddImages,
                                                   extras_.HeaderEdgeImage, extras_.HeaderEnableEdge);
        // The composed picture is kept in headerBitmap_ or trailerBitmap_, not only in the label;
        // btnOkClick fills it black when its page ends up disabled.
        QImage& bitmap = trailer ? trailerBitmap_ : headerBitmap_;
        LoadImage(file, bitmap, 0, 0, overlays::headerTrailerOverlays(edits));
        showPreview(w.preview, bitmap);
        return;
    }
    QImage picture;
    // Frame and background load at preview size; no picture or a PictureError leaves a null image,
    // which clears the preview.
    try {
        if (std::optional<QImage> loaded = loadPicture(file, kPreviewSize))
            picture = *loaded;
    } catch (const PictureError&) {
        picture = QImage();
    }
    showPreview(w.preview, picture);
}

void TfrmMoreSet::browse(ExtraPage p)
{
    const QString pictures = QStringLiteral("%1 (*.gif *.png *.jpg *.jpeg *.bmp);;GIF %2 (*.gif);;"
                                            "Portable Network Graphics (*.png);;JPEG %2 (*.jpg);;JPEG %2 (*.jpeg);;"
                                            "Bitmaps (*.bmp)")
                                 .arg(text("Dialog", "AllSupportedFile"), text("Dialog", "ImageFormat"));
    // The frame page offers only PNG; the other pages offer every listed format.
    const QString filter = p == ExtraPage::Frame ? QStringLiteral("Portable Network Graphics (*.png)") : pictures;
    // Each page keeps its own start folder, indexed by the ExtraPage value.
    const QString folder = setup_.folders[size_t(p)];
    // choosePicture, when set, replaces the Qt file dialog; existingFolder is applied only on the
    // Qt path.
    const QString file = setup_.choosePicture ? setup_.choosePicture(this, folder, filter)
                                              : QFileDialog::getOpenFileName(this, QString(),
                                                                             common::existingFolder(folder), filter);
    // A cancelled dialog gives an empty name and nothing changes.
    if (!file.isEmpty())
        chooseFile(p, file);
}

void TfrmMoreSet::chooseFile(ExtraPage p, const QString& file)
{
    // A refused picture keeps the old file and folder; its message shows only when showMessage is
    // set.
    const PictureChoice choice = checkChosenPicture(file);
    if (choice.refused) {
        if (setup_.services.showMessage)
            setup_.services.showMessage(choice.message, setup_.applicationTitle, true);
        return;
    }
    // The folder, with a trailing slash, is stored and reported through folderChosen before the
    // file is set.
    const QString folder = QFileInfo(file).absolutePath() + QLatin1Char('/');
    setup_.folders[size_t(p)] = folder;
    if (setup_.folderChosen)
        setup_.folderChosen(p, folder);
    // Setting the text fires textChanged, which redraws the preview through fileStateChanged.
    page(p).file->setText(file);
}

void TfrmMoreSet::editOverlays(bool trailer)
{
    const QString file = (trailer ? edtTrailerFile : edtHeaderFile)->text();
    // Edit does nothing while the file box holds no usable file.
    if (!extraFileUsable(file))
        return;
    // The record lives in a list of its own while the editor runs; the album's lists never see it.
    AlbumListModel record(AlbumListModel::Kind::Pictures);
    record.append(overlayRecord(extras_, trailer, file));
    editor::EditorSetup s = setup_.editor;
    s.pictures = &record;
    s.row = 0;
    s.page = 2;  // the added texts
    s.overlaysOnly = true;
    s.caption = trailer ? fixedAlbumTexts().TrailerEditCaption : fixedAlbumTexts().HeaderEditCaption;
    // The editor gets no store or show hooks from this dialog.
    s.storePicture = nullptr;
    s.showPicture = nullptr;
    editor::TfrmEdit dialog(std::move(s), this);
    // execDialog runs the editor when set, else it runs modally through exec.
    if (setup_.services.execDialog)
        setup_.services.execDialog(dialog);
    else
        dialog.exec();
    // What the editor's OK stored is kept at once, whatever this dialog's end.
    if (dialog.edited())
        takeOverlays(extras_, trailer, record.at(0));
    // Redrawn whatever the editor's outcome, so the preview shows any overlays just taken.
    fileStateChanged(trailer ? ExtraPage::Trailer : ExtraPage::Header);
}

bool TfrmMoreSet::eventFilter(QObject* watched, QEvent* e)
{
    // The file edits take no typing; Backspace empties the edit it is pressed in.
    if (e->type() == QEvent::KeyPress) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            const auto* key = static_cast<QKeyEvent*>(e);
            if (key->key() == Qt::Key_Backspace) {
                edit->clear();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmMoreSet::btnOkClick()
{
    // Built from the current extras_, so overlays taken from the editor are kept along with the
    // form's values.
    extras_ = moreSetOk(extras_, form());
    // A header or trailer left disabled by the form has its kept bitmap filled black.
    if (!extras_.HeaderEnabled)
        headerBitmap_.fill(Qt::black);
    if (!extras_.TrailerEnabled)
        trailerBitmap_.fill(Qt::black);
    accept();
}

}  // namespace album
