#pragma once
// The stopped-items window: the conversions the user stopped or that ended unfinished.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace converter {

class TfrmFinished : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFinished(QWidget* owner = nullptr);
    void UpdateLanguage();
    void setLines(const QStringList& lines);

    QLabel* llbFile = nullptr;
    QListWidget* lbxErrFile = nullptr;
    QPushButton* btnOk = nullptr;
};

}  // namespace converter
