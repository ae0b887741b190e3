/*
 * Tests the output-settings dialog shown before a build: it is built from a SelectSetup holding
 * times in microseconds, profile lines, picture and music counts and the extras' on/off flags. The
 * fixture's services record every message and question and answer questions with answerYes, and
 * option() reads the settings file back to show what OK and Cancel wrote. Tests drive the dialog
 * through direct calls and through mouse, focus and key events. After each focus change they
 * process events, so that the dialog's focus-in and focus-out handling runs before the checks.
 */
#include "album/dialogs/start/SelectFrm.h"
#include "album/lists/DurationText.h"
#include "album/render/texts/AlbumTexts.h"
#include "common/IniFile.h"
#include "tests/support/EventWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace album;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "select_dialog_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Profile 0 is selected, so its extension, mp4, is what the name box adds; StartChoices::Profile
// returns this whole line.
const QString kMp4Profile = QStringLiteral("MP4 Video||mp4&mp4@1280*720&libx264&25&aac+1280*720&libx264&25&aac");
const QString kAviProfile = QStringLiteral("AVI Video||avi&avi@640*480&mpeg4&25&libmp3lame+640*480&mpeg4&25&libmp3lame");

class SelectDialog : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Initialised after dir because members are initialised in declaration order, so dir.path()
    // already names the temporary folder.
    QString folder = dir.path() + QStringLiteral("/out/");
    std::unique_ptr<AlbumSettings> settings;
    QStringList messages, questions;
    bool answerYes = true;

    void SetUp() override
    {
        app();
        QDir().mkpath(folder);
        settings = std::make_unique<AlbumSettings>(dir.filePath(QStringLiteral("Settings.kts")));
        // The settings file is created at once, so option() can read it even before the dialog has
        // written anything.
        settings->createIfMissing();
    }

    SelectSetup setup(int musicCount, int64_t audio)
    {
        SelectSetup s;
        // 2 s per picture and 1 s per transition. With 12 pictures against 30 s of music, the 6 s
        // difference shown fits 12 × (2 s + 1 s) = 36 s.
        s.PictureDelayTime = 2000000;
        s.TransitionDelayTime = 1000000;
        s.OutputPath = folder;
        s.profileTitles = QStringList{QStringLiteral("MP4 Video"), QStringLiteral("AVI Video")};
        s.profileLines = QStringList{kMp4Profile, kAviProfile};
        s.ProfileIndex = 0;
        s.PicCount = 12;
        s.MusicCount = musicCount;
        s.AudioDuration = audio;
        s.PicFirstIndex = 2;
        s.MusicFirstIndex = 1;
        // Header, trailer and frame flags in that order, shown by the three extras check boxes.
        s.extrasEnabled = {true, false, true};
        s.applicationTitle = QStringLiteral("VexaPro");
        s.settings = settings.get();
        s.services.showMessage = [this](const QString& text, const QString&, bool) { messages << text; };
        s.services.askYesNo = [this](const QString& text, const QString&) {
            questions << text;
            return answerYes;
        };
        return s;
    }

    QString option(const char* key) const
    {
        return common::IniFile(settings->path()).readString(QStringLiteral("options"), QLatin1String(key), QString());
    }

    // Sends press and release at the widget's centre directly, so a check box goes through a real
    // click rather than a setChecked call.
    static void click(QWidget* w)
    {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, {}, {});
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }

    // Puts focus on the name box and then moves it to another widget, running the event loop after
    // each step so that entering and leaving the box are both handled. The extra pass lets the
    // box's leave handling finish before the test checks.
    static void leaveBox(TfrmSelect& d, QWidget* to)
    {
        d.edtOutputFile->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        to->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

}  // namespace

