// The options dialog from VexaPro's real window: what OK changes holds in the window at once and
// after the window is made again from the settings file; a refused folder changes nothing.
#include "tests/apps/vexapro/VexaWindowFixture.h"
#include "album/render/texts/AlbumTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Creates the test program's single QApplication on the first call and does nothing on later
// calls. The statics keep argc and argv alive for as long as the application lives, which
// QApplication requires.
void makeApplication()
{
    static int argc = 1;
    static char name[] = "vexapro_options_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    (void)a;
}

class VexaOptions : public VexaWindowFixture {
protected:
    // open() installs a folder chooser that reads this member at the moment btnOutput is clicked.
    // A test therefore sets it just before running the dialog, and changing it later affects the
    // same window.
    QString chosen;  // what the folder chooser answers
    // This is the folder the tests accept as output. SetUp creates it on disk, so the dialog has
    // an existing, writable folder to take.
    QString outputFolder = root.filePath(QStringLiteral("out/"));

    void SetUp() override
    {
        makeApplication();
        makeFolders();
        shipLanguage();
        shipProfiles();
        QDir().mkpath(outputFolder);
    }
    // open() builds the window from the settings file as it stands. Calling it again after reset()
    // is how the tests check what a previous window stored.
    std::unique_ptr<vexapro::TfrmVexto> open()
    {
        vexapro::VexaEnvironment env = environment(2);
        env.chooseFolder = [this](const QString&, const QString&) { return chosen; };
        auto w = showWindow(env);
        w->TimerUpdate->stop();  // no check is wanted here, only whether it is armed
        return w;
    }
    // Opens the dialog from the tool bar and lets act work on it while it is open.
    void runDialog(vexapro::TfrmVexto& w, std::function<void(QDialog&)> act)
    {
        // The options dialog is modal, so click() returns only after it has closed. The hook must
        // be in place before the click to act on the dialog while it is open. It is cleared
        // afterwards so a later dialog does not run the same steps again.
        modal.onDialog = std::move(act);
        // ASSERT_TRUE inside this void helper returns only from runDialog, so a disabled button
        // skips the click but the test goes on and fails on its later checks.
        ASSERT_TRUE(w.btnOptions->isEnabled());
        w.btnOptions->click();
        modal.onDialog = nullptr;
    }
    static void chooseFolder(QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("btnOutput"))->click(); }
    template <class W>
    static W* control(QDialog& d, const char* name)
    {
        // EXPECT_NE reports the missing control by name but lets the test carry on.
        W* w = d.findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

}  // namespace

