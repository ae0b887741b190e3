// Start in VexaPro's real window, offscreen: the start dialog, the making run, the progress
// window and what follows the end of the run.
#include "album/dialogs/settings/SettingsFrm.h"
#include "album/dialogs/more/MoreSetFrm.h"
#include "album/dialogs/start/SelectFrm.h"
#include "album/lists/DurationText.h"
#include "album/render/texts/AlbumTexts.h"
#include "apps/vexapro/ProgressFrm.h"
#include "apps/vexapro/VextoFrm.h"
#include "common/IniFile.h"
#include "platform/os/PowerAction.h"
#include "tests/support/EventWait.h"
#include "tests/apps/vexapro/VexaWindowFixture.h"
#include "tests/support/ModalDoubles.h"
#include "tests/support/QuarterPicture.h"
#include "tests/support/WavWriter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSpinBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include "tests/support/TestPaths.h"

using vexapro::TfrmVexto;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "vexapro_making_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

bool tool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out)
        *out = p.readAllStandardOutput();
    return ok;
}

struct Probe {
    double duration = 0, video = 0, audio = 0;
    QString videoCodec;
    int width = 0, height = 0;
};

[[maybe_unused]] Probe probe(const QString& file)
{
    QByteArray json;
    Probe r;
    if (!tool(QStringLiteral("ffprobe"), {"-v", "error", "-show_format", "-show_streams", "-of", "json", file}, &json))
        return r;
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    r.duration = o.value("format").toObject().value("duration").toString().toDouble();
    for (const QJsonValue& v : o.value("streams").toArray()) {
        const QJsonObject s = v.toObject();
        if (s.value("codec_type").toString() == "video") {
            r.video = s.value("duration").toString().toDouble();
            r.videoCodec = s.value("codec_name").toString();
            r.width = s.value("width").toInt();
            r.height = s.value("height").toInt();
        }
        if (s.value("codec_type").toString() == "audio")
            r.audio = s.value("duration").toString().toDouble();
    }
    return r;
}

// One frame of a video at a time, scaled to w x h, as RGB bytes; empty when it cannot be read.
[[maybe_unused]] QByteArray frameAt(const QString& file, double seconds, int w, int h)
{
    QByteArray rgb;
    if (!tool(QStringLiteral("ffmpeg"), {"-v", "error", "-ss", QString::number(seconds, 'f', 3), "-i", file, "-frames:v",
                                         "1", "-vf", QStringLiteral("scale=%1:%2").arg(w).arg(h), "-f", "rawvideo",
                                         "-pix_fmt", "rgb24", "-"},
              &rgb) ||
        rgb.size() != w * h * 3)
        return {};
    return rgb;
}

[[maybe_unused]] QColor pixelOf(const QByteArray& rgb, int w, int x, int y)
{
    const int at = (y * w + x) * 3;
    return QColor(uint8_t(rgb[at]), uint8_t(rgb[at + 1]), uint8_t(rgb[at + 2]));
}

[[maybe_unused]] bool near(QColor a, QColor b, int tolerance = 48)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The login manager faked at its boundary: records what was asked, answers as told.
class FakeLoginManager final : public platform::os::LoginManager {
public:
    QStringList calls;
    platform::os::PowerActionResult answer{true, {}, {}};
    platform::os::PowerActionResult callManager(const QString& method, const QVariantList&) override
    {
        calls << method;
        return answer;
    }
};

class VexaMaking : public VexaWindowFixture {
protected:
    QStringList openedFolders;
    QList<int> powerActions;
    FakeLoginManager logind;
    // What the test does while the start dialog is open; OK by default.
    std::function<void(album::TfrmSelect&)> onStartDialog = [](album::TfrmSelect& d) { d.btnOkClick(); };

