// VexaPro's Settings and Share commands and its hint window, in the real window offscreen.
#include "album/dialogs/settings/SettingsFrm.h"
#include "album/dialogs/share/HintFrm.h"
#include "album/dialogs/share/ShareFrm.h"
#include "album/render/settings/AlbumProfileLine.h"
#include "apps/vexapro/VextoFrm.h"
#include "common/IniFile.h"
#include "platform/ui/PictureButton.h"
#include "tests/apps/vexapro/VexaWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using vexapro::TfrmVexto;

namespace {

// Creates the test program's single QApplication once. The statics keep argc and argv alive as
// long as the application.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "vexapro_settings_share_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

class VexaSettingsShare : public VexaWindowFixture {
protected:
    void SetUp() override
    {
        app();
        makeFolders();
        shipLanguage();
        shipProfiles();
    }
    // Reads row's entry from the Profile section of Settings.kts. A missing or empty entry gives
    // nullopt. Otherwise the entry is passed through DecodeProfileText, so the result can be
    // compared directly with w->Profile.
    std::optional<QString> stored(int row) const
    {
        const QString hex = common::IniFile(dataFolder + "Settings.kts")
                                .readString(QStringLiteral("Profile"), QString::number(row), QString());
        return hex.isEmpty() ? std::nullopt : album::DecodeProfileText(hex);
    }
};

}  // namespace

TEST_F(VexaSettingsShare, SettingsChangesTheChosenProfileOnlyOnOk)
{
    // The settings file is written before the window exists, so the window starts with
    // ProfileIndex 0, the row whose profile the Settings dialog edits.
    common::IniFile::createUtf16(dataFolder + "Settings.kts",
                                 QStringLiteral("[Options]\r\nProfileVersion=100\r\nProfileIndex=0\r\n"));
    auto w = showWindow(environment(2));
    // This copy of the shipped line lets the test check later that editing changed only the
    // current profile, not the shipped one.
    const QString shipped = w->Profiles.shipped[0];
    ASSERT_TRUE(w->btnSettings->isEnabled());
    // The Settings button's enabled state is expected to match the encoderSettings flag from
    // currentCommands().
    EXPECT_EQ(w->btnSettings->isEnabled(), w->currentCommands().encoderSettings);

    // A size of the profile's own list, with OK.
    QString chosen;
    modal.onDialog = [&](QDialog& d) {
        auto* s = qobject_cast<album::TfrmSettings*>(&d);
        ASSERT_TRUE(s);
        // If the caption were missing, findText would give -1 and the box would be cleared. The
        // check on chosen after the dialog catches that case.
        s->cboFrameSize->setCurrentIndex(s->cboFrameSize->findText(QStringLiteral("640*480 (4:3)")));
        chosen = s->cboFrameSize->currentText();
        s->btnOK->click();
    };
    w->btnSettings->click();
    ASSERT_EQ(chosen, QStringLiteral("640*480 (4:3)"));
    // After OK the edited line must parse. Its frame size is stored without the "(4:3)" label. It
    // must also be the current row 0, be shown in the profile box's tooltip, and be written to the
    // file as row 0.
    const QString edited = w->Profile;
    ASSERT_TRUE(album::parseAlbumProfileLine(edited));
    EXPECT_EQ(album::parseAlbumProfileLine(edited)->frameSize, QStringLiteral("640*480"));
    EXPECT_EQ(w->Profiles.current[0], edited);
    EXPECT_EQ(w->Profiles.shipped[0], shipped);
    EXPECT_EQ(w->cbxProfile->currentIndex(), 0);
    EXPECT_TRUE(w->cbxProfile->itemData(0, Qt::ToolTipRole).toString().contains(QStringLiteral("640*480")));
    EXPECT_EQ(stored(0), edited);

    // Default then Cancel leaves the profile and the stored line as they were.
    modal.onDialog = [&](QDialog& d) {
        auto* s = qobject_cast<album::TfrmSettings*>(&d);
        ASSERT_TRUE(s);
        // Default visibly changes the dialog's frame size, but Cancel drops it, so the window's
        // profile, current[0] and the stored row must all stay equal to the line edited before.
        s->btnDefualt->click();
        EXPECT_NE(s->cboFrameSize->currentText(), QStringLiteral("640*480 (4:3)"));
        s->btnCancel->click();
    };
    w->btnSettings->click();
    EXPECT_EQ(w->Profile, edited);
    EXPECT_EQ(w->Profiles.current[0], edited);
    EXPECT_EQ(stored(0), edited);
    w->close();

    // The next start has the edited line in force.
    auto again = showWindow(environment(2));
    EXPECT_EQ(again->Profile, edited);
    again->close();
}

