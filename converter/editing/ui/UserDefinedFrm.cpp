/*
 * Builds a modal title prompt that closes only when the caller's callback accepts the typed title.
 * Cancel rejects the dialog without calling the callback.
 */
#include "converter/editing/ui/UserDefinedFrm.h"

#include "converter/queue/UiTextTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace converter::editing {

TfrmUserDefined::TfrmUserDefined(const QString& caption, const QString& title,
                                 std::function<bool(const QString&)> onOk, QWidget* owner)
    : QDialog(owner), onOk_(std::move(onOk))
{
    setObjectName(QStringLiteral("frmUserDefined"));
    setWindowTitle(caption);
    // Looks up the label and button captions in the Saveas section of the UI text table.
    const auto text = [](const char* key) { return uiText(QStringLiteral("Saveas"), QLatin1String(key)); };
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(text("Title"), this);
    edTitle = new QLineEdit(title, this);
    edTitle->setObjectName(QStringLiteral("edTitle"));
    edTitle->setMinimumWidth(280);
    // The buddy lets the label's mnemonic move focus to the title box.
    label->setBuddy(edTitle);
    row->addWidget(label);
    row->addWidget(edTitle, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(text("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // The default button, so Enter in the title box runs btnOKClick.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(text("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmUserDefined::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmUserDefined::btnOKClick()
{
    const QString title = edTitle->text();
    // An empty title, or a missing callback, never closes the dialog, and the callback is never
    // called with an empty title.
    if (!title.isEmpty() && onOk_ && onOk_(title)) {
        accept();
        return;
    }
    // On refusal, focus returns to the box so the user can edit the title.
    edTitle->setFocus();
}

}  // namespace converter::editing