    void SetUp() override
    {
        app();
        makeFolders();
        shipProfiles();
        // The profile sized after the pictures keeps the frames tiny.
        writeOption("ProfileIndex", "2");
        modal.openMs = 5;
        modal.onDialog = [this](QDialog& d) {
            if (auto* select = qobject_cast<album::TfrmSelect*>(&d))
                onStartDialog(*select);
        };
    }
    QString option(const char* key)
    {
        return common::IniFile(dataFolder + QStringLiteral("Settings.kts"))
            .readString(QStringLiteral("options"), QLatin1String(key), QString());
    }
    std::unique_ptr<TfrmVexto> open()
    {
        vexapro::VexaEnvironment env = environment(2);
        env.openFolder = [this](const QString& folder) {
            openedFolders << folder;
            return true;
        };
        env.powerAction = [this](int type) {
            powerActions << type;
            return platform::os::AfterDonePowerAction(type, logind);
        };
        return showWindow(env);
    }
    QString picture(const QString& name, QColor colour)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = media + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Three pictures and a song of one second in the lists.
    void fill(TfrmVexto& w)
    {
        ASSERT_EQ(w.AddImageFiles({picture("red.png", Qt::red), picture("green.png", Qt::green),
                                   picture("blue.png", Qt::blue)}),
                  3);
        const QString song = media + QStringLiteral("song.wav");
        writeWav(song, 44100, 1.0, 440);
        ASSERT_EQ(w.AddAudioFiles({song}), 1);
    }
    static void setTimes(album::TfrmSelect& d, double picture, double transition)
    {
        d.sePictureDelay->setValue(picture);
        d.seTransitionDelay->setValue(transition);
    }
    // Runs Start and waits for the end of the run and its after-done action.
    bool startAndWait(TfrmVexto& w, const std::function<void()>& whileRunning = {})
    {
        bool finished = false;
        QObject::connect(&w, &TfrmVexto::runFinished, [&] { finished = true; });
        w.btnStartConvert->click();
        if (!w.Converting)
            return false;
        if (whileRunning)
            whileRunning();
        return waitUntil([&] { return finished; });
    }

    // Starts a run and ends it while the progress window's Stop question is open, answered No.
    // Nothing has run the event loop since: the window freed after the question is still there.
    bool endRunWhileStopQuestionIsOpen(TfrmVexto& w, QPointer<vexapro::TPregressFrm>& window, bool& aliveWhileAsked)
    {
        fill(w);
        onStartDialog = [](album::TfrmSelect& d) {
            setTimes(d, 200, 1);
            d.btnOkClick();
        };
        return startAndWait(w, [&] {
            ASSERT_TRUE(waitUntil([&] { return w.makingRun() && w.makingRun()->running(); }));
            window = w.frmProgress.data();
            modal.answerYes = false;
            modal.whileAsking = [&] {
                w.makingRun()->stop(true);
                ASSERT_TRUE(waitUntil([&] { return !w.makingRun(); }));
                // Whatever is waiting to be freed is freed now, as a nested loop may do.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                aliveWhileAsked = !window.isNull();
            };
            w.frmProgress->btnOK->click();
            modal.whileAsking = nullptr;
        });
    }
};

}  // namespace

