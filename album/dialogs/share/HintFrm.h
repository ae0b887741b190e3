#pragma once
// The hint dialog: a picture, the hint text in a read-only box and the box that stops the hint
// from being shown again; the caller stores that choice. The text box shows a vertical scroll
// bar once the hint has more than five lines (and a long line wraps where it must), never a
// horizontal one.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace album {

// The hint's lines: LF CR, CR LF and LF each end one.
int hintLineCount(const QString& text);
// More than five lines always show the vertical scroll bar.
bool hintShowsScrollBar(const QString& text);

class TfrmHint : public QDialog {
    Q_OBJECT
public:
    TfrmHint(const QString& caption, const QString& text, QWidget* parent = nullptr);

    bool noShowAgain() const;

    QLabel* Image1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* chbNoShowAgain = nullptr;
    QPushButton* btnOK = nullptr;
};

// Shows the hint modally over parent; true when its do-not-show-again box was ticked.
bool showHintDialog(const QString& caption, const QString& text, QWidget* parent);

}  // namespace album
