// The picture editor opened from the main window: Edit, Add Text, Add Rim and double clicks.
#include "apps/vexapro/VextoFrm.h"

#include "album/dialogs/editor/EditFrm.h"
#include "album/dialogs/editor/EditedPicture.h"
#include "album/render/pictures/PictureLoading.h"
#include "album/render/texts/AlbumTexts.h"
#include "apps/vexapro/VexaPictures.h"
#include "common/FolderScan.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>

namespace vexapro {

// Collects the settings that every editor opening shares: folders, services, web page and
// background picture. The folder callback updates both Options.DOD and the settings file, so the
// next chooser starts in the last folder used, even after a restart.
album::editor::EditorSetup TfrmVexto::editorSetup()
{
    album::editor::EditorSetup s;
    s.programFolder = ProgramFolder;
    s.applicationTitle = kApplicationTitle;
    s.services = env_;
    s.pictureFolder = Options.DOD;
    s.pictureFolderChosen = [this](const QString& folder) {
        Options.DOD = folder;
        settings().SaveFileNameToINI(QStringLiteral("DOD"), folder);
    };
    // QFileDialog::getOpenFileName returns an empty string when the user cancels. The starting
    // folder is passed through common::existingFolder before the dialog opens.
    s.choosePicture = [](QWidget* parent, const QString& folder) {
        const QString filter = QStringLiteral("%1 (*.gif *.png *.jpg *.jpeg *.bmp)")
                                   .arg(album::albumText(QStringLiteral("Dialog"), QStringLiteral("AllSupportedFile")));
        return QFileDialog::getOpenFileName(parent, QString(), common::existingFolder(folder), filter);
    };
    s.framePage = webEndpoint("FramePage", "Frame/index.php?id=201");
    s.transitionBackground = builtinImage(QStringLiteral("bjtimage"));
    return s;
}

// Opens the editor on the focused row of the picture list. The editor's page is passed through
// unchanged.
void TfrmVexto::EditImages(int page)
{
    const QModelIndex current = vsttree->currentIndex();
    // The editor is refused when editing is off, no row is focused, the row lies past the model's
    // end, or a conversion is running. The message asks the user to select a picture when the list
    // holds any, and to add one when it is empty.
    if (!CanEditImage || !current.isValid() || current.row() >= pictureModel->count() || Converting) {
        if (env_.showMessage)
            env_.showMessage(album::albumText(QStringLiteral("Dialog"),
                                              pictureModel->count() > 0 ? QStringLiteral("SelectImage")
                                                                        : QStringLiteral("AddImage")),
                             kApplicationTitle, false);
        return;
    }
    const int remembered = current.row();
    const bool fromEdit = page == 0;
    if (fromEdit)
        btnEdit->setEnabled(false);

    album::editor::EditorSetup s = editorSetup();
    s.pictures = pictureModel;
    s.row = remembered;
    // The Edit button is switched off only when the editor opens at page 0, as it does for Edit
    // and for a double click on the preview; UpdateListCommands runs once the dialog has closed.
    s.page = page;
    // Added pictures and rims are read once for every picture the editor stores.
    album::overlays::PictureFileCache pictures;
    // The cache is captured by reference. It is valid only while the dialog runs inside this call.
    s.storePicture = [this, &pictures](album::TMyRec& r) {
        // The window's own path: its source picture and, for the picture in the preview, the preview.
        if (!loadSource(r.OriginalImageFileName))
            return;
        showPreviewPic(r, r.Id == PreviewPicId, &pictures);
    };
    s.editedFolder = TempFolder;
    // The edits are drawn onto the loaded source and fitted to the preview label's size.
    // PreviewPicId is recorded only when fitting succeeds, so a failed fit leaves the earlier
    // preview and its id in place.
    s.showPicture = [this](const album::TMyRec& r) {
        if (!loadSource(r.OriginalImageFileName))
            return;
        QImage fitted;
        const QImage composed = album::overlays::composePicture(FSource, album::editor::editsOf(r)).image;
        if (album::FitPictureToPreview(fitted, composed, ImagePreview->width(), ImagePreview->height())) {
            ImagePreview->setPixmap(QPixmap::fromImage(fitted));
            ImagePreview->show();
            PreviewPicId = r.Id;
        }
    };

    album::editor::TfrmEdit dialog(s, this);
    if (env_.execDialog)
        env_.execDialog(dialog);
    else
        dialog.exec();

    // An edited picture shows again from its new copy when it is focused anew.
    if (dialog.edited())
        PreviewPicId.clear();
    // The remembered row is focused again only if it still exists. If the list has shrunk below
    // it, no row is refocused, but the commands are still updated.
    if (remembered < pictureModel->count()) {
        vsttree->setCurrentIndex(pictureModel->index(remembered, 0));
        pictureFocusChanged();
    }
    UpdateListCommands();
}

}  // namespace vexapro