TEST_F(VexaMaking, StartMakesTheVideoThroughTheDialogAndTheProgressWindow)
{
    auto w = open();
    fill(*w);
    QStringList dialogTotals;
    onStartDialog = [&](album::TfrmSelect& d) {
        setTimes(d, 0.4, 0.2);
        dialogTotals << d.lblImageTotal->text();
        d.setFixedSize(d.size());
        EXPECT_TRUE(d.grab().save((testpaths::homeRoot() + QStringLiteral("/../vexapro-start-dialog.png"))));
        d.btnOkClick();
    };
    ASSERT_TRUE(startAndWait(*w, [&] {
        ASSERT_TRUE(w->frmProgress);
        EXPECT_FALSE(w->isEnabled());
        EXPECT_EQ(w->btnStartConvert->text(), QStringLiteral("St&op"));
    }));
    ASSERT_EQ(dialogTotals.size(), 1);

    // 3 pictures x (0.4 s + 0.2 s), the one-second song looped under them (the first policy):
    // the video ends with the last picture's time, and the sound with it.
    EXPECT_EQ(w->OutputMode, 1);
    const QString output = w->Options.OutputPath + QStringLiteral("My Video Album.mp4");
    ASSERT_TRUE(QFile::exists(output));
#ifndef NORVEL_TSAN
    const Probe p = probe(output);
    EXPECT_EQ(p.videoCodec, QStringLiteral("h264"));
    EXPECT_NEAR(p.video, 1.8, 1e-6);
    EXPECT_NEAR(p.audio, 1.8, 0.05);
#endif
    EXPECT_TRUE(w->LastOutcome.succeeded);

    // The window is itself again; the dialog's OK kept the times; the folder opens after the message.
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(w->frmProgress);
    EXPECT_FALSE(w->Converting);
    EXPECT_EQ(w->btnStartConvert->text(), QStringLiteral("Start"));
    EXPECT_EQ(option("PictureDelay"), QStringLiteral("0.4"));
    EXPECT_EQ(option("TransitionDelay"), QStringLiteral("0.2"));
    EXPECT_EQ(option("NonNormalExit"), QStringLiteral("1"));
    EXPECT_EQ(modal.messages, QStringList{album::albumText("Dialog", "Finished")});
    EXPECT_EQ(openedFolders, QStringList{w->Options.OutputPath});
    EXPECT_TRUE(powerActions.isEmpty());

    // The next start proposes the next free name.
    QString proposed;
    onStartDialog = [&](album::TfrmSelect& d) { proposed = d.edtOutputFile->text(); };
    w->btnStartConvert->click();
    EXPECT_EQ(proposed, QStringLiteral("My Video Album1.mp4"));
    EXPECT_FALSE(w->Converting);
    w->close();
}

// Stop means stop: with shut down chosen, a stop answered Yes asks the login manager nothing
// and shows nothing but the question.
TEST_F(VexaMaking, AStopAsksAndNoPowerActionFollowsIt)
{
    writeOption("AfterDone", "3");
    auto w = open();
    fill(*w);
    onStartDialog = [](album::TfrmSelect& d) {
        setTimes(d, 200, 1);
        d.btnOkClick();
    };
    ASSERT_TRUE(startAndWait(*w, [&] {
        ASSERT_TRUE(waitUntil([&] { return w->makingRun() && w->makingRun()->running(); }));
        // The gauge follows the run, the preview shows its frames.
        ASSERT_TRUE(waitUntil([&] { return w->frmProgress->spSkinGauge1->value() > 0; }));
        QApplication::processEvents();
        EXPECT_TRUE(w->frmProgress->spSkinGauge1->format().startsWith(QStringLiteral("Progress: ")));
        EXPECT_TRUE(w->frmProgress->grab().save((testpaths::homeRoot() + QStringLiteral("/../vexapro-progress.png"))));
        modal.answerYes = false;
        w->frmProgress->btnOK->click();
        EXPECT_EQ(modal.questions.size(), 1);
        EXPECT_TRUE(w->makingRun()->running());
        EXPECT_FALSE(w->makingRun()->paused());
        ASSERT_TRUE(w->frmProgress);
        // Closing the progress window asks too.
        EXPECT_FALSE(w->frmProgress->close());
        EXPECT_EQ(modal.questions.size(), 2);
        modal.answerYes = true;
        w->frmProgress->btnOK->click();
        EXPECT_TRUE(w->UserStop);
    }));
    EXPECT_TRUE(w->LastOutcome.userStopped);
    EXPECT_FALSE(w->LastOutcome.succeeded);
    EXPECT_TRUE(modal.messages.isEmpty());
    EXPECT_EQ(modal.questions, QStringList(3, album::albumText("Dialog", "StopCurConver")));
    EXPECT_TRUE(logind.calls.isEmpty());
    EXPECT_TRUE(powerActions.isEmpty());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(w->frmProgress);
    w->close();
}

