// The preview inside the editing dialog, offscreen: it starts when the dialog is shown, the
// colour sliders change the picture while it plays, the trim markers and time boxes follow each
// other, and a file that cannot be played leaves Cancel usable with the reason on the panel.

#include "tests/support/EventWait.h"
#include "tests/support/ToolRun.h"
#include "converter/editing/TimeBoxes.h"
#include "converter/editing/ui/CropControl.h"
#include "converter/editing/ui/OptionFrm.h"
#include "converter/editing/ui/OptionPreview.h"
#include "converter/editing/ui/OptionPreviewBinding.h"
#include "converter/editing/ui/TrimTrack.h"
#include "tests/converter/editing/preview/PreviewApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace converter;
using namespace converter::editing;

namespace {

// Every fixture calls this first in SetUp, so a QApplication exists before any widget is built.
QApplication& app() { return previewApplication("option_dialog_preview_tests"); }

// Integer luma with 0.299/0.587/0.114 weights in thousandths; a grey of 128 on every channel gives
// (299 + 587 + 114) x 128 / 1000 = 128.
int luma(QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; }

// Builds the editing dialog with the preview attached and a task describing a 64x48, 10 fps
// source; each test opens a file and waits on the preview's phase. The dialog is destroyed in
// TearDown, before the script files and temporary folder it was handed.
class DialogPreview : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ScriptFiles> files;
    std::unique_ptr<TfrmOption> dialog;
    OptionPreview* preview = nullptr;
    TOutFileSet task;
    // Texts the dialog passed to showInfo, in order; the trim test reads it to see a refusal.
    QStringList messages;

    void SetUp() override
    {
        app();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The preview gets a raw pointer to these script files, so they must outlive the dialog.
        files = std::make_unique<ScriptFiles>(dir.filePath(QStringLiteral("Temp")));
        OptionDialogServices s;
        s.showInfo = [this](const QString& text, const QString&) { messages << text; };
        dialog = std::make_unique<TfrmOption>(std::move(s));
        PreviewServices p;
        p.scriptSettings.programFolder = dir.path();
        p.scriptFiles = files.get();
        preview = AttachPreview(*dialog, std::move(p));
        task.IFP_VideoWidth = 64;
        task.IFP_VideoHeight = 48;
        task.IFP_VideoFrameRate = 10;
        task.IFP_AudioTrackIndex = -2;
        // Every crop box starts at "0", which the dragged crop case relies on to see the boxes
        // change.
        task.edtCropTopText = task.edtCropBottomText = task.edtCropLeftText = task.edtCropRightText = "0";
        task.edtAudioVolumeText = "256";
    }
    void TearDown() override { dialog.reset(); }

    // 20 s of a mid-grey 64x48 picture, a key frame every second.
    QString grey()
    {
        const QString file = dir.filePath(QStringLiteral("grey.mp4"));
        if (!QFile::exists(file)) {
            // -qp 0 makes x264 lossless, so the centre pixel gives a steady luma for the
            // brightness checks; a second call in the same test reuses the file.
            const ToolResult r = runTool(
                QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                           "nullsrc=s=64x48:r=10:d=20,geq=lum=100:cb=128:cr=128,format=yuv420p",
                                           "-c:v", "libx264", "-qp", "0", "-g", "10", file});
            // A failed run is reported but the path is still returned, so the waits that follow
            // fail instead.
            EXPECT_TRUE(r.ok()) << r.errors.toStdString();
        }
        return file;
    }

    void open(const QString& file)
    {
        task.FileName = file;
        // 20 000 000 µs, the length of grey(); the trim test expects a slider maximum of 20 from
        // it.
        task.IFP_IOFileDuration = 20000000;
        dialog->EditFileIndex = 4;
        // Options are loaded before show because showing starts the preview, which keeps OK
        // disabled until it is ready.
        dialog->InitOptions(task);
        dialog->show();
    }

    int centreLuma()
    {
        QImage f;
        // -1 means no frame yet, so waits test for >= 0 to see the first picture.
        if (!preview->player()->CurrentFrame(f))
            return -1;
        return luma(f.pixel(f.width() / 2, f.height() / 2));
    }
};

