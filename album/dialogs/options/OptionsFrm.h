#pragma once
// VexaPro's options dialog: the output folder, the action after a video is made, the default
// length policies of the start dialog, the automatic update check, list saving, portrait
// stretching and lyric attaching. A folder chosen with the folder button is checked and stored
// at once (folderChosen tells the main window); OK writes the rest into [options] and the caller
// takes choices(); Cancel stores nothing more. The rules live in OptionsRules.

#include "album/dialogs/options/OptionsRules.h"
#include "album/render/settings/AlbumSettings.h"
#include "platform/ui/ProgramEnvironment.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace album {

struct OptionsSetup {
    AlbumOptions options;           // the main window's fields
    bool hideAutoUpdate = false;    // the program was started with an argument
    QString applicationTitle;
    const AlbumSettings* settings = nullptr;
    platform::ui::UiServices services;  // chooseFolder and showMessage are used
};

class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOptions(OptionsSetup setup, QWidget* parent = nullptr);

    OptionsChoices choices() const;
    QString outputPath() const;
    void edtOutputButtonClick();
    void btnOKClick();

    QLineEdit* edtOutput = nullptr;
    QPushButton* btnOutput = nullptr;
    QComboBox* cbAfterDone = nullptr;
    QGroupBox* gbOutputMode = nullptr;
    QComboBox* cbPicFirst = nullptr;
    QComboBox* cbMusicFirst = nullptr;
    QCheckBox* chbAutoUpdate = nullptr;
    QCheckBox* chkSaveLoadList = nullptr;
    QCheckBox* chkTensile = nullptr;
    QCheckBox* chkAutoAddLRC = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

signals:
    // A folder the button chose and the settings file now holds, ending with "/".
    void folderChosen(const QString& folder);

private:
    OptionsSetup setup_;
};

}  // namespace album