// The profile box shows what Settings chose, not the shipped caption, after OK and after a
// restart; the description under it follows too.
TEST_F(VexaSettingsShare, TheProfileBoxShowsTheChosenValuesAfterOkAndAfterARestart)
{
    common::IniFile::createUtf16(dataFolder + "Settings.kts",
                                 QStringLiteral("[Options]\r\nProfileVersion=100\r\nProfileIndex=0\r\n"));
    auto w = showWindow(environment(2));
    // The shipped caption of row 0 is kept so the end of the test can check that Default plus OK
    // brings it back.
    const QString shippedTitle = w->cbxProfile->itemText(0);
    ASSERT_EQ(shippedTitle, QStringLiteral("MP4 高清视频 (H.264, 1280×720)"));
    modal.onDialog = [&](QDialog& d) {
        auto* s = qobject_cast<album::TfrmSettings*>(&d);
        ASSERT_TRUE(s);
        // ASSERT_GE inside this lambda returns only from the lambda, so a missing caption skips
        // setting the box but the dialog still runs on.
        const auto choose = [](QComboBox* box, const QString& text) {
            const int row = box->findText(text);
            ASSERT_GE(row, 0) << text.toStdString();
            box->setCurrentIndex(row);
        };
        choose(s->cboFrameSize, QStringLiteral("640*480 (4:3)"));
        choose(s->cboFrameRate, QStringLiteral("30"));
        choose(s->cboVEncoder, QStringLiteral("mpeg4"));
        choose(s->cboAEncoder, QStringLiteral("mp3"));
        s->btnOK->click();
    };
    w->btnSettings->click();
    // This is the caption the profile box is expected to build from the four values chosen above.
    const QString chosen = QStringLiteral("MP4 高清视频 (MPEG-4, 640×480, 30 fps, MP3)");
    EXPECT_EQ(w->cbxProfile->currentIndex(), 0);
    EXPECT_EQ(w->cbxProfile->currentText(), chosen);
    const QString description = w->cbxProfile->itemData(0, Qt::ToolTipRole).toString();
    // The tooltip is expected to begin with the same caption followed by a newline, with the
    // chosen values in the text after it.
    EXPECT_TRUE(description.startsWith(chosen + QLatin1Char('\n'))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("640*480"))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("mp3"))) << description.toStdString();
    // The other rows keep their captions.
    EXPECT_EQ(w->cbxProfile->itemText(1), album::profileTitle(w->Profiles.current[1]));
    w->close();

    // The rebuilt window shows the chosen caption again because the edited line was stored.
    auto again = showWindow(environment(2));
    EXPECT_EQ(again->cbxProfile->currentText(), chosen);
    // Default and OK bring the shipped caption back.
    modal.onDialog = [&](QDialog& d) {
        auto* s = qobject_cast<album::TfrmSettings*>(&d);
        ASSERT_TRUE(s);
        s->btnDefualt->click();
        s->btnOK->click();
    };
    again->btnSettings->click();
    EXPECT_EQ(again->cbxProfile->currentText(), shippedTitle);
    again->close();
}

TEST_F(VexaSettingsShare, ShareOpensTheServicesPagesAndAlwaysShows)
{
    QList<QUrl> opened;
    vexapro::VexaEnvironment env = environment(2);
    // Opening a web page is replaced by a recorder that reports success, so the test sees each
    // address without any browser being started.
    env.openWebPage = [&](const QUrl& u) {
        opened << u;
        return true;
    };
    auto w = showWindow(env);
    auto* menuShare = w->findChild<QAction*>(QStringLiteral("menuShare"));
    ASSERT_TRUE(menuShare);
    EXPECT_TRUE(menuShare->isEnabled());
    EXPECT_TRUE(w->btnShare->isEnabled());
    QString caption;
    modal.onDialog = [&](QDialog& d) {
        auto* s = qobject_cast<album::TfrmShare*>(&d);
        ASSERT_TRUE(s);
        caption = s->windowTitle();
        // The test expects the "no show again" box to be hidden, so the share dialog can never be
        // switched off.
        EXPECT_TRUE(s->chbNoShowAgain->isHidden());
        // Each opening clicks one service button and then OK. Opening the dialog once from the
        // tool bar and once from the menu action should give two dialogs and two recorded
        // addresses.
        s->btnQQKJ->click();
        s->btnOK->click();
    };
    w->btnShare->click();
    menuShare->trigger();
    EXPECT_EQ(modal.dialogs, 2);
    EXPECT_EQ(caption, TfrmVexto::kApplicationTitle + QStringLiteral(" - 分享"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(opened[0].path(), QStringLiteral("/cgi-bin/qzshare/cgi_qzshare_onekey"));
    // The program's title, lower-cased Latin letters and percent-encoded UTF-8.
    EXPECT_TRUE(opened[0].toEncoded().contains("title=zezorudev%E7%94%B5%E5%AD%90"));
    w->close();
}

// The album maker's own hint window: ticked once, it stays away after a restart.
TEST_F(VexaSettingsShare, TheRealHintWindowShowsOnceItsBoxIsTicked)
{
    vexapro::VexaEnvironment env = environment(2);
    env.showHint = [](const QString& caption, const QString& text) {
        return album::showHintDialog(caption, text, platform::ui::dialogParent());
    };
    int shown = 0;
    // The hint is modal and shows while showWindow has not yet returned. A 10 ms timer polls for
    // it as the active modal widget and answers it.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* hint = qobject_cast<album::TfrmHint*>(QApplication::activeModalWidget());
        if (!hint)
            return;
        ++shown;
        EXPECT_TRUE(hint->Memo1->toPlainText().contains(QStringLiteral("ZezoruDEV")));
        // The first hint is closed unticked and the second ticked. The third window must then show
        // no hint, and the file must hold the Welcome entry under Hint.
        hint->chbNoShowAgain->setChecked(shown >= 2);
        hint->btnOK->click();
    });
    answer.start();
    showWindow(env)->close();  // the welcome hint, not ticked
    EXPECT_EQ(shown, 1);
    showWindow(env)->close();  // shown again, ticked
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(common::IniFile(dataFolder + "Settings.kts").valueExists(QStringLiteral("Hint"), QStringLiteral("Welcome")));
    showWindow(env)->close();
    EXPECT_EQ(shown, 2);
}
