/*
 * Runs the start dialog shown before converting. It shows the picture and music totals, one of two
 * groups of length-policy radio buttons, the picture and transition delays, the output name box
 * and three boxes for the extras. The constructor builds the widgets, sets their texts, fills them
 * from SelectSetup, places them and only then connects the signals. Leaving the name box is
 * checked in a queued call after the focus change. btnOkClick first runs any pending leave check,
 * then its own name check, saves the delays and profile row, and fills choices_; done clears
 * choices_ on any close but accept.
 */
#include "album/dialogs/start/SelectFrm.h"

#include "album/profiles/OutputOptions.h"
#include "album/dialogs/DialogControls.h"
#include "album/render/texts/AlbumTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace album {

namespace {

using dialogs::named;
using dialogs::text;

// Fixed dialog width; every control is placed by absolute geometry derived from it.
constexpr int kWidth = 680;
constexpr int kPolicyTop = 86;
// Both policy groups share one place, 86 from the top and 140 high, and only one is shown there at
// a time.
constexpr int kPolicyHeight = 140;

}  // namespace

TfrmSelect::TfrmSelect(SelectSetup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("frmSelect"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildWidgets();
    GetLanguage();

    // While Creating is set, spinChanged and cbxProfileChange return at once.
    Creating = true;
    // The setup's times are in millionths of a second and the spin boxes show seconds, so 3000000
    // becomes 3.0; setValue clamps values outside the spin box's range.
    sePictureDelay->setValue(setup_.PictureDelayTime / 1000000.0);
    seTransitionDelay->setValue(setup_.TransitionDelayTime / 1000000.0);
    for (const QString& title : setup_.profileTitles)
        cbxProfile->addItem(title);
    // The row is checked against profileLines, not profileTitles; an out-of-range index leaves the
    // combo on its first item and Profile unchanged.
    if (setup_.ProfileIndex >= 0 && setup_.ProfileIndex < setup_.profileLines.size()) {
        cbxProfile->setCurrentIndex(setup_.ProfileIndex);
        Profile = setup_.profileLines[setup_.ProfileIndex];
    }
    // placeControls has to run before UpdateStr, which moves and shows the policy groups that
    // placeControls placed and hid.
    placeControls();
    edtOutput->setText(setup_.OutputPath);
    OutputFileName = GetOutputFile(setup_.OutputPath, ext());
    edtOutputFile->setText(OutputFileName);
    const int pic = setup_.PicFirstIndex, music = setup_.MusicFirstIndex;
    // Indexes 0 to 3 pick a picture-first button, and music indexes 0 to 2 pick the button at 4 +
    // index; other values leave that group unticked.
    if (pic >= 0 && pic < 4)
        RadioButtons[pic]->setChecked(true);
    if (music >= 0 && music < 3)
        RadioButtons[4 + music]->setChecked(true);
    setExtrasEnabled(setup_.extrasEnabled);
    btnPreview->setEnabled(setup_.previewOffered);
    btnMore->setEnabled(setup_.extrasOffered);
    for (QCheckBox* c : {chkAddHeader, chkAddTrailer, chkAddVedioFrame})
        c->setEnabled(setup_.extrasOffered);
    UpdateStr();
    Creating = false;

    // The signals are connected only after the widgets are filled, so the initial values emit no
    // delaysChanged or profileIndexChanged.
    connect(sePictureDelay, &QDoubleSpinBox::valueChanged, this, &TfrmSelect::spinChanged);
    connect(seTransitionDelay, &QDoubleSpinBox::valueChanged, this, &TfrmSelect::spinChanged);
    connect(cbxProfile, &QComboBox::currentIndexChanged, this, &TfrmSelect::cbxProfileChange);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSelect::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmSelect::previewRequested);
    // More asks for the extras dialog at page 0, the same page the header box asks for.
    connect(btnMore, &QPushButton::clicked, this, [this] { emit moreRequested(0); });
}

