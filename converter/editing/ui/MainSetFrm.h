#pragma once
// Quorvid's preferences dialog (TfrmMainSet): the "CPU" page (tasks at once, priority,
// multi-threaded encoding) and the General page (after-done action, output and snapshot
// folders, snapshot format, live preview, automatic optimising and subtitles). OK takes the
// values into the program's options and [Options]; every close (OK, Cancel, the window's
// own) first checks both folders and keeps them. The running run, if any, keeps what it
// started with: the values take effect on the next run. Created for one showing.

#include "converter/editing/Preferences.h"
#include "converter/queue/FolderChoice.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace converter::editing {

struct PreferencesServices {
    QString settingsFile;
    ConverterOptions* options = nullptr;
    int processorCount = 1;
    // The main window's output folder box: read at opening, written by the close query.
    std::function<QString()> outputFolder;
    std::function<void(const QString&)> setOutputFolder;
    // OK changed the after-done action: the main window checks its menu item.
    std::function<void(int mode)> afterDoneChanged;
    // An error or information message (text, caption, error icon).
    std::function<void(const QString&, const QString&, bool error)> showMessage;
    // The folder dialog (title, start); empty when cancelled.
    std::function<QString(const QString&, const QString&)> chooseFolder;
    // The folder rule (CheckChosenFolder unless a test hands in its own).
    std::function<FolderState(const QString&)> checkFolder;
    // Whether encoder threads may run above normal priority here.
    std::function<bool()> canRaisePriority;
};

class TfrmMainSet : public QDialog {
    Q_OBJECT
public:
    TfrmMainSet(PreferencesServices services, QWidget* owner = nullptr);

    void UpdateLanguage();
    // The values the controls hold.
    PreferenceValues values() const;
    void btnOKClick();
    void edOutPathButtonClick();
    void edSnapshotButtonClick();
    // The close query: false keeps the dialog open. Both folders, and after OK the values,
    // are taken and written in one go; a settings file that cannot be written is said.
    bool FormCloseQuery(bool ok);

    QTabWidget* pages = nullptr;
    QComboBox* ThreadMode = nullptr;
    QButtonGroup* rgThreadPriority = nullptr;
    QCheckBox* chbMultiThreadingEncoding = nullptr;
    QComboBox* cmbAfterConversionDone = nullptr;
    QLineEdit* edOutPath = nullptr;
    QToolButton* btnOutPath = nullptr;
    QLineEdit* edSnapshot = nullptr;
    QToolButton* btnSnapshot = nullptr;
    QButtonGroup* rgImageFormats = nullptr;
    QCheckBox* chbRealTimePreview = nullptr;
    QCheckBox* chbCheckNewVer = nullptr;
    QCheckBox* chkAutoOpt = nullptr;
    QCheckBox* chbAutoLoadSubtitle = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void load();
    QString browse(const QString& titleKey, const QString& start);
    // The close query's check of one folder box: says why and focuses it when refused.
    bool folderRefused(QLineEdit* box, bool snapshot);

    PreferencesServices services_;
    QList<std::pair<QWidget*, const char*>> texts_;
};

}  // namespace converter::editing
