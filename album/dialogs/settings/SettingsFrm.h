#pragma once
// The encoder-settings dialog: frame size, frame rate, video and audio encoder of the chosen
// album profile. OK rebuilds the profile line, stores it scrambled under the profile's row in
// [Profile] of the settings file and gives it as profile() (Tag 1); Default shows the shipped
// line of the profile in the boxes; Cancel changes nothing, also after Default.
//
// The rules live in EncoderSettingsRules; this form only shows them.

#include "album/dialogs/settings/EncoderSettingsRules.h"
#include "album/render/settings/AlbumSettings.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace album {

struct EncoderSettingsSetup {
    QString profile;         // the line in force for the profile
    QString shippedProfile;  // the line the program ships for it
    int profileIndex = 0;    // its row: the [Profile] key
    QString applicationTitle;
    const AlbumSettings* settings = nullptr;
};

class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSettings(EncoderSettingsSetup setup, QWidget* parent = nullptr);

    // 1 once OK was pressed, else 0.
    int Tag() const { return tag_; }
    // The line OK made; before OK the line the dialog was opened with.
    const QString& profile() const { return setup_.profile; }

    void SetParams(const QString& line);
    void btnOKClick();
    void btnDefualtClick();

    QLabel* lblResolution = nullptr;
    QLabel* lblFrameRate = nullptr;
    QLabel* lblVideoEncoder = nullptr;
    QLabel* lblAudioEncoder = nullptr;
    QComboBox* cboFrameSize = nullptr;
    QComboBox* cboFrameRate = nullptr;
    QComboBox* cboVEncoder = nullptr;
    QComboBox* cboAEncoder = nullptr;
    QLabel* lblNotes = nullptr;
    QPushButton* btnDefualt = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOK = nullptr;

private:
    void GetLanguage();
    std::array<QComboBox*, 4> boxes() const;

    EncoderSettingsSetup setup_;
    QString shown_;  // the line the boxes show: the profile, or the shipped line after Default
    EncoderChoices choices_;
    int tag_ = 0;
};

}  // namespace album
