/*
 * Builds the encoder-settings dialog in code: four labelled combo boxes in a grid, a wrapping
 * notes label, and Default, OK and Cancel buttons. SetParams remembers the shown line and refills
 * each box from encoderChoices. OK reads the current rows back through rebuildProfileLine against
 * that same shown line, so the boxes, choices_ and shown_ must stay in step. Only OK changes
 * anything: the profile line, the stored line when settings are given, and the tag.
 */
#include "album/dialogs/settings/SettingsFrm.h"

#include "album/dialogs/DialogControls.h"
#include "album/render/texts/AlbumTexts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace album {

using dialogs::named;
using dialogs::text;

TfrmSettings::TfrmSettings(EncoderSettingsSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), shown_(setup_.profile)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* grid = new QGridLayout;
    lblResolution = named(new QLabel(this), "lblResolution");
    lblVideoEncoder = named(new QLabel(this), "lblVideoEncoder");
    lblFrameRate = named(new QLabel(this), "lblFrameRate");
    lblAudioEncoder = named(new QLabel(this), "lblAudioEncoder");
    cboFrameSize = named(new QComboBox(this), "cboFrameSize");
    cboVEncoder = named(new QComboBox(this), "cboVEncoder");
    cboFrameRate = named(new QComboBox(this), "cboFrameRate");
    cboAEncoder = named(new QComboBox(this), "cboAEncoder");
    // The labels follow the order of boxes(), so each grid row pairs a label with its own box.
    QLabel* const labels[] = {lblResolution, lblVideoEncoder, lblFrameRate, lblAudioEncoder};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(labels[i], i, 0);
        grid->addWidget(boxes()[i], i, 1);
        boxes()[i]->setMinimumWidth(220);
        boxes()[i]->setMaxVisibleItems(16);
    }
    lblNotes = named(new QLabel(this), "lblNotes");
    lblNotes->setTextFormat(Qt::PlainText);
    lblNotes->setWordWrap(true);

    btnDefualt = named(new QPushButton(this), "btnDefualt");
    btnCancel = named(new QPushButton(this), "btnCancel");
    btnOK = named(new QPushButton(this), "btnOK");
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefualt);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(lblNotes);
    layout->addLayout(buttons);
    setFixedWidth(420);

    // GetLanguage needs every widget created first, since it sets each one's text.
    GetLanguage();
    SetParams(setup_.profile);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSettings::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDefualt, &QPushButton::clicked, this, &TfrmSettings::btnDefualtClick);
}

std::array<QComboBox*, 4> TfrmSettings::boxes() const
{
    // In the order of EncoderBox.
    return {cboFrameSize, cboVEncoder, cboFrameRate, cboAEncoder};
}

void TfrmSettings::GetLanguage()
{
    setWindowTitle(setup_.applicationTitle + QStringLiteral(" - ") + text("Settingsfrm", "Caption"));
    const QString colon = QStringLiteral(" : ");
    lblResolution->setText(text("Main", "Resolution") + colon);
    lblFrameRate->setText(text("Main", "FrameRate") + colon);
    lblVideoEncoder->setText(text("Main", "VideoEncoder") + colon);
    lblAudioEncoder->setText(text("Main", "AudioEncoder") + colon);
    btnDefualt->setText(text("Settingsfrm", "Default"));
    btnCancel->setText(text("Main", "Cancel"));
    btnOK->setText(text("Main", "OK"));
    const FixedAlbumTexts& fixed = fixedAlbumTexts();
    // The label is plain text, so the three notes are shown as written, one per line.
    lblNotes->setText(fixed.SettingsNotes + QLatin1Char('\n') + fixed.SettingsNote1 + QLatin1Char('\n') +
                      fixed.SettingsNote2);
}

void TfrmSettings::SetParams(const QString& line)
{
    shown_ = line;
    // The automatic text passed here must match the one passed on OK, or frameSizeOfRow would not
    // recognise the automatic row.
    choices_ = encoderChoices(line, fixedAlbumTexts().Automatic);
    for (int b = 0; b < 4; ++b) {
        QComboBox* box = boxes()[b];
        box->clear();
        box->addItems(choices_.boxes[b].rows);
        // A selection of -1 leaves the box with no current item. OK reads that back as -1, and the
        // line's own value is kept.
        box->setCurrentIndex(choices_.boxes[b].selected);
    }
}

void TfrmSettings::btnOKClick()
{
    std::array<int, 4> rows{};
    for (int b = 0; b < 4; ++b)
        rows[b] = boxes()[b]->currentIndex();
    // The line is rebuilt against shown_, not setup_.profile. After Default the choices come from
    // the shipped line, so its head and lists are the ones kept.
    setup_.profile = rebuildProfileLine(shown_, choices_, rows, fixedAlbumTexts().Automatic);
    // Without settings, the new line only reaches the caller through profile().
    if (setup_.settings)
        setup_.settings->saveProfileEdit(setup_.profileIndex, setup_.profile);
    // Tag() reports 1 from here on, telling the caller that OK was pressed.
    tag_ = 1;
    accept();
}

void TfrmSettings::btnDefualtClick()
{
    // Only the boxes change: the profile in force and the stored line wait for OK.
    SetParams(setup_.shippedProfile);
}

}  // namespace album