TEST_F(DialogPreview, StartsWhenShownAndTheSlidersChangeThePicture)
{
    open(grey());
    EXPECT_FALSE(dialog->btnOk->isEnabled());   // loading
    // Ready alone is not enough: a decoded frame is also needed before a baseline can be taken.
    ASSERT_TRUE(waitUntil([&] { return preview->phase() == PreviewPhase::Ready && centreLuma() >= 0; }));
    EXPECT_TRUE(dialog->btnOk->isEnabled());
    EXPECT_TRUE(dialog->btnCancel->isEnabled());
    const int before = centreLuma();
    dialog->findChild<QSlider*>(QStringLiteral("trbBrightness"))->setValue(40);
    // Brightness 40 must raise the centre luma by more than 60 while playing, and 0 must bring it
    // back within 6 of the baseline, each within 10 s.
    ASSERT_TRUE(waitUntil([&] { return centreLuma() > before + 60; }, 10000)) << before << " " << centreLuma();
    dialog->findChild<QSlider*>(QStringLiteral("trbBrightness"))->setValue(0);
    ASSERT_TRUE(waitUntil([&] { return std::abs(centreLuma() - before) < 6; }, 10000));

    // Set to a folder, this keeps a picture of the dialog to look at.
    const QString out = qEnvironmentVariable("NORVEL_SCREENSHOTS");
    if (!out.isEmpty())
        dialog->grab().save(out + QStringLiteral("/option-dialog.png"));

    dialog->hide();
    // Hiding the dialog closes the player.
    EXPECT_FALSE(preview->player()->IsOpen());
}

namespace {

void mouse(QWidget* w, QEvent::Type type, QPoint p)
{
    // A move carries no button but holds the left one, as a drag does; press and release name the
    // left button, and only release leaves nothing held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    // sendEvent delivers at once, so the boxes can be checked straight after.
    QApplication::sendEvent(w, &e);
}

}  // namespace

