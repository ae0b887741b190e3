#pragma once
// The picture editor: one picture of the album's picture list with its transition, display
// mode, rotation and flips, added texts, added pictures and rim frame, a live 690 x 420
// preview in which texts are dragged and added pictures moved and resized, stepping to the
// previous or next picture, and Apply to All.
//
// - The preview draws what the video's copy gets, in the same order and with the same fonts
//   (EditorPreview.h); a font the machine lacks shows which font stands in.
// - Apply and OK write the picture being shown into its record and have the owner compose and
//   store its edited copy (storePicture), so the video always shows what was edited.
// - A text or file name holding an overlay separator is refused where it is typed.
// - A rim without a file, or whose file is gone, is no rim; the user is told once.
// - Apply to All runs ApplyToAllRun (worker threads) while the dialog waits with its gauge;
//   OK closes afterwards.
// The rules live in EditorModel.h; this form shows them and applies what they return.
// Main thread.

#include "album/dialogs/editor/EditorModel.h"
#include "album/dialogs/editor/EditorPreview.h"
#include "album/lists/AlbumListModel.h"
#include "platform/ui/ProgramEnvironment.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace platform::ui {
class TPicShow;
}

namespace album::editor {

class ApplyToAllRun;

struct EditorSetup {
    AlbumListModel* pictures = nullptr;
    int row = 0;       // the current edit record
    int page = 0;      // 0 transition, 1 rotation and flips, 2 texts, 3 pictures, 4 rim
    QString programFolder;  // ends with "/"
    QString applicationTitle;
    platform::ui::UiServices services;  // askYesNo, showMessage, openWebPage
    // Composes and stores a record's edited copy (EditedPicture.h or the window's own path).
    std::function<void(TMyRec& record)> storePicture;
    // Where edited copies are kept (ends with "/"): Apply to All stores the other pictures'
    // copies there from worker threads (EditedPicture.h), never through storePicture.
    QString editedFolder;
    // Shows a record's picture with its edits in the owner's preview, storing nothing (after
    // Previous and Next).
    std::function<void(const TMyRec& record)> showPicture;
    // The picture file dialog for Add Image: start folder; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& folder)> choosePicture;
    QString pictureFolder;  // where that dialog starts
    std::function<void(const QString& folder)> pictureFolderChosen;
    QUrl framePage;         // More Frame
    QImage transitionBackground;
    // A header or trailer: only its texts, added pictures and rim are edited, under this
    // caption, with no stepping, no Apply and no Apply to All.
    bool overlaysOnly = false;
    QString caption;        // replaces the usual caption when set
};

class TfrmEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEdit(EditorSetup setup, QWidget* parent = nullptr);
    ~TfrmEdit() override;

    // The record being edited, and whether any record was written.
    int currentRow() const { return row_; }
    bool edited() const { return edited_; }
    QString addTexts() const { return texts_.build(); }
    QString addImages() const { return images_.build(); }
    const overlays::EditorOverlayState& overlayState() const { return state_; }
    double previewScale() const { return rate_; }
    QPoint previewOffset() const { return place_.offset; }
    // What the preview shows now (the fitted picture with its edits).
    QImage previewImage() const { return shown_; }

    void GetAddTextParms(const QString& texts);
    void GetAddImageParms(const QString& images);
    void UpdatePreview();
    void ApplicationToCur();
    void btnOkClick();
    void btnCancelClick();
    // Previous (-1) and Next (+1).
    void stepPicture(int delta);
    void btnAddTextClick();
    void btnAddImageBrowerClick();
    void AddImageFile(const QString& file);
    void NotSameSizeHint();
    void GetImageEdge();

