#pragma once
// The start dialog: the picture and music totals, the length policy, the picture and
// transition times and the output file name, shown modally just before a video is made. Its
// result is choices(): OutputMode 0 when it was cancelled. Time changes reach the main window
// at once through delaysChanged (also when the dialog is cancelled later); OK writes the times
// and the profile row into the settings file, closing by any way the profile row.
//
// The rules live in StartRules; this form only shows them and applies what they return.

#include "album/dialogs/start/StartRules.h"
#include "album/render/settings/AlbumSettings.h"
#include "platform/ui/ProgramEnvironment.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace album {

// What the dialog starts from: the main window's fields at the time of Start.
struct SelectSetup {
    double PictureDelayTime = 3000000;     // microseconds
    double TransitionDelayTime = 1000000;  // microseconds
    QString OutputPath;                    // ends with "/"
    QStringList profileTitles;             // the main window's profile combo
    QStringList profileLines;              // the profile line of each row
    int ProfileIndex = 0;
    int PicCount = 0;
    int MusicCount = 0;
    int64_t AudioDuration = 0;
    int PicFirstIndex = 0;
    int MusicFirstIndex = 1;
    std::array<bool, 3> extrasEnabled{};   // header, trailer, album frame
    AlbumTimeLine timeLine;                // where the header puts the songs
    bool previewOffered = false;           // the effect preview can open (btnPreview)
    bool extrasOffered = false;            // the extras dialog can open (btnMore and the boxes)
    QStringList sources;                   // the album's own files, never overwritten
    QString applicationTitle;
    const AlbumSettings* settings = nullptr;
    platform::ui::UiServices services;     // askYesNo and showMessage are used
};

class TfrmSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelect(SelectSetup setup, QWidget* parent = nullptr);

    // After the dialog has closed: OutputMode 0 when it was cancelled.
    StartChoices choices() const { return choices_; }
    int Tag() const { return choices_.OutputMode; }

    void UpdateStr();
    // Reloads both spin edits, after the preview may have changed the times.
    void setDelays(double pictureDelayTime, double transitionDelayTime);
    // The three check boxes show the album extras (after the header and trailer dialog).
    void setExtrasEnabled(const std::array<bool, 3>& enabled);
    // The header's place for the songs anew (after the header and trailer dialog): the totals follow.
    void setTimeLine(const AlbumTimeLine& timeLine);
    // The album's files anew (the header and trailer dialog may have chosen others).
    void setSources(const QStringList& sources) { setup_.sources = sources; }
    void btnOkClick();

    QLabel* lblImageTotal = nullptr;
    QLabel* lblMusicTotal = nullptr;
    QLabel* lblImageMusic = nullptr;
    QLabel* ImageCompare = nullptr;
    QGroupBox* gbPicFirst = nullptr;
    QGroupBox* gbMusicFirst = nullptr;
    std::array<QRadioButton*, 7> RadioButtons{};  // RadioButton1 .. RadioButton7
    QGroupBox* gbVideoSettings = nullptr;
    QLabel* lblVideoImgDispSet = nullptr;
    QLabel* lblPictureDelay = nullptr;
    QLabel* lblTransitionDelay = nullptr;
    QDoubleSpinBox* sePictureDelay = nullptr;
    QDoubleSpinBox* seTransitionDelay = nullptr;
    QCheckBox* chkAddHeader = nullptr;
    QCheckBox* chkAddTrailer = nullptr;
    QCheckBox* chkAddVedioFrame = nullptr;
    QGroupBox* gbOutputFile = nullptr;
    QLabel* lblFileName = nullptr;
    QLineEdit* edtOutputFile = nullptr;
    QLabel* lblFormats = nullptr;
    QComboBox* cbxProfile = nullptr;
    QLabel* lblOutput = nullptr;
    QLineEdit* edtOutput = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnSettings = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnMore = nullptr;

signals:
    // The times in microseconds, as soon as a spin edit changes.
    void delaysChanged(double pictureDelayTime, double transitionDelayTime);
    void profileIndexChanged(int index);
    // The slide-show preview; the receiver calls setDelays afterwards.
    void previewRequested();
    // The header, trailer, frame and background dialog on a page (0 header, 1 trailer,
    // 2 frame); the receiver calls setExtrasEnabled afterwards.
    void moreRequested(int page);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void done(int r) override;

private:
    void buildWidgets();
    void GetLanguage();
    void placeControls();
    void spinChanged();
    void cbxProfileChange();
    // The checks of leaving the name box; false when the box keeps the focus.
    bool leaveOutputFile(bool cancelFocused);
    QString ext() const;
    void focusNameBox();

    SelectSetup setup_;
    StartChoices choices_;
    QString Profile;
    QString OutputFileName;
    bool Creating = true;
    bool leavePending_ = false;
};

}  // namespace album
