/*
 * Builds the options dialog from the main window's option fields and carries its two actions. The
 * folder button checks the output folder, stores it at once outside OK and announces it through
 * folderChosen. OK turns the combo and check states into the values to store via optionsToStore,
 * writes them through the settings object and accepts. Cancel only rejects, so a folder stored
 * before stays stored. Without settings, OK writes nothing but still accepts, and the caller reads
 * choices() and outputPath() from the widgets.
 */
#include "album/dialogs/options/OptionsFrm.h"

#include "album/dialogs/DialogControls.h"
#include "common/FolderScan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace album {

using dialogs::named;
using dialogs::text;

namespace {

// Fills a combo with count texts whose keys are keyPrefix followed by the index, e.g. prefix
// AfterDone and count 6 give AfterDone0 to AfterDone5.
QComboBox* listOf(QWidget* parent, const char* name, const char* keyPrefix, int count)
{
    auto* box = named(new QComboBox(parent), name);
    for (int i = 0; i < count; ++i)
        box->addItem(text("Optionsfrm", (QByteArray(keyPrefix) + QByteArray::number(i)).constData()));
    return box;
}

}  // namespace

TfrmOptions::TfrmOptions(OptionsSetup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(setup_.applicationTitle + QStringLiteral(" - ") + text("Optionsfrm", "Caption"));
    auto* layout = new QVBoxLayout(this);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(text("Optionsfrm", "Output"), this));
    // Read-only: the path changes only through the folder button, which checks it first.
    edtOutput = named(new QLineEdit(setup_.options.OutputPath, this), "edtOutput");
    edtOutput->setReadOnly(true);
    folderRow->addWidget(edtOutput, 1);
    btnOutput = named(new QPushButton(QStringLiteral("..."), this), "btnOutput");
    folderRow->addWidget(btnOutput);
    layout->addLayout(folderRow);

    auto* afterRow = new QHBoxLayout;
    afterRow->addWidget(new QLabel(text("Optionsfrm", "AfterDone"), this));
    afterRow->addSpacing(5);
    // Six entries, while optionsToStore keeps only indexes 0 to 2 for the settings file.
    cbAfterDone = listOf(this, "cbAfterDone", "AfterDone", 6);
    afterRow->addWidget(cbAfterDone, 1);
    layout->addLayout(afterRow);

    gbOutputMode = named(new QGroupBox(text("Optionsfrm", "OutputMode"), this), "gbOutputMode");
    auto* modes = new QVBoxLayout(gbOutputMode);
    modes->addWidget(new QLabel(text("Optionsfrm", "PicLengther"), gbOutputMode));
    cbPicFirst = listOf(gbOutputMode, "cbPicFirst", "PicL", 4);
    modes->addWidget(cbPicFirst);
    modes->addWidget(new QLabel(text("Optionsfrm", "MusicLonger"), gbOutputMode));
    cbMusicFirst = listOf(gbOutputMode, "cbMusicFirst", "MusicLonger", 3);
    modes->addWidget(cbMusicFirst);
    layout->addWidget(gbOutputMode);

    chbAutoUpdate = named(new QCheckBox(text("Optionsfrm", "AutoDetect"), this), "chbAutoUpdate");
    chkSaveLoadList = named(new QCheckBox(text("Optionsfrm", "SaveLoadList"), this), "chkSaveLoadList");
    chkTensile = named(new QCheckBox(text("Optionsfrm", "Tensile"), this), "chkTensile");
    chkAutoAddLRC = named(new QCheckBox(text("Optionsfrm", "AutoAddLRC"), this), "chkAutoAddLRC");
    for (QCheckBox* b : {chbAutoUpdate, chkSaveLoadList, chkTensile, chkAutoAddLRC})
        layout->addWidget(b);

    layout->addLayout(dialogs::okCancelRow(this, btnOK, btnCancel));

    const AlbumOptions& o = setup_.options;
    cbAfterDone->setCurrentIndex(o.AfterDoneIndex);
    cbPicFirst->setCurrentIndex(o.PicFirstIndex);
    cbMusicFirst->setCurrentIndex(o.MusicFirstIndex);
    chkSaveLoadList->setChecked(o.AutoSaveLoadList);
    chkTensile->setChecked(o.Tensile);
    chkAutoAddLRC->setChecked(o.AutoAddLRC);
    // A hidden auto-update box still carries its stored state, and choices() reports it, so OK
    // writes the value it came in with.
    chbAutoUpdate->setVisible(!setup_.hideAutoUpdate);
    chbAutoUpdate->setChecked(o.AutoUpdateChecked);

    connect(btnOutput, &QPushButton::clicked, this, &TfrmOptions::edtOutputButtonClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmOptions::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

OptionsChoices TfrmOptions::choices() const
{
    OptionsChoices c;
    c.AfterDoneIndex = cbAfterDone->currentIndex();
    c.PicFirstIndex = cbPicFirst->currentIndex();
    c.MusicFirstIndex = cbMusicFirst->currentIndex();
    c.AutoUpdateChecked = chbAutoUpdate->isChecked();
    c.AutoSaveLoadList = chkSaveLoadList->isChecked();
    c.Tensile = chkTensile->isChecked();
    c.AutoAddLRC = chkAutoAddLRC->isChecked();
    return c;
}

QString TfrmOptions::outputPath() const
{
    return edtOutput->text();
}

void TfrmOptions::edtOutputButtonClick()
{
    // Without a folder service the button does nothing.
    if (!setup_.services.chooseFolder)
        return;
    // The folder dialog starts from whatever common::existingFolder returns for the current path.
    QString folder = setup_.services.chooseFolder(text("Optionsfrm", "SelOutPutDir"),
                                                  common::existingFolder(edtOutput->text()));
    if (folder.isEmpty())
        return;
    // The slash is added before the check and is part of what is stored and emitted, e.g.
    // /home/u/out becomes /home/u/out/.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // A refused folder leaves the edit, the settings file and the signal untouched. The message
    // key comes from outputFolderRefusalKey, e.g. SelCDROM for a folder on an optical disc.
    const QString refusal = outputFolderRefusalKey(checkOutputFolder(folder));
    if (!refusal.isEmpty()) {
        if (setup_.services.showMessage)
            setup_.services.showMessage(albumText(QStringLiteral("Optionsfrm"), refusal), setup_.applicationTitle, true);
        return;
    }
    edtOutput->setText(folder);
    // Stored under OPP right away, so a later Cancel does not undo it.
    if (setup_.settings)
        setup_.settings->SaveFileNameToINI(QStringLiteral("OPP"), folder);
    emit folderChosen(folder);
}

void TfrmOptions::btnOKClick()
{
    if (setup_.settings) {
        // AutoSaveLoadList is written when the key was stored before or the box is now ticked, so
        // an unticked box never creates the key.
        const OptionsToStore s = optionsToStore(choices(), !setup_.options.AutoSaveLoadListNeverStored);
        const AlbumSettings& f = *setup_.settings;
        // AfterDone is written only for indexes 0 to 2; a higher choice reaches the caller through
        // choices() alone.
        if (s.AfterDone)
            f.SaveOptionsToINI(QStringLiteral("AfterDone"), *s.AfterDone);
        f.SaveOptionsToINI(QStringLiteral("PicFirst"), s.PicFirst);
        f.SaveOptionsToINI(QStringLiteral("MusicFirst"), s.MusicFirst);
        f.SaveOptionsToINI(QStringLiteral("AutoUpdate"), s.AutoUpdate ? 1 : 0);
        if (s.AutoSaveLoadList)
            f.SaveOptionsToINI(QStringLiteral("AutoSaveLoadList"), *s.AutoSaveLoadList ? 1 : 0);
        f.SaveOptionsToINI(QStringLiteral("Tensile"), s.Tensile ? 1 : 0);
        f.SaveOptionsToINI(QStringLiteral("AutoAddLRC"), s.AutoAddLRC ? 1 : 0);
    }
    accept();
}

}  // namespace album