TEST_F(SelectDialog, ShowsTheTotalsAndThePicturesGroupWhenThePicturesAreLonger)
{
    TfrmSelect d(setup(3, 30000000));
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("VexaPro - Output Settings"));
    EXPECT_FALSE(d.gbPicFirst->isHidden());
    EXPECT_TRUE(d.gbMusicFirst->isHidden());
    EXPECT_EQ(d.lblImageMusic->text(),
              albumText(QStringLiteral("Selectfrm"), QStringLiteral("ImageMusic1")) + QStringLiteral(" : ")
                  + FormatDuration(1, 6000000));
    // The dialog's height depends on the groups shown: 490 here with the pictures group, 316 when
    // there is no music.
    EXPECT_EQ(d.height(), 490);
    EXPECT_TRUE(d.RadioButtons[2]->isChecked());
    EXPECT_EQ(d.edtOutputFile->text(), QStringLiteral("My Video Album.mp4"));
    // The check boxes show the extras.
    EXPECT_TRUE(d.chkAddHeader->isChecked());
    EXPECT_FALSE(d.chkAddTrailer->isChecked());
    EXPECT_TRUE(d.chkAddVedioFrame->isChecked());

    // Shorter pictures turn the groups round at once.
    QList<double> delays;
    QObject::connect(&d, &TfrmSelect::delaysChanged, [&](double picture, double) { delays << picture; });
    // With 1 s per picture the 12 pictures need 24 s, less than the 30 s of music, so the music
    // group replaces the pictures group. The signal reports microseconds.
    d.sePictureDelay->setValue(1.0);
    ASSERT_EQ(delays.size(), 1);
    EXPECT_DOUBLE_EQ(delays.last(), 1000000.0);
    EXPECT_TRUE(d.gbPicFirst->isHidden());
    EXPECT_FALSE(d.gbMusicFirst->isHidden());

    d.btnOkClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const StartChoices c = d.choices();
    EXPECT_EQ(c.OutputMode, 6);
    EXPECT_EQ(c.OutputFileName, QStringLiteral("My Video Album.mp4"));
    EXPECT_EQ(c.outputFile(), folder + QStringLiteral("My Video Album.mp4"));
    EXPECT_DOUBLE_EQ(c.PictureDelayTime, 1000000.0);
    EXPECT_DOUBLE_EQ(c.TransitionDelayTime, 1000000.0);
    EXPECT_EQ(c.Profile, kMp4Profile);
    // OK writes the times to the settings in seconds, as text.
    EXPECT_EQ(option("PictureDelay"), QStringLiteral("1"));
    EXPECT_EQ(option("TransitionDelay"), QStringLiteral("1"));
    EXPECT_EQ(option("ProfileIndex"), QStringLiteral("0"));
}

TEST_F(SelectDialog, WithoutMusicOkGivesTheMusicPolicyOfTheSettings)
{
    TfrmSelect d(setup(0, 0));
    d.show();
    EXPECT_TRUE(d.gbPicFirst->isHidden());
    EXPECT_TRUE(d.gbMusicFirst->isHidden());
    EXPECT_EQ(d.height(), 316);
    EXPECT_EQ(d.lblMusicTotal->text(), albumText(QStringLiteral("Selectfrm"), QStringLiteral("NoMusic")));
    d.btnOkClick();
    EXPECT_EQ(d.Tag(), 6);
}

TEST_F(SelectDialog, CancelKeepsNewTimesOutOfTheSettingsFile)
{
    TfrmSelect d(setup(1, 60000000));
    d.show();
    QList<double> delays;
    QObject::connect(&d, &TfrmSelect::delaysChanged, [&](double, double transition) { delays << transition; });
    d.seTransitionDelay->setValue(2.0);
    EXPECT_EQ(delays, QList<double>{2000000.0});
    d.btnCancel->click();
    EXPECT_EQ(d.Tag(), 0);
    EXPECT_TRUE(d.choices().cancelled());
    // Cancel writes no times, yet ProfileIndex is already present, so it is not written by OK
    // alone.
    EXPECT_TRUE(option("TransitionDelay").isEmpty());
    EXPECT_EQ(option("ProfileIndex"), QStringLiteral("0"));
}

