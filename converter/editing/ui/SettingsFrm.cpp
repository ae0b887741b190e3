/*
 * Builds and runs the profile editor dialog. build() creates the profile lists, two groups of four
 * combo boxes and the button row, and UpdateLanguage() fills every caption from the UI text table.
 * Whenever the catalog's profile index changes, showProfile() refills the boxes from the line the
 * model picks, and UpdateEditShow() makes the numeric boxes editable only for the user category.
 * Each storing command first runs validate(), then hands boxTexts() to ProfileEditorModel.
 * Messages and questions go through the ProfileEditorServices callbacks, and a command whose
 * callback is unset shows or asks nothing.
 */
#include "converter/editing/ui/SettingsFrm.h"

#include "converter/editing/ui/UserDefinedFrm.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/profiles/ProfileComboBinding.h"
#include "converter/queue/profiles/ProfileLine.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace converter::editing {

namespace {

// Looks up a caption in the table's Settings section by key.
QString settingsText(const char* key)
{
    return uiText(QStringLiteral("Settings"), QLatin1String(key));
}

// Looks up a caption in the table's Dialog section by key.
QString dialogText(const char* key)
{
    return uiText(QStringLiteral("Dialog"), QLatin1String(key));
}

QComboBox* combo(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(150);
    return c;
}

// Replaces a box's items and selection; edit text is set only on editable boxes, where it may
// differ from every item.
void fill(QComboBox* box, const ProfileBox& b)
{
    box->clear();
    box->addItems(b.items);
    box->setCurrentIndex(b.index);
    if (box->isEditable())
        box->setEditText(b.text);
}

}  // namespace

// build() must run before UpdateLanguage(), which writes into the widgets it creates.
TfrmSettings::TfrmSettings(ProfileEditorModel& model, ProfileEditorServices services, QWidget* owner)
    : QDialog(owner), model_(model), services_(std::move(services))
{
    setObjectName(QStringLiteral("frmSettings"));
    build();
    UpdateLanguage();
    // The user's own choice in a list shows the table's line; set before the lists follow it.
    for (QComboBox* c : {cbxProfile1, cbxProfile2})
        connect(c, &QComboBox::activated, this, [this] { userChose_ = true; });
    BindProfileCombos(cbxProfile1, cbxProfile2, model_.lists(), {});
    connect(&model_.lists(), &ProfileCatalog::profileIndexChanged, this, &TfrmSettings::showProfile);
    // Empty open mode leaves nothing to apply to; btnApplyToAllClick checks this again.
    btnApplyToAll->setEnabled(!model_.emptyOpenMode());
    // The first fill; later fills follow profileIndexChanged.
    showProfile();
}

