/*
 * Shows the StoppedItems sections of a run in a dialog with a label, a wrapping list and an OK
 * button that accepts. UpdateLanguage sets the window title, the button text and the label's
 * default text. setSections then fills the list and can replace the label text.
 */
#include "converter/queue/windows/FinishedFrm.h"

#include "converter/queue/UiTextTable.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace converter {

TfrmFinished::TfrmFinished(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmFinished"));
    auto* layout = new QVBoxLayout(this);
    llbFile = new QLabel(this);
    llbFile->setObjectName(QStringLiteral("llbFile"));
    lbxErrFile = new QListWidget(this);
    lbxErrFile->setObjectName(QStringLiteral("lbxErrFile"));
    // A reason is read whole without scrolling sideways.
    lbxErrFile->setWordWrap(true);
    lbxErrFile->setTextElideMode(Qt::ElideNone);
    lbxErrFile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Adjust lays the items out again when the list resizes, so the wrapping follows the width.
    lbxErrFile->setResizeMode(QListView::Adjust);
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    layout->addWidget(llbFile);
    layout->addWidget(lbxErrFile, 1);
    layout->addWidget(btnOk, 0, Qt::AlignRight);
    resize(480, 260);
    UpdateLanguage();
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmFinished::UpdateLanguage()
{
    setWindowTitle(uiText(QStringLiteral("Finished"), QStringLiteral("Caption")));
    btnOk->setText(uiText(QStringLiteral("Finished"), QStringLiteral("OK")));
    llbFile->setText(uiText(QStringLiteral("Finished"), QStringLiteral("Title")));
}

// The list is emptied first. The first section's heading replaces the label text; each later
// heading becomes a bold line that is enabled but cannot be selected. Every section's lines follow
// its heading. With no sections, the label keeps its text.
void TfrmFinished::setSections(const QList<StoppedItems::Section>& sections)
{
    lbxErrFile->clear();
    for (int i = 0; i < sections.size(); ++i) {
        if (i == 0) {
            llbFile->setText(sections[i].heading);
        } else {
            auto* heading = new QListWidgetItem(sections[i].heading, lbxErrFile);
            heading->setFlags(Qt::ItemIsEnabled);
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
        }
        lbxErrFile->addItems(sections[i].lines);
    }
}

}  // namespace converter