// A power action the login manager cannot be asked for is told in the interface language,
// the system's words as the detail.
TEST_F(VexaMaking, AFailedPowerActionIsToldInTheInterfaceLanguage)
{
    shipLanguage();
    writeOption("AfterDone", "3");
    const QString systemWords =
        QStringLiteral("Failed to connect to socket /run/dbus/system_bus_socket: No such file or directory");
    logind.answer = {false, QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"), systemWords};
    auto w = open();
    fill(*w);
    onStartDialog = [](album::TfrmSelect& d) {
        setTimes(d, 0.4, 0.2);
        d.btnOkClick();
    };
    ASSERT_TRUE(startAndWait(*w));
    ASSERT_TRUE(w->LastOutcome.succeeded) << w->LastOutcome.message.toStdString();
    EXPECT_EQ(logind.calls, QStringList{QStringLiteral("PowerOff")});
    EXPECT_EQ(modal.messages, QStringList{QStringLiteral("无法执行制作完成后的操作“关机”：\n\n") + systemWords});
    w->close();
}

// The output folder removed while the video is made: the end claims no kept file, and the next
// video is made.
TEST_F(VexaMaking, AnOutputFolderRemovedMidRunClaimsNoKeptFileAndTheNextRunWorks)
{
    shipLanguage();
    auto w = open();
    fill(*w);
    onStartDialog = [](album::TfrmSelect& d) {
        setTimes(d, 20, 1);
        d.btnOkClick();
    };
    const QString folder = w->Options.OutputPath;
    const QString name = album::albumText("Selectfrm", "MyVideoAlbum");
    const QString scratch = folder + name + QStringLiteral(".unfinished.mp4");
    ASSERT_TRUE(startAndWait(*w, [&] {
        // Removed once the video is being written into it, long before its end.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(scratch).size() > 0; }));
        ASSERT_TRUE(w->makingRun() && w->makingRun()->running());
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }));
    EXPECT_FALSE(w->LastOutcome.succeeded);
    EXPECT_FALSE(w->LastOutcome.userStopped);
    ASSERT_TRUE(waitUntil([&] { return !modal.messages.isEmpty(); }));
    ASSERT_EQ(modal.messages.size(), 1);
    const QString message = modal.messages[0];
    EXPECT_TRUE(message.contains(album::albumText("Making", "MakeFailed"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1String("unfinished"))) << message.toStdString();
    EXPECT_FALSE(message.contains(album::albumText("Making", "OutputRemoved"))) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(openedFolders.isEmpty());

    modal.messages.clear();
    onStartDialog = [](album::TfrmSelect& d) {
        setTimes(d, 0.4, 0.2);
        d.btnOkClick();
    };
    ASSERT_TRUE(startAndWait(*w));
    EXPECT_TRUE(w->LastOutcome.succeeded) << w->LastOutcome.message.toStdString();
    EXPECT_TRUE(QFile::exists(folder + name + QStringLiteral(".mp4")));
    EXPECT_EQ(modal.messages, QStringList{album::albumText("Dialog", "Finished")});
    w->close();
}

// The run ends while the progress window's own Stop question is open: the window lives until
// the question returns into it, and is freed after.
TEST_F(VexaMaking, TheProgressWindowOutlivesItsStopQuestion)
{
    auto w = open();
    QPointer<vexapro::TPregressFrm> window;
    bool aliveWhileAsked = false;
    ASSERT_TRUE(endRunWhileStopQuestionIsOpen(*w, window, aliveWhileAsked));
    EXPECT_TRUE(aliveWhileAsked);
    // Freed once control is back in the main loop.
    ASSERT_FALSE(window.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(w->frmProgress);
    EXPECT_TRUE(w->isEnabled());
    w->close();
}

// The main window goes before the progress window it freed is gone: it takes that window
// with it, which must not reach back into a main window that no longer exists.
TEST_F(VexaMaking, AProgressWindowWaitingToBeFreedGoesWithTheMainWindow)
{
    auto w = open();
    QPointer<vexapro::TPregressFrm> window;
    bool aliveWhileAsked = false;
    ASSERT_TRUE(endRunWhileStopQuestionIsOpen(*w, window, aliveWhileAsked));
    ASSERT_FALSE(window.isNull());
    w->close();
    w.reset();
    EXPECT_TRUE(window.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(VexaMaking, AFailedRunShowsItsErrorAndNoAction)
{
    writeOption("AfterDone", "1");
    auto w = open();
    fill(*w);
    // The second picture breaks after it joined the list.
    QFile broken(media + QStringLiteral("green.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a picture");
    broken.close();
    onStartDialog = [](album::TfrmSelect& d) {
        setTimes(d, 0.4, 0.2);
        d.btnOkClick();
    };
    ASSERT_TRUE(startAndWait(*w));
    EXPECT_FALSE(w->LastOutcome.succeeded);
    EXPECT_FALSE(w->LastOutcome.userStopped);
    waitUntil([&] { return !modal.messages.isEmpty(); }, 10000);
    ASSERT_EQ(modal.messages.size(), 1);
    EXPECT_EQ(modal.messages[0], w->LastOutcome.message);
    EXPECT_NE(modal.messages[0], album::albumText("Dialog", "Finished"));
    EXPECT_TRUE(openedFolders.isEmpty());
    EXPECT_TRUE(w->isEnabled());
    w->close();
}

TEST_F(VexaMaking, NothingStartsWithoutACheckedPictureOrWhenTheDialogIsCancelled)
{
    auto w = open();
    fill(*w);
    int dialogs = 0;
    onStartDialog = [&](album::TfrmSelect&) { ++dialogs; };
    w->btnStartConvert->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(w->Converting);
    EXPECT_FALSE(w->makingRun());
    EXPECT_EQ(w->OutputMode, 0);

    for (int i = 0; i < 3; ++i)
        w->pictureModel->setData(w->pictureModel->index(i, 0), Qt::Unchecked, Qt::CheckStateRole);
    w->btnStartConvert->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(modal.messages, QStringList{album::albumText("Dialog", "NoCheckedImage")});
    EXPECT_FALSE(w->Converting);
    w->close();
}

TEST_F(VexaMaking, WithoutMusicStartHintsAtSongsAndOffersNoPolicy)
{
    auto w = open();
    ASSERT_EQ(w->AddImageFiles({picture("red.png", Qt::red)}), 1);
    bool groupsHidden = false;
    onStartDialog = [&](album::TfrmSelect& d) {
        groupsHidden = d.gbPicFirst->isHidden() && d.gbMusicFirst->isHidden();
        setTimes(d, 0.4, 0.2);
        d.btnOkClick();
    };
    const qsizetype hintsBefore = modal.hints.size();
    ASSERT_TRUE(startAndWait(*w));
    EXPECT_EQ(modal.hints.mid(hintsBefore), QStringList{TfrmVexto::kApplicationTitle + QStringLiteral(" - 提示")});
    EXPECT_TRUE(groupsHidden);
    // No music: the music policy of the settings (the second, pictures repeated).
    EXPECT_EQ(w->OutputMode, 6);
    EXPECT_TRUE(w->LastOutcome.succeeded) << w->LastOutcome.message.toStdString();
    EXPECT_TRUE(QFile::exists(w->Options.OutputPath + QStringLiteral("My Video Album.mp4")));
    w->close();
}

// Tool bar, menu, popup and start dialog follow one rule per command, before a run and after
// it: a command whose dialog is not part of the program never looks usable.
TEST_F(VexaMaking, EveryCommandFollowsItsOneRuleBeforeAndAfterARun)
{
    auto w = open();
    fill(*w);
    w->vsttree->selectRows({0});
    auto action = [&](const char* name) { return w->findChild<QAction*>(QLatin1String(name)); };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const album::ListCommands c = w->currentCommands();
        EXPECT_TRUE(c.canEditImage);  // one picture selected, nothing made: the rule is asked
        struct Row {
            QToolButton* button;
            std::vector<const char*> actions;
            bool on;
        };
        const Row rows[] = {
            {w->btnEdit, {"menuEditImage", "popupMenuEdit"}, c.editPicture},
            {w->btnAddText, {}, c.editPicture},
            {w->btnAddEdge, {}, c.editPicture},
            {w->btnLRCSet, {"menuAddLRCFile", "popUpmenuLRC"}, c.lyricSettings},
            {w->btnStartPreview, {"menuStartPreview"}, c.slideShow},
            {w->btnStartConvert, {"menuStartConverter"}, c.startAndPreview},
            {w->btnAddImageFile, {"menuAddImageFile", "popupAddimage"}, c.addFiles},
        };
        for (const Row& r : rows) {
            EXPECT_EQ(r.button->isEnabled(), r.on) << r.button->objectName().toStdString();
            for (const char* a : r.actions) {
                ASSERT_TRUE(action(a)) << a;
                EXPECT_EQ(action(a)->isEnabled(), r.on) << a;
            }
        }
        EXPECT_EQ(w->btnSettings->isEnabled(), c.encoderSettings);
        EXPECT_EQ(w->btnShare->isEnabled(), c.share);
        EXPECT_EQ(action("menuShare")->isEnabled(), c.share);
        EXPECT_EQ(c.editPicture, album::kBuiltDialogs.pictureEditor);
        EXPECT_EQ(c.lyricSettings, album::kBuiltDialogs.lyricSettings);
    };
    check("before a run");
    bool dialogChecked = false;
    onStartDialog = [&](album::TfrmSelect& d) {
        const album::ListCommands c = w->currentCommands();
        EXPECT_EQ(d.btnPreview->isEnabled(), c.slideShow);
        EXPECT_EQ(d.btnMore->isEnabled(), c.albumExtras);
        for (QCheckBox* box : {d.chkAddHeader, d.chkAddTrailer, d.chkAddVedioFrame})
            EXPECT_EQ(box->isEnabled(), c.albumExtras) << box->objectName().toStdString();
        dialogChecked = true;
        setTimes(d, 0.4, 0.2);
        d.btnOkClick();
    };
    ASSERT_TRUE(startAndWait(*w));
    EXPECT_TRUE(dialogChecked);
    waitUntil([&] { return !modal.messages.isEmpty(); }, 10000);
    w->vsttree->selectRows({0});
    check("after a run");
    w->close();
}

// After a run the preview is empty; a click on the picture that is still current shows it.
TEST_F(VexaMaking, AClickOnTheCurrentPictureAfterARunShowsItsPreview)
{
    auto w = open();
    fill(*w);
    w->vsttree->selectRows({1});
    QApplication::processEvents();
    ASSERT_TRUE(w->ImagePreview->isVisible());
    onStartDialog = [](album::TfrmSelect& d) {
        setTimes(d, 0.4, 0.2);
        d.btnOkClick();
    };
    ASSERT_TRUE(startAndWait(*w));
    waitUntil([&] { return !modal.messages.isEmpty(); }, 10000);
    EXPECT_FALSE(w->ImagePreview->isVisible());
    const QModelIndex current = w->vsttree->currentIndex();
    ASSERT_EQ(current.row(), 1);
    w->vsttree->selectRows({1});
    emit w->vsttree->clicked(current);
    QApplication::processEvents();
    EXPECT_TRUE(w->ImagePreview->isVisible());
    EXPECT_EQ(w->PreviewPicId, w->pictureModel->at(1).Id);
    EXPECT_TRUE(w->btnTurnRigth90->isEnabled());
    w->close();
}

// The encoder settings chosen in the window are what the next video is made with: the AVI
// profile's 640*480 would be fitted to these pictures (400*300); 320*240 is taken as it is.
TEST_F(VexaMaking, TheNextVideoHasTheFrameSizeChosenInSettings)
{
    auto w = open();
    QStringList pictures;
    for (const char* name : {"a.png", "b.png"}) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(media + name));
        pictures << media + name;
    }
    ASSERT_EQ(w->AddImageFiles(pictures), 2);
    w->cbxProfile->setCurrentIndex(4);
    ASSERT_TRUE(w->Profile.contains(QStringLiteral("@640*480&mpeg4&")));
    modal.onDialog = [&](QDialog& d) {
        if (auto* settings = qobject_cast<album::TfrmSettings*>(&d)) {
            settings->cboFrameSize->setCurrentIndex(settings->cboFrameSize->findText(QStringLiteral("320*240 (4:3)")));
            settings->btnOK->click();
        } else if (auto* select = qobject_cast<album::TfrmSelect*>(&d)) {
            setTimes(*select, 0.4, 0.2);
            select->btnOkClick();
        }
    };
    w->btnSettings->click();
    ASSERT_TRUE(w->Profile.contains(QStringLiteral("@320*240&mpeg4&")));
    ASSERT_TRUE(startAndWait(*w));
    const QString output = w->Options.OutputPath + QStringLiteral("My Video Album.avi");
    ASSERT_TRUE(QFile::exists(output));
#ifndef NORVEL_TSAN
    const Probe p = probe(output);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 240);
#endif
    w->close();
}

// A mirrored picture turned right by its button is turned right in the video as in the preview.
TEST_F(VexaMaking, AMirroredPictureTurnedByItsButtonIsTurnedThatWayInTheVideo)
{
    const QString quarters = media + QStringLiteral("quarters.png");
    ASSERT_TRUE(quarterPicture().save(quarters));
    auto w = open();
    ASSERT_EQ(w->AddImageFiles({quarters}), 1);
    const QString song = media + QStringLiteral("song.wav");
    writeWav(song, 44100, 1.0, 440);
    ASSERT_EQ(w->AddAudioFiles({song}), 1);
    w->vsttree->selectRows({0});
    QApplication::processEvents();
    w->btnHoriFlip->click();
    const std::string mirrored = quarterCorners(w->ImagePreview->pixmap().toImage());
    w->btnTurnRigth90->click();
    ASSERT_EQ(quarterCorners(w->ImagePreview->pixmap().toImage()), turnedCorners(mirrored, 90));
    onStartDialog = [](album::TfrmSelect& d) {
        setTimes(d, 1.0, 0.2);
        d.btnOkClick();
    };
    ASSERT_TRUE(startAndWait(*w));
    ASSERT_TRUE(w->LastOutcome.succeeded) << w->LastOutcome.message.toStdString();
#ifndef NORVEL_TSAN
    const QString output = w->Options.OutputPath + QStringLiteral("My Video Album.mp4");
    const Probe p = probe(output);
    ASSERT_GT(p.width, 0);
    const QByteArray rgb = frameAt(output, 0.6, p.width, p.height);
    ASSERT_FALSE(rgb.isEmpty());
    const QImage frame(reinterpret_cast<const uchar*>(rgb.constData()), p.width, p.height, p.width * 3,
                       QImage::Format_RGB888);
    // The upright picture stands between black bars in the landscape frame.
    QRect picture;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (qGray(frame.pixel(x, y)) > 40)
                picture |= QRect(x, y, 1, 1);
    EXPECT_LT(picture.width(), picture.height());
    EXPECT_EQ(quarterCorners(frame.copy(picture)), turnedCorners(mirrored, 90));
#endif
}

// Header, trailer and album frame chosen through the start dialog's More... are in the video:
// the header's colour at its start, the trailer's at its end, the frame's rim over all of it.
TEST_F(VexaMaking, TheHeaderTrailerAndFrameChosenInMoreAreInTheVideo)
{
    auto w = open();
    fill(*w);
    const QString header = picture(QStringLiteral("Our Titles.PNG"), Qt::yellow);
    const QString trailer = picture(QStringLiteral("The End.png"), Qt::magenta);
    QImage rim(64, 48, QImage::Format_ARGB32);
    rim.fill(Qt::transparent);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (x < 8 || y < 8 || x >= 56 || y >= 40)
                rim.setPixel(x, y, qRgba(255, 255, 255, 255));
    const QString frame = media + QStringLiteral("Rim.png");
    ASSERT_TRUE(rim.save(frame));

    std::array<bool, 3> boxesAfterMore{};
    QString comparedBefore, comparedAfter;
    modal.onDialog = [&](QDialog& d) {
        if (auto* select = qobject_cast<album::TfrmSelect*>(&d)) {
            setTimes(*select, 0.4, 0.2);
            ASSERT_TRUE(select->btnMore->isEnabled());
            comparedBefore = select->lblImageMusic->text();
            select->btnMore->click();
            comparedAfter = select->lblImageMusic->text();
            boxesAfterMore = {select->chkAddHeader->isChecked(), select->chkAddTrailer->isChecked(),
                              select->chkAddVedioFrame->isChecked()};
            select->btnOkClick();
        } else if (auto* more = qobject_cast<album::TfrmMoreSet*>(&d)) {
            more->gbAddHeader->setChecked(true);
            more->chooseFile(album::ExtraPage::Header, header);
            more->sedtHeader->setValue(1);
            more->chkMute->setChecked(true);  // the song starts under the header
            more->gbAddTrailer->setChecked(true);
            more->chooseFile(album::ExtraPage::Trailer, trailer);
            more->sedtTrailer->setValue(1);
            more->gbAddVedioFrame->setChecked(true);
            more->chooseFile(album::ExtraPage::Frame, frame);
            more->btnOkClick();
        }
    };
    ASSERT_TRUE(startAndWait(*w));
    ASSERT_TRUE(w->LastOutcome.succeeded) << w->LastOutcome.message.toStdString();
    EXPECT_EQ(boxesAfterMore, (std::array<bool, 3>{true, true, true}));
    // The one-second song plays under the one-second header: the pictures' 1.8 s get none of it.
    EXPECT_NE(comparedAfter, comparedBefore);
    EXPECT_TRUE(comparedAfter.endsWith(album::FormatDuration(1, 1800000))) << comparedAfter.toStdString();
    EXPECT_EQ(w->Extras.HeaderFile, header);  // the name as the file system has it
    EXPECT_EQ(w->HeaderDuration, 1000000);
    EXPECT_EQ(w->TrailerDuration, 1000000);
#ifndef NORVEL_TSAN
    const QString output = w->Options.OutputPath + QStringLiteral("My Video Album.mp4");
    const Probe p = probe(output);
    // 1 s header, 3 x 0.6 s of pictures with the transition out, 1 s trailer.
    EXPECT_GT(p.video, 1.0 + 1.8 + 1.0 - 0.05);
    const int fw = 64, fh = 48;
    const QByteArray atHeader = frameAt(output, 0.5, fw, fh);
    const QByteArray atPictures = frameAt(output, 1.0 + 0.2, fw, fh);
    const QByteArray atTrailer = frameAt(output, p.video - 0.4, fw, fh);
    ASSERT_FALSE(atHeader.isEmpty());
    ASSERT_FALSE(atPictures.isEmpty());
    ASSERT_FALSE(atTrailer.isEmpty());
    const QColor white(255, 255, 255);
    EXPECT_TRUE(near(pixelOf(atHeader, fw, 32, 24), Qt::yellow)) << pixelOf(atHeader, fw, 32, 24).name().toStdString();
    EXPECT_TRUE(near(pixelOf(atTrailer, fw, 32, 24), Qt::magenta)) << pixelOf(atTrailer, fw, 32, 24).name().toStdString();
    EXPECT_TRUE(near(pixelOf(atPictures, fw, 32, 24), Qt::red)) << pixelOf(atPictures, fw, 32, 24).name().toStdString();
    for (const QByteArray* f : {&atHeader, &atPictures, &atTrailer}) {
        EXPECT_TRUE(near(pixelOf(*f, fw, 2, 2), white)) << pixelOf(*f, fw, 2, 2).name().toStdString();
        EXPECT_TRUE(near(pixelOf(*f, fw, 61, 45), white)) << pixelOf(*f, fw, 61, 45).name().toStdString();
    }
#endif
    w->close();
}
