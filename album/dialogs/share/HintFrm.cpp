/*
 * Builds and runs the modal hint dialog. The text has its CR LF and LF CR pairs turned into LF, is
 * counted in lines to choose the vertical scroll bar policy, and is shown read-only in a box whose
 * height is fixed at five lines. showHintDialog creates the dialog, follows the do-not-show-again
 * box through its toggled signal while exec runs, then deletes the dialog and returns the box's
 * last state.
 */
#include "album/dialogs/share/HintFrm.h"

#include "album/dialogs/DialogControls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace album {

using dialogs::named;

namespace {

// LF CR is replaced before CR LF, so "\n\r\n" becomes "\n\n".
QString plainLines(QString text)
{
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

int hintLineCount(const QString& text)
{
    const QString lines = plainLines(text);
    if (lines.isEmpty())
        return 0;
    // Counts LF and adds one for a last line with no LF: "a\nb" gives 2, "a\nb\n" also gives 2,
    // and an empty text gives 0.
    return int(lines.count(QLatin1Char('\n'))) + (lines.endsWith(QLatin1Char('\n')) ? 0 : 1);
}

bool hintShowsScrollBar(const QString& text)
{
    return hintLineCount(text) > 5;
}

TfrmHint::TfrmHint(const QString& caption, const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHint"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(caption);

    Image1 = named(new QLabel(this), "Image1");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setPlainText(plainLines(text));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(hintShowsScrollBar(text) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    // Five lines fit without scrolling.
    const int lineHeight = Memo1->fontMetrics().lineSpacing();
    // Five line spacings, plus the frame and the document margin on both sides, plus 2 pixels;
    // because the height is fixed, the box never grows with the text.
    Memo1->setFixedHeight(5 * lineHeight + 2 * Memo1->frameWidth() + 2 * int(Memo1->document()->documentMargin()) + 2);
    Memo1->setMinimumWidth(460);

    chbNoShowAgain = named(new QCheckBox(QStringLiteral("我已经知道，下次不用再提示"), this), "chbNoShowAgain");
    btnOK = named(new QPushButton(dialogs::text("Main", "OK"), this), "btnOK");
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addWidget(Memo1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chbNoShowAgain);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
}

bool TfrmHint::noShowAgain() const
{
    return chbNoShowAgain->isChecked();
}

bool showHintDialog(const QString& caption, const QString& text, QWidget* parent)
{
    // Made on the heap: whatever frees its parent while it waits frees it once. The box is
    // followed while the dialog is open, since the dialog may be gone when exec returns.
    QPointer<TfrmHint> dialog = new TfrmHint(caption, text, parent);
    bool ticked = false;
    // ticked is a local variable captured by reference, so the connection must not outlive this
    // call; it is tied to the dialog's own box, which the delete below destroys.
    QObject::connect(dialog->chbNoShowAgain, &QCheckBox::toggled, [&ticked](bool on) { ticked = on; });
    dialog->exec();
    // A QPointer that became null deletes nothing, so this holds whether or not the dialog
    // survived exec.
    delete dialog;
    return ticked;
}

}  // namespace album
