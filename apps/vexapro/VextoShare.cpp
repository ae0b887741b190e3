// The main window's encoder-settings and share commands.

#include "apps/vexapro/VextoFrm.h"

#include "album/dialogs/settings/SettingsFrm.h"
#include "album/dialogs/share/ShareFrm.h"
#include "album/render/texts/AlbumTexts.h"
#include "common/IniFile.h"
#include "platform/net/Addresses.h"

#include <QAction>
#include <QPushButton>

namespace vexapro {

void TfrmVexto::bindSettingsAndShare()
{
    connect(btnSettings, &QPushButton::clicked, this, &TfrmVexto::btnSettingsClick);
    connect(btnShare, &QPushButton::clicked, this, &TfrmVexto::btnShareClick);
    if (auto* a = findChild<QAction*>(QStringLiteral("menuShare")))
        connect(a, &QAction::triggered, this, &TfrmVexto::btnShareClick);
    UpdateListCommands();
}

void TfrmVexto::btnSettingsClick()
{
    if (!currentCommands().encoderSettings || inLongLoop())
        return;
    album::EncoderSettingsSetup s;
    s.profile = Profile;
    s.shippedProfile = Profiles.shipped.value(ProfileIndex, Profile);
    s.profileIndex = ProfileIndex;
    s.applicationTitle = kApplicationTitle;
    s.settings = settings_.get();
    album::TfrmSettings dialog(std::move(s), this);
    if (env_.execDialog)
        env_.execDialog(dialog);
    if (dialog.Tag() != 1 || ProfileIndex < 0 || ProfileIndex >= Profiles.count())
        return;
    Profiles.current[ProfileIndex] = dialog.profile();
    // The combo's descriptions follow the new line; the row stays chosen.
    fillProfileCombo();
}

void TfrmVexto::btnShareClick()
{
    ShowShareDialog(kApplicationTitle + QStringLiteral(" - ") + album::fixedAlbumTexts().Share,
                    QStringLiteral("Share"), 1, QStringLiteral("Showed"));
}

void TfrmVexto::ShowShareDialog(const QString& caption, const QString& section, int mode, const QString& key)
{
    if (mode == 0 && settings_->hintDismissed(key, section))
        return;
    album::ShareSetup s;
    s.caption = caption;
    s.hideNoShowAgain = mode != 0;
    s.settings = album::readShareSettings(common::IniFile(platform::net::webSettingsFile()), kApplicationTitle);
    s.openWebPage = env_.openWebPage;
    album::TfrmShare dialog(std::move(s), this);
    if (env_.execDialog)
        env_.execDialog(dialog);
    if (dialog.noShowAgain())
        settings_->setHintDismissed(key, section);
}

}  // namespace vexapro
