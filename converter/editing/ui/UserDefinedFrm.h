#pragma once
// The title dialog of a user profile (TfrmUserDefined): one title box. OK hands the title to
// the caller's check, which does the saving; the dialog closes only when the check says so,
// so an empty or refused title keeps it open with the focus on the box.

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace converter::editing {

class TfrmUserDefined : public QDialog {
    Q_OBJECT
public:
    // onOk gets the title and gives true when the dialog may close.
    TfrmUserDefined(const QString& caption, const QString& title, std::function<bool(const QString&)> onOk,
                    QWidget* owner = nullptr);

    QLineEdit* edTitle = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnOKClick();
    std::function<bool(const QString&)> onOk_;
};

}  // namespace converter::editing
