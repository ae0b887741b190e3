#pragma once
// The stopped-items window at the end of a run: the tasks the run's set-up refused, and the
// conversions the user stopped or that ended unfinished, in one list. The first part's heading
// is the window's label, a later one a line of the list; long reasons wrap.

#include "converter/queue/run/EndOfRun.h"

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
    void setSections(const QList<StoppedItems::Section>& sections);

    QLabel* llbFile = nullptr;
    QListWidget* lbxErrFile = nullptr;
    QPushButton* btnOk = nullptr;
};

}  // namespace converter