// A crop drawn with the mouse or typed stays what it is when the picture is turned or mirrored:
// the boxes, the rectangle's source amounts and what Finish gives the task.
TEST_F(DialogPreview, CropKeptWhateverTheRotationOrFlip)
{
    open(grey());
    // Waiting for a non-empty video rectangle means the picture has a place on screen before the
    // crop is drawn on it.
    ASSERT_TRUE(waitUntil([&] { return preview->phase() == PreviewPhase::Ready && !preview->videoRect().isEmpty(); }));
    // Boxes and hook amounts are both listed top, bottom, left, right, so the two lists compare
    // directly.
    const auto boxes = [&] {
        return QStringList{dialog->edtCropTop->text(), dialog->edtCropBottom->text(), dialog->edtCropLeft->text(),
                           dialog->edtCropRight->text()};
    };
    const auto hookCrop = [&] {
        // The hooks' crop is copied only while cropLock is held.
        std::lock_guard<std::mutex> hold(dialog->previewHooks().cropLock());
        const CropAmounts c = dialog->previewHooks().crop;
        return QStringList{QString::number(c.top), QString::number(c.bottom), QString::number(c.left),
                           QString::number(c.right)};
    };
    // For this 64x48 source, index 0 must show a landscape rectangle and indexes 1 and 2 a
    // portrait one. Waiting for that shape and Ready means the reopen after turning has finished.
    const auto turnTo = [&](int degree) {
        dialog->cmbRotate->setCurrentIndex(degree);
        const bool upright = degree == 0;
        ASSERT_TRUE(waitUntil([&] {
            const QRect v = preview->videoRect();
            return preview->phase() == PreviewPhase::Ready && !v.isEmpty() && (v.width() > v.height()) == upright;
        }));
    };
    // Ticked once before both passes; the dragged pass then finds the CropRect control on the
    // screen.
    dialog->chkCrop->setChecked(true);
    for (const bool dragged : {true, false}) {
        SCOPED_TRACE(dragged ? "dragged" : "typed");
        if (dragged) {
            auto* rect = preview->screen()->findChild<CropControl*>(QStringLiteral("CropRect"));
            ASSERT_NE(rect, nullptr);
            // The top-left corner dragged inwards; the boxes follow at once.
            mouse(rect, QEvent::MouseButtonPress, {2, 2});
            mouse(rect, QEvent::MouseMove, {40, 30});
            mouse(rect, QEvent::MouseButtonRelease, {40, 30});
            EXPECT_NE(dialog->edtCropLeft->text(), "0");
            EXPECT_NE(dialog->edtCropTop->text(), "0");
        } else {
            dialog->edtCropTop->setText(QStringLiteral("6"));
            dialog->edtCropBottom->setText(QStringLiteral("10"));
            dialog->edtCropLeft->setText(QStringLiteral("8"));
            dialog->edtCropRight->setText(QStringLiteral("12"));
        }
        const QStringList drawn = boxes();
        EXPECT_EQ(hookCrop(), drawn);
        // Turned through 1 and 2 and back to 0, so the flips and the typed pass start upright.
        for (const int degree : {1, 2, 0}) {
            turnTo(degree);
            EXPECT_EQ(boxes(), drawn) << degree;
            EXPECT_EQ(hookCrop(), drawn) << degree;
        }
        dialog->chkHoriFlip->setChecked(true);
        dialog->chkVertFlip->setChecked(true);
        // Checked at once, without a wait: flipping alone must leave the boxes untouched.
        EXPECT_EQ(boxes(), drawn);
        dialog->chkHoriFlip->setChecked(false);
        dialog->chkVertFlip->setChecked(false);
        // Only the typed pass finishes. Turned to 1, Finish must hand the task the same four texts
        // as drawn, along with RotateDegree 1.
        if (!dragged) {
            turnTo(1);
            dialog->btnOk->click();
            EXPECT_EQ((QStringList{task.edtCropTopText, task.edtCropBottomText, task.edtCropLeftText,
                                   task.edtCropRightText}),
                      drawn);
            EXPECT_EQ(task.RotateDegree, 1);
        }
    }
}

// While the preview rests, every change shows at once: the crop tick, typed amounts, a colour
// slider.
TEST_F(DialogPreview, PausedPictureRedrawnForEveryChange)
{
    open(grey());
    ASSERT_TRUE(waitUntil([&] { return preview->phase() == PreviewPhase::Ready && centreLuma() >= 0; }));
    // Paused first, so each change below must be redrawn by the resting preview rather than by a
    // newly played frame.
    preview->player()->TogglePause();
    ASSERT_TRUE(preview->player()->Paused());
    // Pixel (1, 1) lies inside the top 10 rows that the crop below cuts off.
    const auto cornerLuma = [&] {
        QImage f;
        return preview->player()->CurrentFrame(f) ? luma(f.pixel(1, 1)) : -1;
    };
    const int before = cornerLuma();
    dialog->chkCrop->setChecked(true);
    dialog->edtCropTop->setText(QStringLiteral("10"));
    // Outside the rectangle the picture is lightened.
    ASSERT_TRUE(waitUntil([&] { return cornerLuma() > before + 20; }, 10000)) << before << " " << cornerLuma();
    const int centre = centreLuma();
    dialog->findChild<QSlider*>(QStringLiteral("trbBrightness"))->setValue(40);
    ASSERT_TRUE(waitUntil([&] { return centreLuma() > centre + 60; }, 10000)) << centre << " " << centreLuma();
    // None of the redraws may have resumed playback.
    EXPECT_TRUE(preview->player()->Paused());
}

