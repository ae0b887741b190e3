#pragma once
// The add-file window: the file being added and a gauge while a batch runs, afterwards the
// list of files that could not be loaded. It keeps the main window from input while it is
// up; closing it during a batch asks the batch to stop.

#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace converter {

class TfrmAddFile : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddFile(QWidget* owner = nullptr);

    void UpdateLanguage();
    // Label [AddFile] "File" + name.
    void showFile(const QString& name);
    void setGauge(int value, int maximum);
    void addRejected(const QString& fileName);
    int rejectedCount() const;
    // Turns the window into the rejected list (label [AddFile] "ErrFiles", list and OK
    // shown, gauge hidden) and shows it modally.
    void showRejectedModal();

    bool FCanClose = false;

    QLabel* llbFile = nullptr;
    QProgressBar* spSkinGauge1 = nullptr;
    QListWidget* lbxErrFile = nullptr;
    QPushButton* btnOk = nullptr;

signals:
    // The user closed the window while the batch was running.
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void btnOkClick();
};

}  // namespace converter
