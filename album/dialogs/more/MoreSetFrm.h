#pragma once
// The "More output settings" dialog of the start dialog: the album's header picture (with its
// length, its overlays and whether the music starts under it), its trailer picture, the album
// frame drawn over every frame and the background picture, on four pages.
//
// - extras() is what the album keeps afterwards: after OK the pages' choices (MoreSetRules);
//   after Cancel the extras as they came in, except header and trailer overlays stored by the
//   picture editor's OK, which are kept at once.
// - A chosen picture the renderer cannot read is refused with its reason, the page unchanged.
// - The header and trailer previews are drawn by the renderer's loader with their overlays, as
//   the video draws them.
// The rules live in MoreSetRules; this form shows them and applies what they return.
// Main thread.

#include "album/dialogs/editor/EditFrm.h"
#include "album/dialogs/more/MoreSetRules.h"
#include "platform/ui/ProgramEnvironment.h"

#include <QDialog>
#include <QImage>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace album {

struct MoreSetSetup {
    AlbumExtras extras;
    int page = 0;                        // 0 header, 1 trailer, 2 frame, 3 background
    QString applicationTitle;
    platform::ui::UiServices services;   // showMessage, execDialog
    // The picture file dialog: start folder and filter; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& folder, const QString& filter)> choosePicture;
    std::array<QString, 4> folders;      // where Browse starts on each page
    std::function<void(ExtraPage page, const QString& folder)> folderChosen;
    // The picture editor as the main window sets it up; the dialog adds the record and page.
    editor::EditorSetup editor;
};

class TfrmMoreSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMoreSet(MoreSetSetup setup, QWidget* parent = nullptr);

    AlbumExtras extras() const { return extras_; }
    // The prepared header and trailer pictures (black when switched off by OK).
    QImage headerBitmap() const { return headerBitmap_; }
    QImage trailerBitmap() const { return trailerBitmap_; }
    MoreSetForm form() const;

    // Browse after its file dialog: the chosen file, refused when it cannot be read.
    void chooseFile(ExtraPage page, const QString& file);
    // Edit: the picture editor on the header's or trailer's overlays.
    void editOverlays(bool trailer);
    void btnOkClick();

    QTabWidget* PageControl = nullptr;
    QWidget* tabHeader = nullptr;
    QWidget* tabTrailer = nullptr;
    QWidget* tabVideoFrame = nullptr;
    QWidget* tabAddBG = nullptr;
    QGroupBox* gbAddHeader = nullptr;
    QLineEdit* edtHeaderFile = nullptr;
    QPushButton* btnSelectHeaderFile = nullptr;
    QPushButton* btnRemoveHeader = nullptr;
    QPushButton* btnEditHeaderFile = nullptr;
    QSpinBox* sedtHeader = nullptr;
    QCheckBox* chkMute = nullptr;
    QLabel* ImageHeader = nullptr;
    QGroupBox* gbAddTrailer = nullptr;
    QLineEdit* edtTrailerFile = nullptr;
    QPushButton* btnSelectTrailerFile = nullptr;
    QPushButton* btnRemoveTrailer = nullptr;
    QPushButton* btnEditTrailerFile = nullptr;
    QSpinBox* sedtTrailer = nullptr;
    QLabel* ImageTrailer = nullptr;
    QGroupBox* gbAddVedioFrame = nullptr;
    QLineEdit* edtFrameImageFile = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnRemoveFrame = nullptr;
    QLabel* ImageFrameImage = nullptr;
    QGroupBox* gbBG = nullptr;
    QLineEdit* edtBGFile = nullptr;
    QPushButton* btnSelectBG = nullptr;
    QPushButton* btnRemoveBG = nullptr;
    QLabel* ImageBG = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Page {
        QGroupBox* group = nullptr;
        QLineEdit* file = nullptr;
        QPushButton* browse = nullptr;
        QPushButton* remove = nullptr;
        QPushButton* edit = nullptr;  // header and trailer only
        QLabel* preview = nullptr;
    };
    void buildWidgets();
    void GetLanguage();
    void browse(ExtraPage page);
    void fileStateChanged(ExtraPage page);
    void showPreview(QLabel* label, const QImage& image);
    Page page(ExtraPage p) const;

    MoreSetSetup setup_;
    AlbumExtras extras_;
    QImage headerBitmap_, trailerBitmap_;
};

}  // namespace album