    // Controls by the names the rest of the album maker knows them.
    QTabWidget* PageControl1 = nullptr;
    QWidget* PanelPreview = nullptr;
    QLabel* ImagePreview = nullptr;
    platform::ui::TPicShow* PicShow = nullptr;
    QLabel* Image1 = nullptr;  // the text's place, and its drag image
    QLabel* Image2 = nullptr;  // the added picture's drag image
    QFrame* Bevel1 = nullptr;
    std::array<QLabel*, 8> Pf{};
    std::array<QFrame*, 8> Lf{};
    // Page 0
    QComboBox* spSkinComboBox1 = nullptr;  // transitions
    QComboBox* spSkinComboBox2 = nullptr;  // display mode
    QPushButton* btnPreview = nullptr;
    // Page 1
    QCheckBox* chbFlipReverse = nullptr;
    QCheckBox* chbVertReverse = nullptr;
    QCheckBox* chbTurnRigth = nullptr;
    QRadioButton* chbTurnRigth90 = nullptr;
    QRadioButton* chbTurnRigth180 = nullptr;
    QRadioButton* chbTurnRigth270 = nullptr;
    // Page 2
    QLineEdit* edtAddText = nullptr;
    QLabel* lblTextNote = nullptr;  // a refused text, a font that stands in
    QPushButton* btnAddText = nullptr;
    QListWidget* lstAddText = nullptr;
    QPushButton* btnDeleteText = nullptr;
    QPushButton* btnTextUp = nullptr;
    QPushButton* btnTextDown = nullptr;
    QSpinBox* edtTextLeft = nullptr;
    QSpinBox* edtTextTop = nullptr;
    QComboBox* cbxFontName = nullptr;
    QComboBox* cbxFontStyle = nullptr;
    QSpinBox* edtFontSize = nullptr;
    QSpinBox* edtTextStroke = nullptr;
    QPushButton* btnBeginColor = nullptr;
    QPushButton* btnEndColor = nullptr;
    QComboBox* cbxGradientDirection = nullptr;
    QSpinBox* edtTextAlpha = nullptr;
    // Page 3
    QPushButton* btnAddImageBrower = nullptr;
    QLineEdit* edtImageFile = nullptr;
    QLabel* lblImageNote = nullptr;
    QListWidget* lstAddImage = nullptr;
    QPushButton* btnDeleteImage = nullptr;
    QPushButton* btnImageUp = nullptr;
    QPushButton* btnImageDown = nullptr;
    QSpinBox* edtImageLeft = nullptr;
    QSpinBox* edtImageTop = nullptr;
    QSpinBox* edtHPecent = nullptr;
    QSpinBox* edtVPecent = nullptr;
    QCheckBox* chkKeepProportion = nullptr;
    QSpinBox* edtImageAlpha = nullptr;
    // Page 4
    QGroupBox* chkAddEdge = nullptr;
    QListWidget* spSkinHorzListBox1 = nullptr;
    QPushButton* btnMoreBorder = nullptr;
    // Buttons and the waiting panel
    QPushButton* btnPre = nullptr;
    QPushButton* btnNext = nullptr;
    QToolButton* btnApplyToAll = nullptr;
    QMenu* popupApplyToAll = nullptr;
    std::array<QAction*, kApplyItems> applyItems{};  // popupAll, popupTran, ... by ApplyItem
    QPushButton* btnApplication = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QWidget* PanelWait = nullptr;
    QLabel* lblWaitting = nullptr;
    QProgressBar* Gauge = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void reject() override;

private:
    class Loading;
    void buildWidgets();
    void GetLanguage();
    void connectControls();
    void loadRecord(const TMyRec& record);
    void fillOverlayList(QListWidget* list, const OverlayList& rows);
    void showTextControls(const TextControls& c);
    void showImageControls(const ImageControls& c);
    TextControls textControlsShown() const;
    ImageControls imageControlsShown() const;
    void textChanged();
    void textControlChanged();
    void imageControlChanged();
    void percentChanged(QSpinBox* changed);
    void overlayRowClicked(OverlayKind kind, int row);
    void overlayChecked(OverlayKind kind, int row, bool checked);
    void overlayMoved(OverlayKind kind, int delta);
    void overlayDeleted(OverlayKind kind);
    void pageBackgroundClicked();
    void rotationChanged();
    void rimChanged();
    void changedOnly();  // enables Apply
    void PageControl1Change();
    void GetRect();
    void UpdateFrameImage(bool show);
    void UpdateFrameImage1(const QRect& box, bool show);
    void placeLine(int i, QPoint a, QPoint b);
    void LoadImageToMove();
    void LoadImageToMove1();
    void runTransitionPreview();
    void startApplyToAll(bool closeWhenDone);
    void ApplyToAllDone(bool closeWhenDone);
    // Writes the picture shown into its record; store: have its edited copy made now.
    void writeCurrent(bool store = true);
    void warnRim(const QString& file);
    void selectFont(const QString& name);
    void setColourButton(QPushButton* b, uint32_t colour);
    void chooseColour(QPushButton* b);
    int CurrentRotation() const;
    EditorChoices choices() const;
    ApplyChoice applyChoice() const;
    overlays::PictureEdits previewEdits();
    bool blocked() const;
    bool textMouse(QEvent* e);
    bool imageMouse(QEvent* e);

    EditorSetup setup_;
    int row_ = 0;
    bool edited_ = false;
    int loading_ = 0;          // controls are being filled: their handlers do nothing
    bool proNexting_ = false;  // isBeingProNexted
    OverlayList texts_{OverlayKind::Text};
    OverlayList images_{OverlayKind::Image};
    QString EdgeFileName;
    QSet<QString> rimWarned_;
    EditorPreview preview_;
    overlays::EditorOverlayState state_;
    double rate_ = 1.0;
    PreviewPlace place_;
    QImage shown_;
    bool TextFrameShown = false;
    bool ImageFrameShown = false;
    bool ImageDragging = false;
    int HandleIndex = -1;
    QPoint Old;
    QPoint LastMousePoint;
    QPoint DragStartPoint;
    QImage DragImage;
    uint32_t colour1_ = 16777215, colour2_ = 12810270;
    QPointer<ApplyToAllRun> applyRun_;
};

}  // namespace album::editor
