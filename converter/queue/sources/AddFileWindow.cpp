/*
 * A progress dialog for adding files: it shows a label and a gauge while a batch runs, then turns
 * into the list of files that could not be added. FCanClose controls closing. Until
 * showRejectedModal or OK sets it, closing the window or pressing Escape emits cancelRequested
 * instead of closing, so the batch's owner decides when the batch ends.
 */
#include "converter/queue/sources/AddFileWindow.h"

#include "common/FileNameBytes.h"
#include "converter/queue/UiTextTable.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace converter {

TfrmAddFile::TfrmAddFile(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAddFile"));
    // CustomizeWindowHint with only the title hint leaves out the title bar's buttons, so the user
    // closes the window through the close event or Escape.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Input to the main window waits while files are added; events keep flowing.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    llbFile = new QLabel(this);
    llbFile->setObjectName(QStringLiteral("llbFile"));
    llbFile->setTextFormat(Qt::PlainText);
    llbFile->setMinimumWidth(420);
    layout->addWidget(llbFile);
    spSkinGauge1 = new QProgressBar(this);
    spSkinGauge1->setObjectName(QStringLiteral("spSkinGauge1"));
    // A range of 0 to 0 shows a busy indicator until setGauge gives a real maximum.
    spSkinGauge1->setRange(0, 0);
    layout->addWidget(spSkinGauge1);
    lbxErrFile = new QListWidget(this);
    lbxErrFile->setObjectName(QStringLiteral("lbxErrFile"));
    lbxErrFile->hide();
    layout->addWidget(lbxErrFile, 1);
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->hide();
    layout->addWidget(btnOk, 0, Qt::AlignRight);
    connect(btnOk, &QPushButton::clicked, this, &TfrmAddFile::btnOkClick);
    UpdateLanguage();
}

void TfrmAddFile::UpdateLanguage()
{
    setWindowTitle(uiText(QStringLiteral("AddFile"), QStringLiteral("Title")));
    btnOk->setText(uiText(QStringLiteral("AddFile"), QStringLiteral("OK")));
    llbFile->setText(uiText(QStringLiteral("AddFile"), QStringLiteral("File")));
}

void TfrmAddFile::showFile(const QString& name)
{
    llbFile->setText(uiText(QStringLiteral("AddFile"), QStringLiteral("File")) + common::readableFileName(name));
}

void TfrmAddFile::setGauge(int value, int maximum)
{
    // The maximum is raised to at least 1 so that a zero maximum does not put the bar back into
    // busy mode, and the value is capped at it: setGauge(5, 0) shows 1 of 1.
    spSkinGauge1->setRange(0, std::max(maximum, 1));
    spSkinGauge1->setValue(std::min(value, std::max(maximum, 1)));
}

void TfrmAddFile::addRejected(const QString& fileName)
{
    lbxErrFile->addItem(fileName);
}

int TfrmAddFile::rejectedCount() const
{
    return lbxErrFile->count();
}

void TfrmAddFile::showRejectedModal()
{
    hide();
    lbxErrFile->show();
    btnOk->show();
    spSkinGauge1->hide();
    llbFile->setText(uiText(QStringLiteral("AddFile"), QStringLiteral("ErrFiles")));
    // FCanClose is set before exec so that OK, Escape and the close event all end the modal loop
    // instead of asking for a cancel.
    FCanClose = true;
    exec();
}

void TfrmAddFile::closeEvent(QCloseEvent* e)
{
    if (FCanClose) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
    emit cancelRequested();
}

void TfrmAddFile::reject()
{
    // Escape during a batch stops it instead of hiding the window.
    if (FCanClose)
        QDialog::reject();
    else
        emit cancelRequested();
}

void TfrmAddFile::btnOkClick()
{
    // Clearing the list means rejectedCount starts again from zero if the window is used for
    // another batch.
    lbxErrFile->clear();
    FCanClose = true;
    accept();
}

}  // namespace converter