void TfrmSelect::buildWidgets()
{
    lblImageTotal = named(new QLabel(this), "lblImageTotal");
    lblMusicTotal = named(new QLabel(this), "lblMusicTotal");
    ImageCompare = named(new QLabel(this), "ImageCompare");
    ImageCompare->setText(QStringLiteral("\u21C4"));
    lblImageMusic = named(new QLabel(this), "lblImageMusic");
    for (QLabel* l : {lblImageTotal, lblMusicTotal, lblImageMusic})
        l->setTextFormat(Qt::PlainText);

    gbPicFirst = named(new QGroupBox(this), "gbPicFirst");
    gbMusicFirst = named(new QGroupBox(this), "gbMusicFirst");
    static const char* const radioNames[] = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4",
                                             "RadioButton5", "RadioButton6", "RadioButton7"};
    auto* picLayout = new QVBoxLayout(gbPicFirst);
    auto* musicLayout = new QVBoxLayout(gbMusicFirst);
    for (int i = 0; i < 7; ++i) {
        QGroupBox* group = i < 4 ? gbPicFirst : gbMusicFirst;
        // Buttons 0 to 3 go into gbPicFirst and 4 to 6 into gbMusicFirst; the constructor and
        // btnOkClick rely on this same index split.
        RadioButtons[i] = named(new QRadioButton(group), radioNames[i]);
        (i < 4 ? picLayout : musicLayout)->addWidget(RadioButtons[i]);
    }
    picLayout->addStretch();
    musicLayout->addStretch();

    gbVideoSettings = named(new QGroupBox(this), "gbVideoSettings");
    lblVideoImgDispSet = named(new QLabel(gbVideoSettings), "lblVideoImgDispSet");
    lblPictureDelay = named(new QLabel(gbVideoSettings), "lblPictureDelay");
    lblTransitionDelay = named(new QLabel(gbVideoSettings), "lblTransitionDelay");
    sePictureDelay = named(new QDoubleSpinBox(gbVideoSettings), "sePictureDelay");
    seTransitionDelay = named(new QDoubleSpinBox(gbVideoSettings), "seTransitionDelay");
    sePictureDelay->setRange(0.2, 1000);
    seTransitionDelay->setRange(0.2, 10);
    for (QDoubleSpinBox* s : {sePictureDelay, seTransitionDelay}) {
        s->setSingleStep(0.2);
        s->setDecimals(1);
        // The C locale keeps the decimal separator a point whatever the system language.
        s->setLocale(QLocale::c());
    }
    auto* second1 = named(new QLabel(gbVideoSettings), "lblSecond1");
    auto* second2 = named(new QLabel(gbVideoSettings), "lblSecond2");
    lblVideoImgDispSet->setGeometry(12, 22, kWidth - 48, 20);
    lblPictureDelay->setGeometry(24, 48, 200, 24);
    sePictureDelay->setGeometry(228, 48, 90, 24);
    second1->setGeometry(324, 48, 100, 24);
    lblTransitionDelay->setGeometry(24, 78, 200, 24);
    seTransitionDelay->setGeometry(228, 78, 90, 24);
    second2->setGeometry(324, 78, 100, 24);

    chkAddHeader = named(new QCheckBox(this), "chkAddHeader");
    chkAddTrailer = named(new QCheckBox(this), "chkAddTrailer");
    chkAddVedioFrame = named(new QCheckBox(this), "chkAddVedioFrame");

    gbOutputFile = named(new QGroupBox(this), "gbOutputFile");
    lblFileName = named(new QLabel(gbOutputFile), "lblFileName");
    edtOutputFile = named(new QLineEdit(gbOutputFile), "edtOutputFile");
    lblFileName->setGeometry(12, 24, 110, 26);
    edtOutputFile->setGeometry(124, 24, kWidth - 160, 26);
    // Kept for their state only; never shown.
    lblFormats = named(new QLabel(gbOutputFile), "lblFormats");
    cbxProfile = named(new QComboBox(gbOutputFile), "cbxProfile");
    lblOutput = named(new QLabel(gbOutputFile), "lblOutput");
    edtOutput = named(new QLineEdit(gbOutputFile), "edtOutput");
    btnOpen = named(new QPushButton(gbOutputFile), "btnOpen");
    btnSettings = named(new QPushButton(gbOutputFile), "btnSettings");
    for (QWidget* w : std::initializer_list<QWidget*>{lblFormats, cbxProfile, lblOutput, edtOutput, btnOpen, btnSettings})
        w->hide();

    btnMore = named(new QPushButton(this), "btnMore");
    btnPreview = named(new QPushButton(this), "btnPreview");
    btnOK = named(new QPushButton(this), "btnOK");
    btnCancel = named(new QPushButton(this), "btnCancel");
    btnOK->setDefault(true);

    // The name box, the three extras boxes and the listed groups and labels all send their events
    // to eventFilter; for the groups and labels only mouse presses matter, because they take focus
    // off the name box.
    edtOutputFile->installEventFilter(this);
    for (QCheckBox* c : {chkAddHeader, chkAddTrailer, chkAddVedioFrame})
        c->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{gbPicFirst, gbMusicFirst, gbVideoSettings, gbOutputFile,
                                                      ImageCompare, lblImageTotal, lblMusicTotal, lblImageMusic})
        w->installEventFilter(this);
}