TEST_F(VexaOptions, OkHoldsAfterARestartAndCancelKeepsOnlyTheFolder)
{
    auto w = open();
    chosen = outputFolder;
    runDialog(*w, [&](QDialog& d) {
        chooseFolder(d);
        // The test chooses index 3 here and after the restart expects to read index 1 back.
        control<QComboBox>(d, "cbAfterDone")->setCurrentIndex(3);  // shut down: this run only
        control<QComboBox>(d, "cbPicFirst")->setCurrentIndex(2);
        control<QComboBox>(d, "cbMusicFirst")->setCurrentIndex(0);
        control<QCheckBox>(d, "chbAutoUpdate")->setChecked(true);
        control<QCheckBox>(d, "chkSaveLoadList")->setChecked(true);
        control<QCheckBox>(d, "chkTensile")->setChecked(true);
        control<QCheckBox>(d, "chkAutoAddLRC")->setChecked(false);
        control<QPushButton>(d, "btnOK")->click();
    });
    EXPECT_EQ(modal.dialogs, 1);
    EXPECT_TRUE(modal.messages.isEmpty()) << modal.messages.join(u'|').toStdString();
    EXPECT_EQ(w->Options.AfterDoneIndex, 3);
    EXPECT_EQ(w->Options.OutputPath, outputFolder);
    EXPECT_EQ(w->edtOutput->text(), outputFolder);
    // Ticking the update box arms TimerUpdate in the open window straight away. The timer is
    // stopped before the window is destroyed so that no check fires.
    EXPECT_TRUE(w->TimerUpdate->isActive()) << "ticking the box arms the update check";
    w->TimerUpdate->stop();
    w.reset();

    // The window is rebuilt from the settings file, so each check below tests what OK wrote rather
    // than what the first window held in memory.
    w = open();
    const album::AlbumOptions& o = w->Options;
    EXPECT_EQ(o.OutputPath, outputFolder);
    EXPECT_EQ(w->edtOutput->text(), outputFolder);
    EXPECT_EQ(o.AfterDoneIndex, 1) << "a power action is never stored";
    EXPECT_EQ(o.PicFirstIndex, 2);
    EXPECT_EQ(o.MusicFirstIndex, 0);
    EXPECT_TRUE(o.AutoUpdateChecked);
    EXPECT_TRUE(o.AutoSaveLoadList);
    EXPECT_TRUE(o.Tensile);
    EXPECT_FALSE(o.AutoAddLRC);

    // The dialog shows what is stored; Cancel keeps a newly chosen folder and nothing else.
    const QString other = root.filePath(QStringLiteral("other/"));
    QDir().mkpath(other);
    chosen = other;
    // The chooser now answers other while two boxes are unticked and Cancel is pressed. The test
    // expects the new folder to be kept, in memory and in the file, while the two box changes are
    // dropped.
    runDialog(*w, [&](QDialog& d) {
        EXPECT_EQ(control<QLineEdit>(d, "edtOutput")->text(), outputFolder);
        EXPECT_EQ(control<QComboBox>(d, "cbPicFirst")->currentIndex(), 2);
        EXPECT_TRUE(control<QCheckBox>(d, "chkTensile")->isChecked());
        chooseFolder(d);
        control<QCheckBox>(d, "chbAutoUpdate")->setChecked(false);
        control<QCheckBox>(d, "chkTensile")->setChecked(false);
        control<QPushButton>(d, "btnCancel")->click();
    });
    EXPECT_EQ(w->Options.OutputPath, other);
    EXPECT_TRUE(w->Options.Tensile);
    w.reset();
    w = open();
    EXPECT_EQ(w->Options.OutputPath, other);
    EXPECT_TRUE(w->Options.AutoUpdateChecked);
    EXPECT_TRUE(w->Options.Tensile);
}

TEST_F(VexaOptions, RefusedFoldersChangeNothing)
{
    // The folder is stored before the window opens, so every refused choice can be compared
    // against a known starting folder.
    writeOption("OPP", outputFolder.toUtf8().constData());
    auto w = open();
    // Each case pairs a folder with the text key of the message it should raise. The first folder
    // does not exist. The second is expected to be refused as not writable.
    struct Case {
        QString folder;
        const char* key;
    } cases[] = {
        {root.filePath(QStringLiteral("missing/")), "ReSelect"},
        {QStringLiteral("/proc/sys/"), "NotWritable"},
    };
    for (const Case& c : cases) {
        // The messages are cleared for each case so the exact comparison below sees only this
        // case's message.
        modal.messages.clear();
        chosen = c.folder;
        runDialog(*w, [&](QDialog& d) {
            chooseFolder(d);
            // The edit still shows the old folder right after choosing, so the folder is refused
            // when it is picked, before OK is pressed.
            EXPECT_EQ(control<QLineEdit>(d, "edtOutput")->text(), outputFolder);
            control<QPushButton>(d, "btnOK")->click();
        });
        // Exactly one message is expected: the text that albumText gives for the Optionsfrm
        // section and this case's key.
        EXPECT_EQ(modal.messages, QStringList{album::albumText(QStringLiteral("Optionsfrm"), QLatin1String(c.key))});
        EXPECT_EQ(w->Options.OutputPath, outputFolder) << c.key;
    }
    w.reset();
    // A rebuilt window still reads the first folder, so neither refused choice reached the
    // settings file.
    EXPECT_EQ(open()->Options.OutputPath, outputFolder);
}

TEST_F(VexaOptions, StartedWithAnArgumentHidesTheUpdateBox)
{
    vexapro::VexaEnvironment env = environment(2);
    // With startedWithArgument set, the test expects the update box to be hidden in the dialog and
    // AutoUpdateChecked to stay false after OK.
    env.startedWithArgument = true;
    auto w = showWindow(env);
    runDialog(*w, [&](QDialog& d) {
        EXPECT_TRUE(control<QCheckBox>(d, "chbAutoUpdate")->isHidden());
        control<QPushButton>(d, "btnOK")->click();
    });
    EXPECT_FALSE(w->Options.AutoUpdateChecked);
}