TEST_F(SelectDialog, TheNameBoxEditsTheBareNameAndChecksItWhenLeft)
{
    QFile(folder + QStringLiteral("taken.mp4")).open(QIODevice::WriteOnly);
    TfrmSelect d(setup(1, 60000000));
    d.show();
    d.activateWindow();
    // Focus events reach only the active window, so the test waits up to 10000 for activation
    // before moving focus.
    ASSERT_TRUE(waitUntil([&] { return d.isActiveWindow(); }, 10000));

    d.edtOutputFile->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // While being edited, the box shows the name without its extension.
    EXPECT_EQ(d.edtOutputFile->text(), QStringLiteral("My Video Album"));

    // A name with '|' is refused when the box is left: the message is shown, the previous name
    // comes back and focus returns to the box.
    d.edtOutputFile->setText(QStringLiteral("bad|name"));
    leaveBox(d, d.sePictureDelay);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.last(), albumText(QStringLiteral("Selectfrm"), QStringLiteral("IllegalFN")));
    // The previous name is back, being edited again without its extension.
    EXPECT_TRUE(d.edtOutputFile->hasFocus());
    EXPECT_EQ(d.edtOutputFile->text(), QStringLiteral("My Video Album"));

    d.edtOutputFile->setText(QStringLiteral("taken"));
    leaveBox(d, d.sePictureDelay);
    ASSERT_EQ(messages.size(), 2);
    // A name whose .mp4 file already exists in the output folder is refused with this exact text.
    EXPECT_EQ(messages.last(), QStringLiteral("File \" taken.mp4 \" already exists , you need to rename !"));

    d.edtOutputFile->setText(QStringLiteral("holiday"));
    leaveBox(d, d.sePictureDelay);
    EXPECT_EQ(messages.size(), 2);
    // An accepted name gets the profile's extension back once focus leaves the box.
    EXPECT_EQ(d.edtOutputFile->text(), QStringLiteral("holiday.mp4"));

    // Enter moves on to the picture time instead of closing the dialog.
    d.edtOutputFile->setFocus(Qt::MouseFocusReason);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, {});
    // Return moves on to the picture time instead of accepting the dialog, so the result stays 0.
    QApplication::sendEvent(d.edtOutputFile, &enter);
    QApplication::processEvents();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(d.edtOutputFile->text(), QStringLiteral("holiday.mp4"));
}

TEST_F(SelectDialog, OkAsksBeforeReplacingAFileThatAppeared)
{
    TfrmSelect d(setup(1, 60000000));
    d.show();
    // The file is created after the dialog opened, so the check happens again at OK. Answering no
    // keeps the dialog open with cancelled choices, and answering yes accepts.
    QFile(folder + QStringLiteral("My Video Album.mp4")).open(QIODevice::WriteOnly);
    answerYes = false;
    d.btnOkClick();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.last().contains(QStringLiteral("My Video Album.mp4")));
    EXPECT_TRUE(d.choices().cancelled());
    EXPECT_EQ(d.result(), 0);

    answerYes = true;
    d.btnOkClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.choices().OutputFileName, QStringLiteral("My Video Album.mp4"));
}

TEST_F(SelectDialog, OkNeverWritesOverAFileOfTheAlbum)
{
    SelectSetup s = setup(1, 60000000);
    QFile(folder + QStringLiteral("song.mp4")).open(QIODevice::WriteOnly);
    // A name that would write over one of the album's own sources is refused with a message,
    // without asking whether to replace it.
    s.sources << folder + QStringLiteral("song.mp4");
    TfrmSelect d(std::move(s));
    d.show();
    d.edtOutputFile->setText(QStringLiteral("song"));
    d.btnOkClick();
    EXPECT_EQ(d.result(), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("song.mp4")));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(SelectDialog, TheExtrasBoxesOpenTheirPageAndNeverToggle)
{
    {
        // Without the extras dialog the boxes and More show the extras and do nothing.
        TfrmSelect d(setup(1, 60000000));
        d.show();
        QList<int> more;
        QObject::connect(&d, &TfrmSelect::moreRequested, [&](int page) { more << page; });
        click(d.chkAddTrailer);
        d.btnMore->click();
        EXPECT_TRUE(more.isEmpty());
        // Without extrasOffered, More and the boxes are disabled, so clicks emit nothing and the
        // boxes keep the flags they were given.
        EXPECT_FALSE(d.btnMore->isEnabled());
        EXPECT_FALSE(d.chkAddTrailer->isEnabled());
        EXPECT_FALSE(d.chkAddTrailer->isChecked());
        EXPECT_TRUE(d.chkAddVedioFrame->isChecked());
    }
    SelectSetup offered = setup(1, 60000000);
    offered.extrasOffered = true;
    TfrmSelect d(std::move(offered));
    d.show();
    QList<int> more;
    QObject::connect(&d, &TfrmSelect::moreRequested, [&](int page) { more << page; });
    click(d.chkAddTrailer);
    click(d.chkAddVedioFrame);
    d.btnMore->click();
    // With extrasOffered, each click emits its page (trailer 1, frame 2, More 0), and the boxes
    // keep their state; only setExtrasEnabled changes what they show.
    EXPECT_EQ(more, (QList<int>{1, 2, 0}));
    EXPECT_FALSE(d.chkAddTrailer->isChecked());
    EXPECT_TRUE(d.chkAddVedioFrame->isChecked());
    d.setExtrasEnabled({false, true, false});
    EXPECT_TRUE(d.chkAddTrailer->isChecked());
}
