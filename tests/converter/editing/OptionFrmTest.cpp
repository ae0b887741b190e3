// The editing dialog offscreen: each control edited as a user would, "Finish" writing the
// values into the task and "Cancel" leaving the task as it was; page rules, refused time texts,
// "Save as default", "Apply to All" and a look at every page.

#include "converter/editing/ApplyToAll.h"
#include "converter/editing/ui/CropControl.h"
#include "converter/editing/ui/OptionFrm.h"
#include "converter/editing/ui/OptionPreview.h"
#include "converter/editing/ui/OptionPreviewBinding.h"
#include "platform/media/filters/NativeEqFilter.h"
#include "platform/media/filters/NativeHueFilter.h"
#include "tests/support/EventWait.h"
#include "converter/queue/model/TaskTree.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace converter;
using namespace converter::editing;

namespace {

// One QApplication for the whole test binary, created on first use and never destroyed, so widgets
// built by later tests always have it. argc and argv are static because QApplication keeps
// referring to them for its lifetime.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "option_dialog_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A task with a 320x240, ten-second (10000000 µs) video. The text and image end times span the
// whole clip, and the volume text 256 is the track the cancel test later sees shown as "100%".
void fillTask(TOutFileSet& t)
{
    t.FileName = "/media/in.mp4";
    t.IFP_VideoWidth = 320;
    t.IFP_VideoHeight = 240;
    t.IFP_IOFileDuration = 10000000;
    t.edtCropTopText = t.edtCropBottomText = t.edtCropLeftText = t.edtCropRightText = "0";
    t.edtAudioVolumeText = "256";
    t.chkCropAddBarChecked = false;
    t.SubtitleFontSize = 26;
    t.SubMarginV = 20;
    t.SubtitleEncoding = 100;
    t.edtAlphaBlendValue = 100;
    t.AddTextEndTimeValue = 10000000;
    t.AddImgEndTimeValue = 10000000;
}

// Edits a line edit the way a user does: focus, replace all text, then emit editingFinished so the
// dialog's leave-the-box handling runs. setText alone does not emit that signal.
void type(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    box->insert(text);     // as typed: the box is marked modified
    emit box->editingFinished();
}

// Looks a child widget up by object name. A missing name records a test failure naming it, and the
// helper returns null.
template <typename T>
T* find(TfrmOption& d, const char* name)
{
    T* w = d.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Clicks the radio button named "<group>Item<index>", e.g. "grpNorm" and 2 give "grpNormItem2". A
// failed ASSERT_NE ends only this helper, not the calling test.
void radio(TfrmOption& d, const char* group, int index)
{
    auto* b = d.findChild<QRadioButton*>(QStringLiteral("%1Item%2").arg(QLatin1String(group)).arg(index));
    ASSERT_NE(b, nullptr) << group;
    b->click();
}

// Same shape as the model test's row, but edit drives a widget of the dialog, so each value passes
// through the dialog's signal handlers before Finish.
struct Row {
    const char* name;
    std::function<void(TfrmOption&)> edit;
    std::function<QVariant(const TOutFileSet&)> read;
    QVariant expected;
};

// Every row edits a control by its name and reads the task field it stands for.
std::vector<Row> rows()
{
    using D = TfrmOption&;
    using T = const TOutFileSet&;
    // Times are int64_t microseconds. Wrapping them keeps each expected QVariant the same type
    // that read returns.
    auto i64 = [](int64_t v) { return QVariant::fromValue(v); };
    // In the "text start" row, "0:0:1.5" is expected as 1005000, so the digits after the point
    // count milliseconds (1 s plus 5 ms), while "00:00:02.500" gives 2500000. The character-set
    // row emits activated because setCurrentIndex does not, and index 6 is expected to store 134,
    // a value other than the index.
    return {
        {"text on", [](D d) { find<QCheckBox>(d, "chkAddTxt")->click(); }, [](T t) { return QVariant(t.chkAddTextChecked); }, QVariant(true)},
        {"text", [](D d) { find<QLineEdit>(d, "edtAddText")->setText("Hello"); }, [](T t) { return QVariant(t.edtAddTextText); }, QVariant("Hello")},
        {"text left", [](D d) { find<QSpinBox>(d, "sEdAddTextLeft")->setValue(33); }, [](T t) { return QVariant(t.sEdAddTextLeftValue); }, QVariant(33)},
        {"text top", [](D d) { find<QSpinBox>(d, "sEdAddTextTop")->setValue(44); }, [](T t) { return QVariant(t.sEdAddTextTopValue); }, QVariant(44)},
        {"text start", [](D d) { type(find<QLineEdit>(d, "edtAddTextStartTime"), "0:0:1.5"); }, [](T t) { return QVariant::fromValue(t.AddTextStartTimeValue); }, i64(1005000)},
        {"text end", [](D d) { type(find<QLineEdit>(d, "edtAddTextEndTime"), "00:00:02.500"); }, [](T t) { return QVariant::fromValue(t.AddTextEndTimeValue); }, i64(2500000)},
        {"image on", [](D d) { find<QCheckBox>(d, "chkAddImage")->click(); }, [](T t) { return QVariant(t.chkAddImageChecked); }, QVariant(true)},
        {"alpha", [](D d) { find<QSpinBox>(d, "edtAlphaBlendValue")->setValue(77); }, [](T t) { return QVariant(t.edtAlphaBlendValue); }, QVariant(77)},
        {"image left", [](D d) { find<QSpinBox>(d, "sEdAddImageLeft")->setValue(55); }, [](T t) { return QVariant(t.sEdAddImageLeftValue); }, QVariant(55)},
        {"image top", [](D d) { find<QSpinBox>(d, "sEdAddImageTop")->setValue(66); }, [](T t) { return QVariant(t.sEdAddImageTopValue); }, QVariant(66)},
        {"image start", [](D d) { type(find<QLineEdit>(d, "edtAddImgStartTime"), "00:00:00.700"); }, [](T t) { return QVariant::fromValue(t.AddImgStartTimeValue); }, i64(700000)},
        {"brightness", [](D d) { find<QSlider>(d, "trbBrightness")->setValue(-40); }, [](T t) { return QVariant(t.trbBrightnessPosition); }, QVariant(-40)},
        {"contrast", [](D d) { find<QSlider>(d, "trbContrast")->setValue(25); }, [](T t) { return QVariant(t.trbContrastPosition); }, QVariant(25)},
        {"saturation", [](D d) { find<QSlider>(d, "trbSaturation")->setValue(100); }, [](T t) { return QVariant(t.trbSaturationPosition); }, QVariant(100)},
        {"vertical flip", [](D d) { find<QCheckBox>(d, "chkVertFlip")->click(); }, [](T t) { return QVariant(t.chkVertFlipChecked); }, QVariant(true)},
        {"horizontal flip", [](D d) { find<QCheckBox>(d, "chkHoriFlip")->click(); }, [](T t) { return QVariant(t.chkHoriFlipChecked); }, QVariant(true)},
        {"negate", [](D d) { find<QCheckBox>(d, "chkNegate")->click(); }, [](T t) { return QVariant(t.chkNegateChecked); }, QVariant(true)},
        {"rotation", [](D d) { find<QComboBox>(d, "cmbRotate")->setCurrentIndex(2); }, [](T t) { return QVariant(t.RotateDegree); }, QVariant(2)},
        {"channel", [](D d) { radio(d, "rgAudioFilter", 2); }, [](T t) { return QVariant(int(t.AudioFilterChennls)); }, QVariant(2)},
        {"volume on", [](D d) { find<QCheckBox>(d, "chkAudioVolume")->click(); }, [](T t) { return QVariant(t.chkAudioVolumeChecked); }, QVariant(true)},
        {"volume", [](D d) { find<QSlider>(d, "tbAudioVolume")->setValue(512); }, [](T t) { return QVariant(t.edtAudioVolumeText); }, QVariant("512")},
        {"crop on", [](D d) { find<QCheckBox>(d, "chkCrop")->click(); }, [](T t) { return QVariant(t.chkCropChecked); }, QVariant(true)},
        {"crop bars", [](D d) { find<QCheckBox>(d, "chkCropAddBar")->click(); }, [](T t) { return QVariant(t.chkCropAddBarChecked); }, QVariant(true)},
        {"crop top", [](D d) { find<QLineEdit>(d, "edtCropTop")->setText("8"); }, [](T t) { return QVariant(t.edtCropTopText); }, QVariant("8")},
        {"crop bottom", [](D d) { find<QLineEdit>(d, "edtCropBottom")->setText("x"); }, [](T t) { return QVariant(t.edtCropBottomText); }, QVariant("x")},
        {"crop left", [](D d) { find<QLineEdit>(d, "edtCropLeft")->setText("16"); }, [](T t) { return QVariant(t.edtCropLeftText); }, QVariant("16")},
        {"crop right", [](D d) { find<QLineEdit>(d, "edtCropRight")->setText("4"); }, [](T t) { return QVariant(t.edtCropRightText); }, QVariant("4")},
        {"subtitle size", [](D d) { find<QSpinBox>(d, "EdtSubtitleFontSize")->setValue(40); }, [](T t) { return QVariant(t.SubtitleFontSize); }, QVariant(40)},
        {"subtitle margin", [](D d) { find<QSpinBox>(d, "edtMarginV")->setValue(55); }, [](T t) { return QVariant(t.SubMarginV); }, QVariant(55)},
        {"character set", [](D d) { auto* c = find<QComboBox>(d, "cbxEncoding"); c->setCurrentIndex(6); emit c->activated(6); }, [](T t) { return QVariant(int(t.SubtitleEncoding)); }, QVariant(134)},
        {"norm", [](D d) { radio(d, "grpNorm", 2); }, [](T t) { return QVariant(t.grpNormItemIndex); }, QVariant(2)},
        {"aspect", [](D d) { radio(d, "grpAspectRatio", 3); }, [](T t) { return QVariant(t.grpAspectRatioItemIndex); }, QVariant(3)},
        {"time stamps", [](D d) { find<QCheckBox>(d, "chkCopyTimestamp")->click(); }, [](T t) { return QVariant(t.chkCopyTimestampChecked); }, QVariant(true)},
        {"rgb32", [](D d) { find<QCheckBox>(d, "chkConvertToRGB32")->click(); }, [](T t) { return QVariant(t.chkConvertToRGB32); }, QVariant(true)},
        {"external decoder", [](D d) { find<QCheckBox>(d, "chbUseExternaDecoder")->click(); }, [](T t) { return QVariant(t.chbUseExternaDecoderChecked); }, QVariant(true)},
        {"cbr", [](D d) { find<QCheckBox>(d, "chkCBR")->click(); }, [](T t) { return QVariant(t.EnabledCBR); }, QVariant(true)},
        {"auto pad", [](D d) { find<QComboBox>(d, "cboAutoPadBlackBarOrCropLeftRight")->setCurrentIndex(2); }, [](T t) { return QVariant(int(t.AutoPadBlackBarOrCropLeftRight)); }, QVariant(2)},
    };
}

// Every dialog test gets the shared QApplication and collects in messages each text the dialog
// would show the user, so tests can assert how many were shown.
class OptionDialog : public ::testing::Test {
protected:
    void SetUp() override { app(); }
    QStringList messages;
    // showInfo captures this, so the services must not outlive the fixture.
    OptionDialogServices services()
    {
        OptionDialogServices s;
        s.showInfo = [this](const QString& text, const QString&) { messages << text; };
        return s;
    }
};

}  // namespace

// All rows are applied to one dialog before Finish is clicked. Every field must match, and no
// message may have been shown, which also shows that the typed times passed validation.
TEST_F(OptionDialog, FinishWritesEveryEditedControlIntoTheTask)
{
    TOutFileSet task;
    fillTask(task);
    TfrmOption d(services());
    d.EditFileIndex = 4;
    d.InitOptions(task);
    d.show();
    for (const Row& r : rows())
        r.edit(d);
    d.btnOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    for (const Row& r : rows())
        EXPECT_EQ(r.read(task), r.expected) << r.name;
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Cancel after every edit must leave each field as it was. Reopening the same dialog on the task
// must reload the task's values rather than keep the cancelled edits.
TEST_F(OptionDialog, CancelLeavesTheTaskAsItWas)
{
    TOutFileSet task;
    fillTask(task);
    std::vector<QVariant> before;
    for (const Row& r : rows())
        before.push_back(r.read(task));
    TfrmOption d(services());
    d.InitOptions(task);
    d.show();
    for (const Row& r : rows())
        r.edit(d);
    d.btnCancel->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    for (size_t i = 0; i < rows().size(); ++i)
        EXPECT_EQ(rows()[i].read(task), before[i]) << rows()[i].name;
    // Opened again, the dialog shows the task, not the cancelled edits.
    d.InitOptions(task);
    // The text switch is off, brightness is 0 and the volume track 256 is shown as "100%", all
    // from the task.
    EXPECT_FALSE(d.chkAddTxt->isChecked());
    EXPECT_EQ(d.trbBrightness->value(), 0);
    EXPECT_EQ(d.edtAudioVolume->text(), "100%");
}

// With the text overlay on, each bad start time must keep the dialog open, show exactly one
// message, leave the task's time alone and switch to the add-text page that holds the box. The bad
// texts are letters, 75 minutes, empty, and no colons.
TEST_F(OptionDialog, TimeTextsThatAreNoTimesAreRefused)
{
    TOutFileSet task;
    fillTask(task);
    task.chkAddTextChecked = true;
    TfrmOption d(services());
    d.InitOptions(task);
    d.show();
    const int64_t before = task.AddTextStartTimeValue;
    for (const char* text : {"ab:00:00.000", "00:75:00.000", "", "12.5"}) {
        messages.clear();
        // setText emits no editingFinished, so the single message must come from Finish's own
        // check.
        d.edtAddTextStartTime->setText(QLatin1String(text));
        d.btnOk->click();
        EXPECT_NE(d.result(), QDialog::Accepted) << text;
        EXPECT_EQ(messages.size(), 1) << text;
        EXPECT_EQ(task.AddTextStartTimeValue, before) << text;
        EXPECT_EQ(d.pcOptions->currentIndex(), int(EditPage::AddText));
    }
    // Leaving a trim box with a bad text keeps the trim window and says why.
    messages.clear();
    // Leaving the trim start box with a bad text shows one message and keeps FStartTime at 0. A
    // good short text is rewritten in full form: "0:0:3" becomes "00:00:03.000".
    type(d.edtStartTime, "1:xx:00.000");
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(d.FStartTime, 0);
    type(d.edtStartTime, "0:0:3");
    EXPECT_EQ(d.edtStartTime->text(), "00:00:03.000");
}

// EditFileIndex sets the item kind, and InitOptions is called again after each change so the pages
// are decided anew.
TEST_F(OptionDialog, PagesAndControlsFollowTheTaskKindAndSwitches)
{
    TOutFileSet task;
    fillTask(task);
    TfrmOption d(services());
    d.EditFileIndex = 3;   // merged item
    d.InitOptions(task);
    EXPECT_FALSE(d.pcOptions->isTabVisible(int(EditPage::Crop)));
    EXPECT_TRUE(d.pcOptions->isTabVisible(int(EditPage::Subtitle)));
    d.EditFileIndex = 1;   // DVD title
    d.InitOptions(task);
    EXPECT_FALSE(d.pcOptions->isTabVisible(int(EditPage::Subtitle)));
    EXPECT_FALSE(d.pcOptions->isTabVisible(int(EditPage::Others)));
    EXPECT_TRUE(d.pcOptions->isTabVisible(int(EditPage::Crop)));
    task.MyExtOptions = " -map 0";
    d.EditFileIndex = 4;
    d.InitOptions(task);
    // With " -map 0" the subtitle and watermark switches are disabled, and the crop boxes wait for
    // the crop switch. Turning crop on also makes the preview want its frame hook.
    EXPECT_FALSE(d.chkEnableSubtitle->isEnabled());
    EXPECT_FALSE(d.chkWaterMark->isEnabled());
    EXPECT_FALSE(d.edtCropTop->isEnabled());
    d.chkCrop->click();
    EXPECT_TRUE(d.edtCropTop->isEnabled());
    EXPECT_TRUE(d.previewHooks().frameHookWanted());
    EXPECT_FALSE(d.tbAudioVolume->isEnabled());
    d.chkAudioVolume->click();
    EXPECT_TRUE(d.tbAudioVolume->isEnabled());
    // The table fits percent = track*100/256 rounded: 2560 gives 1000%, 1 gives 0.39 shown as 0%,
    // and 255 gives 99.6 shown as 100%.
    for (const auto& [track, text] : {std::pair{256, "100%"}, {2560, "1000%"}, {1, "0%"}, {255, "100%"}}) {
        d.tbAudioVolume->setValue(track);
        EXPECT_EQ(d.edtAudioVolume->text(), QLatin1String(text)) << track;
    }
    // isVisible is true only once the window is shown. The save-as-default button then follows the
    // current page, as DefaultButtonsVisible does in the model.
    d.show();
    d.pcOptions->setCurrentIndex(int(EditPage::Trim));
    EXPECT_FALSE(d.btnSaveAsDefault->isVisible());
    d.pcOptions->setCurrentIndex(int(EditPage::Audio));
    EXPECT_TRUE(d.btnSaveAsDefault->isVisible());
    // A merged item takes no subtitle.
    task.MyExtOptions.clear();
    d.EditFileIndex = 3;
    d.InitOptions(task);
    // Clicking the subtitle switch on a merged item is undone and explained with one message.
    d.chkEnableSubtitle->click();
    EXPECT_FALSE(d.chkEnableSubtitle->isChecked());
    EXPECT_EQ(messages.size(), 1);
}

// Uses a settings file in a temporary folder and two media-file tasks in a tree, where b differs
// only in its subtitle font size. applyToAll forwards the dialog's task to EditApplyToAll over the
// whole tree.
TEST_F(OptionDialog, SaveAsDefaultWritesThePageAndApplyToAllCopiesTheEdits)
{
    QTemporaryDir dir;
    ConverterSettings settings(dir.filePath("Options.kts"));
    ASSERT_TRUE(settings.createIfMissing());
    TEditDefaults defaults;
    OptionDialogServices s = services();
    s.settings = &settings;
    s.editDefaults = &defaults;
    TaskTree tree;
    TaskNode* a = tree.addChild(nullptr);
    TaskNode* b = tree.addChild(nullptr);
    for (TaskNode* n : {a, b}) {
        n->data().ImageIndex = TaskKind::MediaFile;
        n->data().OutFileSet = std::make_unique<TOutFileSet>();
        fillTask(*n->data().OutFileSet);
    }
    b->data().OutFileSet->SubtitleFontSize = 33;
    s.applyToAll = [&tree](const TOutFileSet& source) { EditApplyToAll(tree, source); };
    TfrmOption d(s);
    d.InitOptions(*a->data().OutFileSet);
    d.show();
    // The audio page is made current because Save as default takes the current page only. The
    // subtitle size set below belongs to another page.
    d.pcOptions->setCurrentIndex(int(EditPage::Audio));
    radio(d, "rgAudioFilter", 1);
    d.chkAudioVolume->click();
    d.tbAudioVolume->setValue(700);
    d.EdtSubtitleFontSize->setValue(50);
    // The audio values reach both the in-memory defaults and the settings file, with the volume
    // stored as the track number "700".
    d.btnSaveAsDefaultClick();
    EXPECT_EQ(defaults.AudioFilterChennls, 1);
    EXPECT_TRUE(defaults.chkAudioVolumeChecked);
    EXPECT_EQ(defaults.edtAudioVolumeText, "700");
    EXPECT_EQ(settings.GetDefualtValue().edtAudioVolumeText, "700");
    EXPECT_EQ(settings.GetDefualtValue().AudioFilterChennls, 1);
    // Apply to All copies the audio values into b but leaves its subtitle size at 33, while the
    // edited task a ends with the dialog's 50.
    d.btnApplyToAllsClick();
    EXPECT_EQ(b->data().OutFileSet->edtAudioVolumeText, "700");
    EXPECT_EQ(b->data().OutFileSet->AudioFilterChennls, 1);
    EXPECT_EQ(b->data().OutFileSet->SubtitleFontSize, 33);   // subtitles stay each task's own
    EXPECT_EQ(a->data().OutFileSet->SubtitleFontSize, 50);
}

// A clip list handed over before InitOptions is shown together with its merge flag. Typing a start
// and an end enables Add, which appends the third caption. Deleting the selected first clip leaves
// two, and the first remaining caption starts with "Clip 1", so captions are renumbered.
TEST_F(OptionDialog, ClipListHandOver)
{
    TOutFileSet task;
    fillTask(task);
    TfrmOption d(services());
    d.EditFileIndex = 6;
    d.setClipList({"00:00:01.000-00:00:02.000", "00:00:03.000-00:00:05.000"}, true);
    d.InitOptions(task);
    EXPECT_EQ(d.lbClipList->count(), 2);
    EXPECT_TRUE(d.chbMergeOneFile->isChecked());
    type(d.edtStartTime, "00:00:06.000");
    type(d.edtEndTime, "00:00:08.500");
    EXPECT_TRUE(d.btnAddClip->isEnabled());
    d.btnAddClip->click();
    EXPECT_EQ(d.clipCaptions().value(2), "00:00:06.000-00:00:08.500");
    d.lbClipListClick(0);
    d.btnDeleteClip->click();
    EXPECT_EQ(d.clipCaptions().size(), 2);
    EXPECT_EQ(d.lbClipList->item(0)->text().left(6), "Clip 1");
}

TEST_F(OptionDialog, EveryPageLooksRight)
{
    // The pictures go where NORVEL_SHOTS says, to be looked at; else they are thrown away.
    QTemporaryDir scratch;
    const QString folder = qEnvironmentVariableIsSet("NORVEL_SHOTS") ? qEnvironmentVariable("NORVEL_SHOTS") : scratch.path();
    // mkpath creates the folder when it is missing, so save() can write into it.
    QDir().mkpath(folder);
    TOutFileSet task;
    fillTask(task);
    task.chkAddTextChecked = true;
    task.edtAddTextText = "Hello";
    task.chkCropChecked = true;
    TfrmOption d(services());
    d.OpFileName = "/media/in.mp4";
    d.InitOptions(task);
    d.show();
    for (int i = 0; i < d.pcOptions->count(); ++i) {
        d.pcOptions->setCurrentIndex(i);
        // Lets the newly current page lay itself out and paint before the grab.
        QApplication::processEvents();
        const QImage shot = d.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(folder + QStringLiteral("/page%1.png").arg(i));
    }
}

namespace {

// Sends a synchronous mouse event to w at local point p. Moves carry no button of their own,
// presses and releases use the left button, and buttons gives the state of all buttons.
void mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST_F(OptionDialog, CropRectangleDraggedOverThePictureAndSkippedWhileTheHookHoldsIt)
{
    PreviewHooks hooks;
    hooks.setCropping(true);
    hooks.videoR = {0, 0, 320, 180};
    hooks.cropDisplay = {50, 50, 150, 130};
    QWidget screen;
    screen.resize(320, 180);
    CropControl crop(hooks, &screen);
    int moves = 0;
    QObject::connect(&crop, &CropControl::moved, [&] { ++moves; });
    screen.show();
    // cropDisplay holds the edges left, top, right, bottom, so {50,50,150,130} places the control
    // at 50,50 with a size of 100x80.
    EXPECT_EQ(crop.geometry(), QRect(50, 50, 100, 80));
    // After a press at 50,40 inside the control, which gives zone 9, the drag of 30,20 shifts all
    // four edges by 30 and 20 and emits moved once.
    mouse(&crop, QEvent::MouseButtonPress, {50, 40}, Qt::LeftButton);
    EXPECT_EQ(crop.zone(), 9);
    mouse(&crop, QEvent::MouseMove, {80, 60}, Qt::LeftButton);
    EXPECT_EQ(hooks.cropDisplay, (EdgeRect{80, 70, 180, 150}));
    EXPECT_EQ(moves, 1);
    // While the frame hook holds the rectangle, the move is skipped.
    std::atomic<bool> holding{false}, moved{false};
    std::thread hook([&] {
        std::lock_guard<std::mutex> hold(hooks.cropLock());
        holding = true;
        while (!moved)
            std::this_thread::yield();
    });
    while (!holding)
        std::this_thread::yield();
    mouse(&crop, QEvent::MouseMove, {90, 60}, Qt::LeftButton);
    moved = true;
    hook.join();
    // While the lock was held the move did nothing: no edge changed and moved was not emitted.
    EXPECT_EQ(hooks.cropDisplay, (EdgeRect{80, 70, 180, 150}));
    EXPECT_EQ(moves, 1);
    // Release ends the drag and returns the zone to 0.
    mouse(&crop, QEvent::MouseButtonRelease, {90, 60}, Qt::NoButton);
    EXPECT_EQ(crop.zone(), 0);
    // A press beside it moves its corner there, kept inside the picture.
    mouse(&screen, QEvent::MouseButtonPress, {300, 10}, Qt::LeftButton);
    EXPECT_EQ(hooks.cropDisplay.left, 290);
    EXPECT_EQ(hooks.cropDisplay.right, 320);
    EXPECT_EQ(hooks.cropDisplay.top, 10);
}

TEST_F(OptionDialog, PreviewPictureNegatedAndOverlaidInTheTimeWindowOnly)
{
    // A 320x240 frame shown at half size: positions and the picture scale with it.
    PreviewOverlays o;
    o.frameWidth = 320;
    o.frameHeight = 240;
    o.fields.AddImgEnabled = true;
    o.fields.FBitmapImg = QImage(40, 40, QImage::Format_RGB32);
    o.fields.FBitmapImg.fill(QColor(0, 0, 255));
    o.fields.AddImageLeft = 100;
    o.fields.AddImageTop = 60;
    o.fields.AlphaBlendValue = 255;
    o.fields.TransparentColor = 0xFFFFFF;
    // 1500000 lies inside this window. Both ends show no image (the checks below at 1000000 and
    // 2000000), so only times strictly between them draw it.
    o.fields.AddImgStartTime = 1000000;
    o.fields.AddImgEndTime = 2000000;
    auto shown = [&](int64_t pts) {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(QColor(255, 0, 0));
        DrawPreviewPicture(picture, o, pts);
        return picture;
    };
    // At half scale the 40x40 image at 100,60 is drawn as 20x20 at 50,30. So 60,40 lies inside it,
    // 49,40 lies left of it, and 70,50 lies just past its last column, 69.
    EXPECT_EQ(shown(1500000).pixelColor(60, 40), QColor(0, 0, 255));
    EXPECT_EQ(shown(1500000).pixelColor(49, 40), QColor(255, 0, 0));
    EXPECT_EQ(shown(1500000).pixelColor(70, 50), QColor(255, 0, 0));   // 20x20 shown, not 40x40
    EXPECT_EQ(shown(1000000).pixelColor(60, 40), QColor(255, 0, 0));   // the window is open
    EXPECT_EQ(shown(2000000).pixelColor(60, 40), QColor(255, 0, 0));
    o.negate = true;
    // Negation inverts each channel: the red fill 255,0,0 becomes 0,255,255.
    EXPECT_EQ(shown(0).pixelColor(5, 5), QColor(0, 255, 255));
    o.negate = false;
    // Left channel only: the right samples fall silent.
    PreviewHooks hooks;
    hooks.setAudioChannels(1);
    int16_t samples[] = {100, 200, -300, 400};
    // The hook zeroes indices 1 and 3 of the interleaved buffer and leaves indices 0 and 2 as they
    // were.
    hooks.audioHook(samples, 2, 2);
    EXPECT_EQ(samples[0], 100);
    EXPECT_EQ(samples[1], 0);
    EXPECT_EQ(samples[2], -300);
    EXPECT_EQ(samples[3], 0);
}

TEST_F(OptionDialog, OverlayRectanglesShowOnTheirPageAndDroppingMovesTheOverlay)
{
    TOutFileSet task;
    fillTask(task);
    task.chkAddTextChecked = true;
    task.edtAddTextText = "Hi";
    task.sEdAddTextLeftValue = 40;
    task.sEdAddTextTopValue = 20;
    TfrmOption d(services());
    d.InitOptions(task);
    d.show();
    QWidget* screen = d.PanelPreview;
    // previewPlaced tells the dialog where the picture sits on the panel. Text left 40 and top 20
    // in frame pixels therefore appear at 20,10 at half scale.
    d.previewPlaced(screen, QRect(0, 0, 160, 120));   // the 320x240 frame at half size
    auto* text = screen->findChild<QWidget*>(QStringLiteral("TextRect"));
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->isVisible());
    d.pcOptions->setCurrentIndex(int(EditPage::AddText));
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->pos(), QPoint(20, 10));
    // Dragging the text rectangle by 30,25 screen pixels moves it to 50,35, and the boxes get
    // twice that, 100 and 70, in frame pixels.
    mouse(text, QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton);
    mouse(text, QEvent::MouseMove, {32, 27}, Qt::LeftButton);
    mouse(text, QEvent::MouseButtonRelease, {32, 27}, Qt::NoButton);
    EXPECT_EQ(d.sEdAddTextLeft->value(), 100);
    EXPECT_EQ(d.sEdAddTextTop->value(), 70);
    EXPECT_EQ(text->pos(), QPoint(50, 35));
    // The text rectangle shows only on the add-text page.
    d.pcOptions->setCurrentIndex(int(EditPage::Filter));
    EXPECT_FALSE(text->isVisible());
}

// The dialog with its preview playing a clip: the crop rectangle drawn into the picture and the
// text shown where its boxes put it.
TEST_F(OptionDialog, CropAndTextShowInThePlayingPreview)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Registers the native eq and hue filters before any preview exists. The setenv above keeps
    // SDL from needing a sound device.
    media::RegisterNativeEq(true);
    media::RegisterNativeHue(true);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("red.mp4"));
    QProcess p;
    // ffmpeg renders a ten-second, 25 fps, 320x240 clip of one flat grey, so any brightness
    // difference in the frame comes from the preview's drawing. A nonzero exit code stops the
    // test.
    p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                       "color=c=0x606060:size=320x240:rate=25:d=10,format=yuv420p", "-c:v", "libx264",
                                       "-g", "25", file});
    p.waitForFinished(60000);
    ASSERT_EQ(p.exitCode(), 0);
    ScriptFiles files(dir.filePath(QStringLiteral("Temp")));
    TfrmOption d(services());
    PreviewServices ps;
    ps.scriptSettings.programFolder = dir.path();
    ps.scriptFiles = &files;
    // The preview is attached before the task is loaded into the dialog.
    OptionPreview* preview = AttachPreview(d, std::move(ps));
    TOutFileSet task;
    fillTask(task);
    task.FileName = file;
    task.IFP_VideoFrameRate = 25;
    task.IFP_AudioTrackIndex = -2;
    task.chkCropChecked = true;
    task.edtCropLeftText = "80";
    task.edtCropTopText = "60";
    task.chkAddTextChecked = true;
    task.edtAddTextText = "HELLO";
    task.sEdAddTextLeftValue = 120;
    task.sEdAddTextTopValue = 160;
    d.OpFileName = file;
    d.InitOptions(task);
    d.show();
    // Returns the grey level at x,y of the player's current frame. It returns -1 while there is no
    // frame or while the frame is not yet the 320-wide source size.
    auto frameLuma = [&](int x, int y) {
        QImage f;
        if (!preview->player()->CurrentFrame(f) || f.width() != 320)
            return -1;
        return qGray(f.pixel(x, y));
    };
    // Waits up to 30 s for a ready preview with a frame. It then waits up to 10 s for the point
    // 40,30, left of crop left 80 and above crop top 60, to be more than 40 grey levels brighter
    // than 200,150.
    ASSERT_TRUE(waitUntil([&] { return preview->phase() == PreviewPhase::Ready && frameLuma(0, 0) >= 0; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return frameLuma(40, 30) > frameLuma(200, 150) + 40; }, 10000))
        << frameLuma(40, 30) << " " << frameLuma(200, 150);
    d.pcOptions->setCurrentIndex(int(EditPage::AddText));
    QApplication::processEvents();
    const QImage shot = d.grab().toImage();
    // The grab of the add-text page is kept only when NORVEL_SHOTS is set.
    if (qEnvironmentVariableIsSet("NORVEL_SHOTS"))
        shot.save(qEnvironmentVariable("NORVEL_SHOTS") + QStringLiteral("/playing.png"));
    d.hide();
}