void TfrmSettings::build()
{
    auto* layout = new QVBoxLayout(this);
    auto* profileRow = new QHBoxLayout;
    auto* profileLabel = new QLabel(this);
    profileLabel->setObjectName(QStringLiteral("lblProfile"));
    cbxProfile1 = combo("cbxProfile1", this);
    cbxProfile2 = combo("cbxProfile2", this);
    cbxProfile2->setMinimumWidth(260);
    profileRow->addWidget(profileLabel);
    profileRow->addWidget(cbxProfile1);
    profileRow->addWidget(cbxProfile2, 1);
    layout->addLayout(profileRow);

    // Each row's label takes its object name from the row key, which UpdateLanguage later uses as
    // the text key; both groups use "Encoder" and "BitRate", so those labels share their captions.
    const auto group = [this](const char* name, QList<std::pair<const char*, QComboBox*>> rows) {
        auto* g = new QGroupBox(this);
        g->setObjectName(QLatin1String(name));
        auto* grid = new QGridLayout(g);
        for (int i = 0; i < rows.size(); ++i) {
            auto* label = new QLabel(g);
            label->setObjectName(QLatin1String(rows[i].first));
            label->setBuddy(rows[i].second);
            // The combo box moves from the dialog into the group that lays it out.
            rows[i].second->setParent(g);
            grid->addWidget(label, i, 0);
            grid->addWidget(rows[i].second, i, 1);
            labels_ << label;
        }
        return g;
    };
    cbxResolution = combo("cbxResolution", this);
    cbxVEncoder = combo("cbxVEncoder", this);
    cbxFrameRate = combo("cbxFrameRate", this);
    cbxVBitRate = combo("cbxVBitRate", this);
    cbxSampleRate = combo("cbxSampleRate", this);
    cbxAEncoder = combo("cbxAEncoder", this);
    cbxChannels = combo("cbxChannels", this);
    cbxABitRate = combo("cbxABitRate", this);
    gbVideo = group("gbVideo", {{"Resolution", cbxResolution}, {"Encoder", cbxVEncoder},
                                {"FrameRate", cbxFrameRate}, {"BitRate", cbxVBitRate}});
    gbAudio = group("gbAudio", {{"SampleRate", cbxSampleRate}, {"Encoder", cbxAEncoder},
                                {"Channel", cbxChannels}, {"BitRate", cbxABitRate}});
    auto* groups = new QHBoxLayout;
    groups->addWidget(gbVideo);
    groups->addWidget(gbAudio);
    layout->addLayout(groups);

    auto* buttons = new QHBoxLayout;
    btnSaveAs = new QToolButton(this);
    btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
    btnSaveAs->setPopupMode(QToolButton::InstantPopup);
    saveAsMenu = new QMenu(btnSaveAs);
    menuSaveAs = saveAsMenu->addAction(QString());
    menuSaveAs->setObjectName(QStringLiteral("menuSaveAs"));
    menuDelete = saveAsMenu->addAction(QString());
    menuDelete->setObjectName(QStringLiteral("menuDelete"));
    menuModify = saveAsMenu->addAction(QString());
    menuModify->setObjectName(QStringLiteral("menuModify"));
    btnSaveAs->setMenu(saveAsMenu);
    btnDefault = new QPushButton(this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    btnApplyToAll = new QPushButton(this);
    btnApplyToAll->setObjectName(QStringLiteral("btnApplyToAll"));
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSaveAs);
    buttons->addWidget(btnDefault);
    buttons->addStretch(1);
    buttons->addWidget(btnApplyToAll);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Told after the focus change has finished, then the box gets the focus back.
    sizeNote_ = new QTimer(this);
    sizeNote_->setSingleShot(true);
    // A zero interval runs the check after the events already queued, that is, after the focus has
    // moved on.
    sizeNote_->setInterval(0);
    connect(sizeNote_, &QTimer::timeout, this, [this] {
        const ProfileBoxRefusal refused = model_.frameSizeRefusal(boxTexts());
        if (refused.field == ProfileBoxField::None)
            return;
        error(refused.message, dialogText("CaptionError"));
        // The focus returns to the refused frame size box.
        cbxResolution->setFocus();
    });
    connect(btnDefault, &QPushButton::clicked, this, &TfrmSettings::btnDefaultClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSettings::btnOKClick);
    connect(btnApplyToAll, &QPushButton::clicked, this, &TfrmSettings::btnApplyToAllClick);
    // Cancel closes without storing anything.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(menuSaveAs, &QAction::triggered, this, &TfrmSettings::menuSaveAsClick);
    connect(menuModify, &QAction::triggered, this, &TfrmSettings::menuModifyClick);
    connect(menuDelete, &QAction::triggered, this, &TfrmSettings::menuDeleteClick);
}

void TfrmSettings::UpdateLanguage()
{
    setWindowTitle(settingsText("Title"));
    if (auto* l = findChild<QLabel*>(QStringLiteral("lblProfile")))
        l->setText(settingsText("Profile"));
    gbVideo->setTitle(settingsText("Video"));
    gbAudio->setTitle(settingsText("Audio"));
    // Each row label reads its caption through its object name.
    for (QLabel* l : labels_)
        l->setText(settingsText(l->objectName().toLatin1().constData()));
    btnDefault->setText(settingsText("Default"));
    btnApplyToAll->setText(settingsText("Applytoall"));
    btnOK->setText(settingsText("OK"));
    btnCancel->setText(settingsText("Cancel"));
    btnSaveAs->setText(settingsText("SaveAs"));
    menuSaveAs->setText(settingsText("SaveAs"));
    menuDelete->setText(settingsText("Menu_Delete"));
    menuModify->setText(settingsText("Menu_Modify"));
}

