#pragma once
// The profile editor (TfrmSettings): a category and a profile chosen as in the main window,
// the profile's video and audio values in eight boxes, and the commands that store them
// ("Save as default", OK), give them to every task ("Apply to All") and keep user profiles
// (Save as, Modify, Delete). What the commands do to the profiles is ProfileEditorModel's;
// this window shows the boxes and asks. Created for one showing.

#include "converter/editing/ProfileEditorModel.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace converter::editing {

struct ProfileEditorServices {
    // An error message with an OK button (text, caption).
    std::function<void(const QString&, const QString&)> showError;
    // A Yes/No question (text, caption); true for Yes.
    std::function<bool(const QString&, const QString&)> askYesNo;
    // Shows the title dialog modally.
    std::function<void(QDialog&)> execDialog;
    // "Apply to All": the task's line, with the category and profile, to every task.
    std::function<void(const QString& line, int category, int profile)> applyToAll;
};

class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    TfrmSettings(ProfileEditorModel& model, ProfileEditorServices services, QWidget* owner = nullptr);

    void UpdateLanguage();
    // Whether OK closed it (its choice is the lists' category and profile).
    bool closedWithOk() const { return okClicked_; }
    ProfileEditorModel& model() { return model_; }
    // The boxes as they are now.
    ProfileBoxTexts boxTexts() const;

    QComboBox* cbxProfile1 = nullptr;
    QComboBox* cbxProfile2 = nullptr;
    QGroupBox* gbVideo = nullptr;
    QGroupBox* gbAudio = nullptr;
    QComboBox* cbxResolution = nullptr;
    QComboBox* cbxVEncoder = nullptr;
    QComboBox* cbxFrameRate = nullptr;
    QComboBox* cbxVBitRate = nullptr;
    QComboBox* cbxSampleRate = nullptr;
    QComboBox* cbxAEncoder = nullptr;
    QComboBox* cbxChannels = nullptr;
    QComboBox* cbxABitRate = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnApplyToAll = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QToolButton* btnSaveAs = nullptr;
    QMenu* saveAsMenu = nullptr;
    QAction* menuSaveAs = nullptr;
    QAction* menuDelete = nullptr;
    QAction* menuModify = nullptr;

    void btnDefaultClick();
    void btnOKClick();
    void btnApplyToAllClick();
    void menuSaveAsClick();
    void menuModifyClick();
    void menuDeleteClick();

private:
    void build();
    void showProfile();
    void UpdateEditShow();
    // Says why the first refused box is refused and focuses it; false then.
    bool validate();
    // The frame size box was left: a refused size is said once the focus change has finished,
    // unless a button's check said it first.
    void frameSizeLeft();
    QTimer* sizeNote_ = nullptr;
    void error(const QString& text, const QString& caption);

    ProfileEditorModel& model_;
    ProfileEditorServices services_;
    QList<QLabel*> labels_;
    bool userChose_ = false;
    bool okClicked_ = false;
    QString userKey_;   // CurUserDifinedCaption
};

}  // namespace converter::editing
