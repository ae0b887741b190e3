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

void TfrmFinished::setLines(const QStringList& lines)
{
    lbxErrFile->clear();
    lbxErrFile->addItems(lines);
}

}  // namespace converter