void TfrmSettings::showProfile()
{
    // userChose_ tells the model whether the user picked this line from a list.
    const QString line = model_.shownLine(userChose_);
    // Editability is set first, because fill() writes edit text only into editable boxes.
    UpdateEditShow();
    const ProfileBoxes b = GetProfileOptions(line, model_.originalText());
    fill(cbxResolution, b.resolution);
    fill(cbxVEncoder, b.videoEncoder);
    fill(cbxFrameRate, b.frameRate);
    fill(cbxVBitRate, b.videoBitRate);
    fill(cbxSampleRate, b.sampleRate);
    fill(cbxAEncoder, b.audioEncoder);
    fill(cbxABitRate, b.audioBitRate);
    cbxChannels->clear();
    // Channel items are rebuilt every time: the original-text item followed by two table captions,
    // and b.channel indexes these three.
    cbxChannels->addItems({model_.originalText(), settingsText("Channel1"), settingsText("Channel2")});
    cbxChannels->setCurrentIndex(b.channel);
    // A disabled video group is reported by boxTexts() as videoEnabled false.
    gbVideo->setEnabled(b.videoEnabled);
    // An empty key means the profile is not the user's own, which disables Delete and Modify.
    userKey_ = model_.userProfileKey(line);
    menuDelete->setEnabled(!userKey_.isEmpty());
    menuModify->setEnabled(!userKey_.isEmpty());
}

void TfrmSettings::UpdateEditShow()
{
    // The user's own profiles take typed values; the shipped ones offer their items only.
    const bool typed = model_.userCategoryChosen();
    for (QComboBox* box : {cbxResolution, cbxFrameRate, cbxVBitRate, cbxABitRate}) {
        // Boxes already in the wanted state are skipped, so the completer, validator and
        // connection are set up only when a box becomes editable.
        if (box->isEditable() == typed)
            continue;
        box->setEditable(typed);
        if (!typed)
            continue;
        // A typed number is kept as typed: "300" never grows into the list's "3000".
        box->setCompleter(nullptr);
        if (box == cbxResolution) {
            box->lineEdit()->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9*]*")), box));
            // Leaving the frame size box schedules sizeNote_'s deferred check.
            connect(box->lineEdit(), &QLineEdit::editingFinished, this, &TfrmSettings::frameSizeLeft);
        }
    }
}

ProfileBoxTexts TfrmSettings::boxTexts() const
{
    ProfileBoxTexts t;
    t.resolution = cbxResolution->currentText();
    t.videoEncoder = cbxVEncoder->currentText();
    t.frameRate = cbxFrameRate->currentText();
    t.videoBitRate = cbxVBitRate->currentText();
    t.sampleRate = cbxSampleRate->currentText();
    t.audioEncoder = cbxAEncoder->currentText();
    // A box with no selection (-1) is reported as channel 0.
    t.channel = std::max(0, cbxChannels->currentIndex());
    t.audioBitRate = cbxABitRate->currentText();
    t.videoEnabled = gbVideo->isEnabled();
    return t;
}

// Shows nothing when no showError callback was given.
void TfrmSettings::error(const QString& text, const QString& caption)
{
    if (services_.showError)
        services_.showError(text, caption);
}

void TfrmSettings::frameSizeLeft()
{
    sizeNote_->start();
}

bool TfrmSettings::validate()
{
    // A button's check says it now: the note of the box just left is not said again.
    sizeNote_->stop();
    const ProfileBoxRefusal refused = model_.validate(boxTexts());
    QComboBox* box = nullptr;
    // The refused field picks which box gets the focus.
    switch (refused.field) {
    case ProfileBoxField::None:
        return true;
    case ProfileBoxField::Resolution:
        box = cbxResolution;
        break;
    case ProfileBoxField::FrameRate:
        box = cbxFrameRate;
        break;
    case ProfileBoxField::VideoBitRate:
        box = cbxVBitRate;
        break;
    case ProfileBoxField::AudioBitRate:
        box = cbxABitRate;
        break;
    }
    box->setFocus();
    error(refused.message, dialogText("CaptionError"));
    return false;
}