// The preview plays the sound the task chose, whatever the file's default.
TEST_F(DialogPreview, PlaysTheTasksAudioTrack)
{
    const QString file = dir.filePath(QStringLiteral("two.mkv"));
    // Streams are mapped in order: 0 is the grey picture, 1 a 440 Hz tone and 2 an 880 Hz tone;
    // the task asks for stream 2.
    const ToolResult r = runTool(QStringLiteral("ffmpeg"),
                                 {"-v", "error", "-y", "-f", "lavfi", "-i", "color=gray:s=64x48:r=10:d=3", "-f", "lavfi",
                                  "-i", "sine=f=440:d=3", "-f", "lavfi", "-i", "sine=f=880:d=3", "-map", "0", "-map", "1",
                                  "-map", "2", "-c:v", "mpeg4", "-c:a", "pcm_s16le", file});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    task.IFP_AudioTrackIndex = 2;
    open(file);
    ASSERT_TRUE(waitUntil([&] { return preview->phase() == PreviewPhase::Ready && preview->player()->IsOpen(); }));
    EXPECT_EQ(preview->player()->AudioStream(), 2);
}

TEST_F(DialogPreview, TrimMarkersAndTimeBoxesFollowEachOther)
{
    open(grey());
    ASSERT_TRUE(waitUntil([&] { return preview->phase() == PreviewPhase::Ready; }));
    // One slider step per second of the 20 s clip.
    ASSERT_TRUE(waitUntil([&] { return preview->track()->sliderMaximum() == 20; }));
    TrimTrack* track = preview->track();

    // Start marker to the middle: the box shows the time and, on release, the trim window has it.
    track->beginMarkerDrag(MarkerKind::Start, 4);
    track->dragMarkerTo(235);
    EXPECT_EQ(dialog->edtStartTime->text(), "00:00:10.000");
    track->endMarkerDrag();
    // The box follows during the drag, but the trim window takes the time only on release, and the
    // preview is left paused.
    EXPECT_EQ(dialog->FStartTime, 10000000);
    EXPECT_EQ(dialog->StartPositionFrames, 10000000);
    EXPECT_TRUE(preview->player()->Paused());

    // A typed end time moves the end marker.
    QLineEdit* end = dialog->edtEndTime;
    // Focus, select-all and insert replace the text as typing would; editingFinished is then
    // emitted by hand, as Enter or leaving the box would.
    end->setFocus();
    end->selectAll();
    end->insert(QStringLiteral("00:00:15.000"));
    emit end->editingFinished();
    EXPECT_EQ(dialog->FEndTime, 15000000);
    // The end marker is placed by the same EndMarkerLeft that TrimTest checks.
    EXPECT_EQ(track->markers().end, EndMarkerLeft(15000000, 20));
    // A text that is not a time is refused with a message and moves nothing.
    const int endLeft = track->markers().end;
    end->selectAll();
    end->insert(QStringLiteral("ab:00:00.000"));
    emit end->editingFinished();
    EXPECT_FALSE(messages.isEmpty());
    EXPECT_EQ(dialog->FEndTime, 15000000);
    EXPECT_EQ(track->markers().end, endLeft);
}

TEST_F(DialogPreview, AFileThatCannotBePlayedLeavesCancelUsable)
{
    open(dir.filePath(QStringLiteral("missing.mp4")));
    // A missing file must end in Failed rather than stay in loading.
    ASSERT_TRUE(waitUntil([&] { return preview->phase() == PreviewPhase::Failed; }));
    EXPECT_TRUE(dialog->btnCancel->isEnabled());
    // Both buttons come back, the PreviewMessage label names the file, and Cancel still closes the
    // dialog.
    EXPECT_TRUE(dialog->btnOk->isEnabled());
    auto* message = preview->findChild<QLabel*>(QStringLiteral("PreviewMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(message->text().contains(QStringLiteral("missing.mp4")));
    dialog->btnCancel->click();
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