void TfrmSelect::GetLanguage()
{
    const QString caption = text("Selectfrm", "Caption");
    // An empty application title leaves the bare caption; otherwise the title reads "application
    // title - caption".
    setWindowTitle(setup_.applicationTitle.isEmpty() ? caption : setup_.applicationTitle + QStringLiteral(" - ") + caption);
    btnOK->setText(text("ToolBar", "StartConvert"));
    btnCancel->setText(text("Main", "Cancel"));
    btnPreview->setText(text("ToolBar", "StartPreview"));
    btnMore->setText(text("Selectfrm", "More"));
    gbPicFirst->setTitle(text("Selectfrm", "OutputMode"));
    gbMusicFirst->setTitle(text("Selectfrm", "OutputMode"));
    static const char* const policyKeys[] = {"PicL0", "PicL1", "PicL2", "PicL3",
                                             "MusicLonger0", "MusicLonger1", "MusicLonger2"};
    for (int i = 0; i < 7; ++i)
        RadioButtons[i]->setText(text("Optionsfrm", policyKeys[i]));
    gbVideoSettings->setTitle(text("Selectfrm", "VideoSettings"));
    lblVideoImgDispSet->setText(text("Selectfrm", "VideoImgDispSet"));
    lblPictureDelay->setText(text("Previewfrm", "Imagedisplaytime"));
    lblTransitionDelay->setText(text("Previewfrm", "ImageTranTime"));
    // Matches the two second labels by object name, so both get the same unit text.
    for (auto* l : gbVideoSettings->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^lblSecond"))))
        l->setText(text("Previewfrm", "Second"));
    sePictureDelay->setToolTip(text("Selectfrm", "PicDelayHint"));
    seTransitionDelay->setToolTip(text("Selectfrm", "TranDelayHint"));
    lblFormats->setText(text("Selectfrm", "Formats"));
    gbOutputFile->setTitle(text("Selectfrm", "OutputFile"));
    lblFileName->setText(text("Selectfrm", "FileName"));
    lblOutput->setText(text("Optionsfrm", "Output"));
    chkAddHeader->setText(text("Selectfrm", "AddHeader"));
    chkAddTrailer->setText(text("Selectfrm", "AddTrailer"));
    chkAddVedioFrame->setText(text("Selectfrm", "AddVideoFrame"));
}

void TfrmSelect::placeControls()
{
    const bool music = setup_.MusicCount > 0;
    // With music the dialog is 490 high, and the video settings, extras and output rows sit lower
    // to make room for the policy group and the comparison line; without music it is 316 high.
    const int height = music ? 490 : 316;
    const int videoTop = music ? 233 : 60;
    const int outputTop = music ? 385 : 212;
    setFixedSize(kWidth, height);
    lblImageTotal->setGeometry(16, 10, kWidth - 32, 20);
    lblMusicTotal->setGeometry(16, 32, kWidth - 32, 20);
    // An x of -300 parks a widget outside the dialog as well as hiding it.
    ImageCompare->setGeometry(music ? 16 : -300, 56, 20, 20);
    lblImageMusic->setGeometry(music ? 40 : -300 , 56, kWidth - 56, 20);
    lblImageMusic->setVisible(music);
    ImageCompare->setVisible(music);
    // Both groups start hidden; UpdateStr shows the one that fits.
    gbPicFirst->setGeometry(12, kPolicyTop, kWidth - 24, kPolicyHeight);
    gbMusicFirst->setGeometry(12, kPolicyTop, kWidth - 24, kPolicyHeight);
    gbPicFirst->hide();
    gbMusicFirst->hide();
    gbVideoSettings->setGeometry(12, videoTop, kWidth - 24, 112);
    // The extras boxes sit 33 pixels above the output group.
    const int checksTop = outputTop - 33;
    chkAddHeader->setGeometry(16, checksTop, 180, 24);
    chkAddTrailer->setGeometry(200, checksTop, 180, 24);
    chkAddVedioFrame->setGeometry(384, checksTop, 200, 24);
    gbOutputFile->setGeometry(12, outputTop, kWidth - 24, 60);
    const int buttonsTop = height - 38;
    btnMore->setGeometry(12, buttonsTop, 110, 28);
    // The buttons are 100 wide with 8 between them, right-aligned 12 from the edge: Preview at x
    // 352, OK at 460 and Cancel at 568.
    btnPreview->setGeometry(kWidth - 12 - 3 * 100 - 2 * 8, buttonsTop, 100, 28);
    btnOK->setGeometry(kWidth - 12 - 2 * 100 - 8, buttonsTop, 100, 28);
    btnCancel->setGeometry(kWidth - 12 - 100, buttonsTop, 100, 28);
}

void TfrmSelect::UpdateStr()
{
    // startTotals gives the three lines and the policy group that fits; when it gives neither
    // group, both stay hidden and parked at -300.
    const StartTotals t = startTotals(sePictureDelay->value(), seTransitionDelay->value(), setup_.PicCount,
                                      setup_.MusicCount, setup_.AudioDuration, setup_.timeLine);
    lblImageTotal->setText(t.imageTotal);
    lblMusicTotal->setText(t.musicTotal);
    lblImageMusic->setText(t.imageMusic);
    gbPicFirst->setVisible(t.group == PolicyGroup::PicFirst);
    gbMusicFirst->setVisible(t.group == PolicyGroup::MusicFirst);
    gbPicFirst->move(12, t.group == PolicyGroup::PicFirst ? kPolicyTop : -300);
    gbMusicFirst->move(12, t.group == PolicyGroup::MusicFirst ? kPolicyTop : -300);
}

void TfrmSelect::setDelays(double pictureDelayTime, double transitionDelayTime)
{
    // After construction, a changed value runs spinChanged, which emits delaysChanged back with
    // the same times.
    sePictureDelay->setValue(pictureDelayTime / 1000000.0);
    seTransitionDelay->setValue(transitionDelayTime / 1000000.0);
}

void TfrmSelect::setTimeLine(const AlbumTimeLine& timeLine)
{
    setup_.timeLine = timeLine;
    UpdateStr();
}

void TfrmSelect::setExtrasEnabled(const std::array<bool, 3>& enabled)
{
    // Only the ticks are set here; the user can never toggle these boxes, because eventFilter
    // swallows their clicks and keys.
    setup_.extrasEnabled = enabled;
    chkAddHeader->setChecked(enabled[0]);
    chkAddTrailer->setChecked(enabled[1]);
    chkAddVedioFrame->setChecked(enabled[2]);
}

void TfrmSelect::spinChanged()
{
    if (Creating)
        return;
    // Emits the delays in millionths of a second, the unit SelectSetup uses, then refreshes the
    // totals.
    emit delaysChanged(sePictureDelay->value() * 1000000.0, seTransitionDelay->value() * 1000000.0);
    UpdateStr();
}

void TfrmSelect::cbxProfileChange()
{
    const int index = cbxProfile->currentIndex();
    // Profile and the file name change only for valid rows of profileLines.
    if (Creating || index < 0 || index >= setup_.profileLines.size())
        return;
    emit profileIndexChanged(index);
    Profile = setup_.profileLines[index];
    // The name is rebuilt from OutputPath with the new profile's extension, so any name typed in
    // the box is replaced.
    OutputFileName = GetOutputFile(setup_.OutputPath, ext());
    edtOutputFile->setText(OutputFileName);
}

QString TfrmSelect::ext() const
{
    return GetOutputFileExt(Profile);
}

void TfrmSelect::focusNameBox()
{
    edtOutputFile->setFocus(Qt::OtherFocusReason);
    edtOutputFile->selectAll();
}

bool TfrmSelect::leaveOutputFile(bool cancelFocused)
{
    // Cleared first, so a queued check that runs later does nothing.
    leavePending_ = false;
    const NameLeave r = checkNameOnLeave(edtOutputFile->text(), ext(), setup_.OutputPath, OutputFileName, cancelFocused);
    const QString caption = setup_.applicationTitle;
    switch (r.action) {
    case NameLeave::Accept:
    case NameLeave::Propose:
        edtOutputFile->setText(r.boxText);
        return true;
    // Illegal puts the text from checkNameOnLeave in the box before reporting, while Exists keeps
    // the typed text; both return focus to the box and give false.
    case NameLeave::Illegal:
        edtOutputFile->setText(r.boxText);
        if (setup_.services.showMessage)
            setup_.services.showMessage(r.message, caption, true);
        focusNameBox();
        return false;
    case NameLeave::Exists:
        if (setup_.services.showMessage)
            setup_.services.showMessage(r.message, caption, true);
        focusNameBox();
        return false;
    }
    // Reached only for an action value outside the four cases.
    return true;
}

void TfrmSelect::btnOkClick()
{
    // A click on OK can come before the queued check of leaving the box has run.
    if (leavePending_ && !leaveOutputFile(false))
        return;
    // checkNameOnOk also takes setup_.sources into account. Refuse stops here, and AskOverwrite
    // goes on only after a yes; a missing askYesNo counts as no.
    const NameOk name = checkNameOnOk(edtOutputFile->text(), ext(), setup_.OutputPath, setup_.sources);
    const QString caption = setup_.applicationTitle;
    if (name.action == NameOk::Refuse) {
        if (setup_.services.showMessage)
            setup_.services.showMessage(name.message, caption, true);
        focusNameBox();
        return;
    }
    if (name.action == NameOk::AskOverwrite
        && !(setup_.services.askYesNo && setup_.services.askYesNo(name.message, caption))) {
        focusNameBox();
        return;
    }
    edtOutputFile->setText(name.fileName);

    if (setup_.settings) {
        // 'g' with 6 significant digits writes 3.2 as "3.2".
        setup_.settings->SaveOptionsToINI(QStringLiteral("PictureDelay"), QString::number(sePictureDelay->value(), 'g', 6));
        setup_.settings->SaveOptionsToINI(QStringLiteral("TransitionDelay"),
                                          QString::number(seTransitionDelay->value(), 'g', 6));
        setup_.settings->SaveOptionsToINI(QStringLiteral("ProfileIndex"), cbxProfile->currentIndex());
    }
    StartChoices c;
    // Converted back to millionths of a second: 3.2 becomes 3200000.
    c.PictureDelayTime = sePictureDelay->value() * 1000000.0;
    c.TransitionDelayTime = seTransitionDelay->value() * 1000000.0;
    c.OutputPath = setup_.OutputPath;
    c.OutputFileName = name.fileName;
    c.ProfileIndex = cbxProfile->currentIndex();
    c.Profile = Profile;
    std::array<bool, 4> pic{};
    std::array<bool, 3> music{};
    for (int i = 0; i < 4; ++i)
        pic[i] = RadioButtons[i]->isChecked();
    for (int i = 0; i < 3; ++i)
        music[i] = RadioButtons[4 + i]->isChecked();
    // The visible group decides which radio list counts; when gbPicFirst is hidden, the
    // music-first list is used.
    c.OutputMode = lengthPolicyTag(!gbPicFirst->isHidden(), pic, music);
    choices_ = c;
    accept();
}

void TfrmSelect::done(int r)
{
    // Any close other than accept leaves choices_ default-constructed.
    if (r != QDialog::Accepted)
        choices_ = StartChoices{};
    // Closing by any way keeps the profile row.
    if (setup_.settings && cbxProfile->currentIndex() >= 0)
        setup_.settings->SaveOptionsToINI(QStringLiteral("ProfileIndex"), cbxProfile->currentIndex());
    QDialog::done(r);
}

bool TfrmSelect::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == edtOutputFile) {
        if (e->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            // Focus moving to another window or into a popup does not count as entering the box,
            // so the text stays as it is.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // The extension is dropped while the user edits; leaveOutputFile later puts the
                // text from checkNameOnLeave back in the box.
                edtOutputFile->setText(bareOutputName(edtOutputFile->text(), ext()));
                // Queued on the box, so the selection is made after the focus change has been
                // handled.
                QTimer::singleShot(0, edtOutputFile, &QLineEdit::selectAll);
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // The warnings open after the focus change is over.
                const bool cancelFocused = QApplication::focusWidget() == btnCancel;
                leavePending_ = true;
                // cancelFocused is read now, because focus may have moved elsewhere by the time
                // the queued check runs.
                QTimer::singleShot(0, this, [this, cancelFocused] {
                    // leavePending_ is already false here when btnOkClick has run the check.
                    if (leavePending_)
                        leaveOutputFile(cancelFocused);
                });
            }
        } else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Return moves on to the picture delay instead of reaching the default OK button;
                // the focus loss then runs the leave check.
                sePictureDelay->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QDialog::eventFilter(watched, e);
    }
    // The three boxes show the extras and open their dialog; they never toggle themselves.
    const std::array<QCheckBox*, 3> checks{chkAddHeader, chkAddTrailer, chkAddVedioFrame};
    for (int page = 0; page < 3; ++page) {
        if (watched != checks[page])
            continue;
        // A disabled box falls through to the general handling below.
        if (!checks[page]->isEnabled())
            break;  // the extras dialog is not offered
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                return false;  // moving on with the keyboard stays possible
        }
        // Any other key, or a mouse press, asks for the extras dialog at this box's page, in the
        // order of checks.
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) {
            emit moreRequested(page);
            return true;
        }
        // The matching releases and double-clicks are swallowed too, so the box's tick never
        // changes.
        if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick
            || e->type() == QEvent::KeyRelease)
            return true;
    }
    // A press on a watched group or label while the name box has focus moves focus to OK, so the
    // leave check runs.
    if (e->type() == QEvent::MouseButtonPress && edtOutputFile->hasFocus())
        btnOK->setFocus(Qt::MouseFocusReason);
    return QDialog::eventFilter(watched, e);
}

void TfrmSelect::mousePressEvent(QMouseEvent* e)
{
    // So that the checks of leaving the name box run.
    if (edtOutputFile->hasFocus())
        btnOK->setFocus(Qt::MouseFocusReason);
    QDialog::mousePressEvent(e);
}

}  // namespace album