void TfrmSettings::btnDefaultClick()
{
    if (!validate())
        return;
    // Stores with the second argument true, and a refusal message keeps the dialog open; on
    // success the focus moves to OK and the dialog stays open.
    if (const ProfileChangeOutcome r = model_.store(boxTexts(), true); !r.message.isEmpty()) {
        error(r.message, dialogText("CaptionError"));
        return;
    }
    btnOK->setFocus();
}

void TfrmSettings::btnOKClick()
{
    if (!validate())
        return;
    // A user profile the file did not take keeps the editor open, as a refused value does.
    if (const ProfileChangeOutcome r = model_.store(boxTexts(), model_.userCategoryChosen()); !r.message.isEmpty()) {
        error(r.message, dialogText("CaptionError"));
        return;
    }
    // closedWithOk() reports this after the dialog returns.
    okClicked_ = true;
    accept();
}

void TfrmSettings::btnApplyToAllClick()
{
    if (model_.emptyOpenMode() || !validate())
        return;
    // Stores with false and applies the resulting line only when it is not empty; the dialog stays
    // open.
    const QString line = model_.store(boxTexts(), false).line;
    if (services_.applyToAll && !line.isEmpty())
        services_.applyToAll(line, model_.lists().categoryIndex(), model_.lists().profileIndex());
}

void TfrmSettings::menuSaveAsClick()
{
    if (!validate())
        return;
    // Taken once, so the save uses the texts validate() just accepted.
    const ProfileBoxTexts boxes = boxTexts();
    // Answers no when askYesNo is unset.
    const auto confirm = [this](const QString& title) {
        return services_.askYesNo
               && services_.askYesNo(uiTexts().format(QStringLiteral("Dialog"), QStringLiteral("SaveProfile"), {title}),
                                     dialogText("SaveProfileCaption"));
    };
    TfrmUserDefined titleDialog(
        uiText(QStringLiteral("Saveas"), QStringLiteral("WinTitle")), cbxProfile2->currentText(),
        [&](const QString& title) {
            const ProfileTitleOutcome r = model_.saveAs(title, boxes, confirm);
            if (!r.message.isEmpty())
                error(r.message, dialogText("CaptionError"));
            // Returning true lets the title dialog close; that happens only when the profile was
            // saved or overwritten.
            return r.kind == ProfileTitleOutcome::Kind::Saved || r.kind == ProfileTitleOutcome::Kind::Overwritten;
        },
        this);
    // Set before the title dialog runs, so a list change the save causes is shown as the user's
    // choice.
    userChose_ = true;
    if (services_.execDialog)
        services_.execDialog(titleDialog);
}

void TfrmSettings::menuModifyClick()
{
    if (userKey_.isEmpty())
        return;
    // Copied because showProfile(), run on a list change during the dialog, rewrites userKey_.
    const QString old = userKey_;
    TfrmUserDefined titleDialog(
        QStringLiteral("Modify Profile"), old,
        [&](const QString& title) {
            const ProfileTitleOutcome r = model_.rename(old, title);
            // A successful rename closes the title dialog without a message.
            if (r.kind == ProfileTitleOutcome::Kind::Saved)
                return true;
            if (!r.message.isEmpty())
                error(r.message, dialogText("SaveProfileCaption"));
            // A title that exists closes the dialog after saying so; one that cannot be a
            // title keeps it open.
            return AcceptableProfileTitle(title);
        },
        this);
    userChose_ = true;
    if (services_.execDialog)
        services_.execDialog(titleDialog);
}

void TfrmSettings::menuDeleteClick()
{
    // Deletes only a user profile, and only after a Yes; without askYesNo nothing is deleted.
    if (userKey_.isEmpty() || !services_.askYesNo
        || !services_.askYesNo(dialogText("DeleteProfile"), dialogText("DeleteProfileCaption")))
        return;
    userChose_ = true;
    const ProfileChangeOutcome r = model_.remove(userKey_);
    // The boxes are refreshed before any error is shown, so they reflect the list after the
    // removal attempt.
    showProfile();
    if (!r.message.isEmpty())
        error(r.message, dialogText("CaptionError"));
}

}  // namespace converter::editing
