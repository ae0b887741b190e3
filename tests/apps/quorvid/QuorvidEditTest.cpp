// The editing dialog opened from the real main window, driven offscreen as a user would, and
// the task converted: the output is probed and sampled for every edit made in the dialog.

#include "tests/apps/quorvid/QuorvidWindowFixture.h"
#include "tests/support/VobSubWriter.h"
#include "DvdFixture.h"
#include "apps/quorvid/MainFrm.h"
#include "common/IniFile.h"
#include "converter/editing/ui/OptionFrm.h"
#include "converter/editing/ui/OptionPreview.h"
#include "converter/queue/sources/AudioTrackChoice.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/model/EditFit.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/sources/AddFilesController.h"
#include "converter/queue/sources/DvdSourceController.h"
#include "converter/queue/view/TaskListView.h"
#include "platform/ui/PictureButton.h"
#include "tests/support/ModalDoubles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using quorvid::TfrmMain;
using converter::editing::TfrmOption;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "quorvid_edit_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

struct VideoFacts {
    int width = 0, height = 0;
    double seconds = 0;
};
VideoFacts probe(const QString& file)
{
    QByteArray out;
    run(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "stream=width,height:format=duration", "-of", "default=nw=1", file},
        &out);
    VideoFacts f;
    for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
        const QString key = line.section('=', 0, 0), value = line.section('=', 1);
        if (key == "width")
            f.width = value.toInt();
        else if (key == "height")
            f.height = value.toInt();
        else if (key == "duration")
            f.seconds = value.toDouble();
    }
    return f;
}

// One picture of a file at a time, as RGB.
QImage frameAt(const QString& file, double seconds, int w, int h)
{
    QByteArray out;
    run(QStringLiteral("ffmpeg"), {"-v", "error", "-ss", QString::number(seconds, 'f', 3), "-i", file, "-frames:v", "1",
                                   "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
        &out);
    if (out.size() != qsizetype(w) * h * 3)
        return {};
    return QImage(reinterpret_cast<const uchar*>(out.constData()), w, h, w * 3, QImage::Format_RGB888).copy();
}

// The picture the dialog's preview shows at a time, paused there.
QImage previewPictureAt(converter::editing::OptionPreview& preview, double seconds)
{
    media::TFFPlayer& player = *preview.player();
    if (!player.Paused())
        player.TogglePause();
    EXPECT_TRUE(seekAndWaitForPicture(player, int64_t(seconds * 1000000)));
    return preview.screen()->grab(preview.videoRect()).toImage();
}

double meanVolume(const QString& file)
{
    const QString err = run(QStringLiteral("ffmpeg"), {"-v", "info", "-i", file, "-vn", "-af", "volumedetect", "-f", "null", "-"});
    const auto m = QRegularExpression(QStringLiteral("mean_volume: (-?[0-9.]+) dB")).match(err);
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

int whitePixels(const QImage& img, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 220 && c.green() > 220 && c.blue() > 220;
        }
    return n;
}

int greenPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.green() > 180 && c.red() < 90 && c.blue() < 90;
        }
    return n;
}

// The crop switched on and typed into the dialog's boxes.
void typeCrop(TfrmOption& d, const char* left, const char* right, const char* top, const char* bottom)
{
    d.chkCrop->click();
    typeInto(d.edtCropLeft, left);
    typeInto(d.edtCropRight, right);
    typeInto(d.edtCropTop, top);
    typeInto(d.edtCropBottom, bottom);
}

// What the crop boxes show: "left/right/top/bottom".
QString cropShown(const TfrmOption& d)
{
    return QStringList{d.edtCropLeft->text(), d.edtCropRight->text(), d.edtCropTop->text(), d.edtCropBottom->text()}
        .join('/');
}

class QuorvidEdit : public QuorvidWindowFixture {
protected:
    QString output = root.filePath(QStringLiteral("out/"));
    ModalDoubles modal;
    int finished = 0;
    std::function<void(TfrmOption&)> editInDialog;
    int dialogsShown = 0;

    void SetUp() override
    {
        app();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        makeFolders({output});
    }
    void TearDown() override
    {
        modal.answerYes = true;
        QuorvidWindowFixture::TearDown();
    }
    // A red picture with a blue stripe on its left 40 columns, and a steady tone.
    QString clip(const QString& name, int seconds, const QString& size = QStringLiteral("320x240"))
    {
        const QString file = media + name;
        const QString err = run(QStringLiteral("ffmpeg"),
                                {"-v", "error", "-y", "-f", "lavfi", "-i",
                                 QStringLiteral("color=c=red:size=%1:rate=25,drawbox=x=0:y=0:w=40:h=ih:color=blue:t=fill")
                                     .arg(size),
                                 "-f",
                                 "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", QString::number(seconds),
                                 "-ac", "2", "-c:v", "mpeg4", "-q:v", "2", "-c:a", "aac", "-b:a", "192k", file});
        EXPECT_TRUE(QFile::exists(file)) << err.toStdString();
        return file;
    }
    void openWindow()
    {
        quorvid::QuorvidEnvironment env = oneAtATimeEnvironment(output);
        modal.install(env);
        modal.onDialog = [this](QDialog& d) {
            if (auto* o = qobject_cast<TfrmOption*>(&d)) {
                ++dialogsShown;
                if (editInDialog)
                    editInDialog(*o);
            }
        };
        w = std::make_unique<TfrmMain>(env);
        QObject::connect(w.get(), &TfrmMain::runFinished, [this] { ++finished; });
        w->show();
        QApplication::processEvents();
        w->catalog()->setCategoryIndex(0);
        w->catalog()->setProfileIndex(2);   // MP4 (MPEG-4/AAC) at 640x480
    }
    void queue(const QStringList& files)
    {
        QuorvidWindowFixture::queue(files);
        if (!HasFatalFailure())
            w->taskList()->selectNode(w->taskTree().topLevel(0));
    }
};

}  // namespace

TEST_F(QuorvidEdit, EditsMadeInTheDialogReachTheConvertedFile)
{
    const QString source = clip("edit.mp4", 4);
    openWindow();
    queue({source});
    const double sourceVolume = meanVolume(source);

    editInDialog = [](TfrmOption& d) {
        d.chkCrop->click();
        d.edtCropLeft->setText("40");
        d.edtCropRight->setText("40");
        d.edtCropTop->setText("20");
        d.edtCropBottom->setText("20");
        d.chkAddTxt->click();
        d.edtAddText->setText("HELLO");
        d.sEdAddTextLeft->setValue(100);
        d.sEdAddTextTop->setValue(100);
        typeInto(d.edtAddTextStartTime, "00:00:01.000");
        typeInto(d.edtAddTextEndTime, "00:00:02.000");
        d.trbBrightness->setValue(50);
        d.chkAudioVolume->click();
        d.tbAudioVolume->setValue(128);   // 50 %
        d.btnOk->click();
    };
    w->btnEditClick();
    ASSERT_EQ(dialogsShown, 1);
    const converter::TOutFileSet& s = *task(0).OutFileSet;
    EXPECT_TRUE(s.chkCropChecked);
    EXPECT_EQ(s.edtCropLeftText, "40");
    EXPECT_EQ(s.AddTextStartTimeValue, 1000000);
    EXPECT_EQ(s.edtAudioVolumeText, "128");
    EXPECT_TRUE(w->btnEdit->isEnabled());

    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    ASSERT_EQ(task(0).Progress, 100) << task(0).FailReason.toStdString();
    const QString out = task(0).OutputFileName;
    const VideoFacts f = probe(out);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    EXPECT_NEAR(f.seconds, 4.0, 0.2);

    const QImage before = frameAt(out, 0.5, 640, 480);
    const QImage during = frameAt(out, 1.5, 640, 480);
    const QImage after = frameAt(out, 3.0, 640, 480);
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(during.isNull());
    ASSERT_FALSE(after.isNull());
    // The blue stripe is cropped away; the bars that keep the aspect stay black: the brightness
    // is the picture's, never the bars'.
    const QColor edge = before.pixelColor(20, 240);
    EXPECT_LT(std::max({edge.red(), edge.green(), edge.blue()}), 30) << edge.name().toStdString();
    // Brightness: the red picture got lighter in every channel.
    const QColor middle = before.pixelColor(320, 400);
    EXPECT_GT(middle.red(), 200);
    EXPECT_GT(middle.green(), 90) << middle.name().toStdString();
    // The text shows only in its time window, where it was placed (source pixels 100, 100).
    const QRect textArea(200, 200, 240, 80);
    EXPECT_GT(whitePixels(during, textArea), 50);
    EXPECT_EQ(whitePixels(before, textArea), 0);
    EXPECT_EQ(whitePixels(after, textArea), 0);
    // Half the volume: about 6 dB lower.
    const double outVolume = meanVolume(out);
    EXPECT_LT(outVolume, sourceVolume - 4.5) << sourceVolume << " -> " << outVolume;
    EXPECT_GT(outVolume, sourceVolume - 8.0) << sourceVolume << " -> " << outVolume;
}

TEST_F(QuorvidEdit, CancelKeepsTheTaskAndTheStoredTrimWindowConverts)
{
    const QString source = clip("trim.mp4", 4);
    openWindow();
    queue({source});
    // A clip's own trim window, as a trimmed item's clip carries it.
    converter::TOutFileSet& s = *task(0).OutFileSet;
    s.trcPreviewSelStart = 1000000;
    s.trcPreviewSelEnd = 2500000;
    s.chkCutClipChecked = true;
    editInDialog = [](TfrmOption& d) {
        d.trbBrightness->setValue(90);
        d.chkNegate->click();
        d.btnCancel->click();
    };
    w->btnEditClick();
    EXPECT_EQ(s.trbBrightnessPosition, 0);
    EXPECT_FALSE(s.chkNegateChecked);
    editInDialog = [](TfrmOption& d) {
        EXPECT_EQ(d.edtStartTime->text(), "00:00:01.000");
        EXPECT_EQ(d.edtEndTime->text(), "00:00:02.500");
        d.btnOk->click();
    };
    w->btnEditClick();
    EXPECT_TRUE(s.chkCutClipChecked);
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    ASSERT_EQ(task(0).Progress, 100) << task(0).FailReason.toStdString();
    EXPECT_NEAR(probe(task(0).OutputFileName).seconds, 1.5, 0.15);
}

TEST_F(QuorvidEdit, ClipsMadeInTheDialogConvertAsTasksOfTheirOwnOrMergedIntoOne)
{
    const QString source = clip("clips.mp4", 4);
    openWindow();
    queue({source});
    bool merge = false;
    editInDialog = [&merge](TfrmOption& d) {
        typeInto(d.edtStartTime, "00:00:00.500");
        typeInto(d.edtEndTime, "00:00:01.500");
        d.btnAddClip->click();
        // The end first: a start past the end would be pulled back before it.
        typeInto(d.edtEndTime, "00:00:03.500");
        typeInto(d.edtStartTime, "00:00:02.000");
        d.btnAddClip->click();
        EXPECT_EQ(d.lbClipList->count(), 2);
        EXPECT_TRUE(d.chbMergeOneFile->isEnabled());
        d.chbMergeOneFile->setChecked(merge);
        d.btnOk->click();
    };
    w->btnEditClick();
    converter::TaskNode* item = w->taskTree().topLevel(0);
    EXPECT_EQ(item->data().InputFileNameList,
              (QStringList{"00:00:00.500-00:00:01.500", "00:00:02.000-00:00:03.500"}));
    ASSERT_EQ(item->data().ImageIndex, converter::TaskKind::TrimmedClips);
    ASSERT_EQ(item->childCount(), 2);
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    const double lengths[] = {1.0, 1.5};
    for (int i = 0; i < 2; ++i) {
        const converter::TMyRec& c = item->child(i)->data();
        ASSERT_EQ(c.Progress, 100) << i << c.FailReason.toStdString();
        EXPECT_NEAR(probe(c.OutputFileName).seconds, lengths[i], 0.15) << i;
    }

    // Opened again, the dialog lists the clips; merged this time.
    merge = true;
    editInDialog = [&merge](TfrmOption& d) {
        EXPECT_EQ(d.lbClipList->count(), 2);
        d.chbMergeOneFile->setChecked(merge);
        d.btnOk->click();
    };
    w->taskList()->selectNode(item);
    w->btnEditClick();
    ASSERT_EQ(w->taskTree().topLevelCount(), 1);
    item = w->taskTree().topLevel(0);
    ASSERT_EQ(item->data().ImageIndex, converter::TaskKind::TrimmedClips);

    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 1; }));
    ASSERT_EQ(item->data().Progress, 100) << item->data().FailReason.toStdString();
    // The kept clips, one after the other: 1 s and 1.5 s.
    EXPECT_NEAR(probe(item->data().OutputFileName).seconds, 2.5, 0.2);
}

namespace {

// Where a colour lies in a picture, relative to its size: the share of pixels and their centre.
struct Spot {
    double share = 0, x = 0, y = 0;
};
Spot spotOf(const QImage& picture, const std::function<bool(const QColor&)>& is)
{
    const QImage p = picture.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Spot s;
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (is(p.pixelColor(x, y))) {
                ++n;
                s.x += x;
                s.y += y;
            }
    if (n > 0) {
        s.x /= n * 320.0;
        s.y /= n * 240.0;
    }
    s.share = n / (320.0 * 240.0);
    return s;
}

bool isWhite(const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }
bool isGreen(const QColor& c) { return c.green() > 140 && c.red() < 100 && c.blue() < 100; }
bool isBlue(const QColor& c) { return c.blue() > 140 && c.red() < 100 && c.green() < 100; }
bool isYellow(const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() < 100; }

// The changes to the picture under which overlays and subtitles stay upright and coloured.
struct PictureChange {
    const char* name;
    std::function<void(TfrmOption&)> apply;
};
const std::vector<PictureChange>& pictureChanges()
{
    static const std::vector<PictureChange> changes = {
        {"horizontal flip", [](TfrmOption& d) { d.chkHoriFlip->setChecked(true); }},
        {"rotation 90", [](TfrmOption& d) { d.cmbRotate->setCurrentIndex(1); }},
        {"saturation -100", [](TfrmOption& d) { d.trbSaturation->setValue(-100); }},
        // No edit: the source is a phone's portrait clip, stored across and marked to be turned.
        {"a marked portrait clip", [](TfrmOption&) {}},
    };
    return changes;
}

}  // namespace

// What the dialog's preview shows is what the conversion writes: the overlays and subtitles
// (text and DVD pictures) upright at the same places after the turn, the flip and the colour
// change, the picture turned the same way.
TEST_F(QuorvidEdit, ThePreviewPictureIsTheOutputPicture)
{
    const std::vector<PictureChange>& changes = pictureChanges();
    const char* overlays[] = {"text", "picture", "subtitle", "picture subtitle"};
    constexpr int kKinds = 4, kTasks = 4 * kKinds, kMarkedRow = 3;
    const QString ass = media + "upright.ass";
    {
        QFile f(ass);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n[V4+ Styles]\n"
                "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
                "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
                "Alignment, MarginL, MarginR, MarginV, Encoding\n"
                "Style: Default,DejaVu Sans,40,&H00FFFFFF,&H00FFFFFF,&H00FFFFFF,&H00000000,1,0,0,0,100,100,0,0,1,0,0,"
                "7,60,0,30,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
                "Text\nDialogue: 0,0:00:00.00,0:00:09.00,Default,,0,0,0,,HHHH\n");
    }
    QImage logo(80, 60, QImage::Format_RGB32);
    logo.fill(QColor(0, 200, 0));
    const QString logoFile = media + "logo.png";
    ASSERT_TRUE(logo.save(logoFile));
    // A yellow box low on the left of a 720x576 frame, for the whole clip.
    const QString vobSub = media + "boxes";
    {
        QString error;
        ASSERT_TRUE(testmedia::writeVobSub(vobSub, 720, 576, {{"en", {{0, 9000, 60, 380, 240, 100, 0xFFFF00}}}}, 0,
                                           &error))
            << error.toStdString();
    }
    QStringList sources;
    for (int i = 0; i < kTasks; ++i) {
        sources << clip(QStringLiteral("same%1.mp4").arg(i), 2);
        if (i / kKinds == kMarkedRow) {
            // As a phone writes it: to be shown turned a quarter to the left, the blue stripe
            // at the bottom.
            const QString marked = media + QStringLiteral("marked%1.mp4").arg(i);
            run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", sources.last(), "-c", "copy",
                                           "-metadata:s:v:0", "rotate=90", marked});
            sources.last() = marked;
        }
    }
    openWindow();
    queue(sources);
    ASSERT_EQ(w->taskTree().topLevelCount(), kTasks);

    std::vector<QImage> shown(kTasks);
    for (int i = 0; i < kTasks; ++i) {
        converter::TOutFileSet& s = *task(i).OutFileSet;
        if (i % kKinds == 3) {
            converter::AttachSubtitle(s, vobSub + ".idx");
        } else if (i % kKinds == 2) {
            converter::AttachSubtitle(s, ass);
        } else if (i % kKinds == 0) {
            s.chkAddTextChecked = true;
            s.edtAddTextText = QStringLiteral("HELLO");
            s.sEdAddTextLeftValue = 30;
            s.sEdAddTextTopValue = 40;
            s.TextFontDalog.size = 36;
            s.AddTextEndTimeValue = 10000000;
        } else {
            s.chkAddImageChecked = true;
            s.edtImageFileText = logoFile;
            s.AddBitmap = logo;
            s.sEdAddImageLeftValue = 150;
            s.sEdAddImageTopValue = 120;
            s.edtAlphaBlendValue = 255;
            s.AddImgEndTimeValue = 10000000;
        }
        const PictureChange& change = changes[i / kKinds];
        editInDialog = [&, i](TfrmOption& d) {
            auto* preview = d.findChild<converter::editing::OptionPreview*>();
            ASSERT_NE(preview, nullptr);
            d.show();
            ASSERT_TRUE(waitUntil([&] { return preview->phase() == converter::editing::PreviewPhase::Ready &&
                                               !preview->videoRect().isEmpty(); }, 20000));
            change.apply(d);
            const bool turned = i / kKinds == 1 || i / kKinds == kMarkedRow;
            ASSERT_TRUE(waitUntil([&] {
                const QRect v = preview->videoRect();
                return preview->phase() == converter::editing::PreviewPhase::Ready && !v.isEmpty() &&
                       (v.height() > v.width()) == turned;
            }));
            shown[i] = previewPictureAt(*preview, 1.0);
            d.btnOk->click();
        };
        w->taskList()->selectNode(w->taskTree().topLevel(i));
        w->btnEditClick();
        ASSERT_FALSE(shown[i].isNull()) << i;
    }
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    const std::function<bool(const QColor&)> marks[] = {isWhite, isGreen, isWhite, isYellow};
    for (int i = 0; i < kTasks; ++i) {
        SCOPED_TRACE(std::string(changes[i / kKinds].name) + " with " + overlays[i % kKinds]);
        ASSERT_EQ(task(i).Progress, 100) << task(i).FailReason.toStdString();
        const QImage out = frameAt(task(i).OutputFileName, 1.0, 640, 480);
        ASSERT_FALSE(out.isNull());
        // The overlay or subtitle shows in both, and the blue stripe where the picture puts it.
        EXPECT_GT(spotOf(out, marks[i % kKinds]).share, 0.002);
        if (i / kKinds == kMarkedRow)   // where the ffmpeg tool shows it too
            EXPECT_GT(spotOf(out, isBlue).y, 0.8);
        for (const auto& is : {marks[i % kKinds], std::function<bool(const QColor&)>(isBlue)}) {
            const Spot a = spotOf(shown[i], is), b = spotOf(out, is);
            EXPECT_NEAR(a.share, b.share, std::max(0.004, 0.3 * b.share));
            if (b.share > 0.002) {
                EXPECT_NEAR(a.x, b.x, 0.04);
                EXPECT_NEAR(a.y, b.y, 0.04);
            }
        }
    }
}

// A DVD title's own subtitle is drawn like a subtitle file: upright on the finished picture in
// the output, as the preview shows it. The output of the same title without its subtitle gives
// the subtitle's own pixels.
TEST_F(QuorvidEdit, ADvdTitlesOwnSubtitleIsDrawnUprightInThePreviewAndTheOutput)
{
    if (dvdfixture::folder().empty())
        GTEST_FAIL() << dvdfixture::error();
    const std::vector<PictureChange>& changes = pictureChanges();
    openWindow();
    // Each change on title 1 twice: with its subtitle, and with "Disable subtitle".
    std::vector<converter::TaskNode*> titles;
    for (int i = 0; i < 6; ++i) {
        // A disc of its own for each (the same disc twice is one disc).
        const QString disc = media + QStringLiteral("disc%1").arg(i);
        run(QStringLiteral("cp"), {"-r", QString::fromStdString(dvdfixture::folder()), disc});
        ASSERT_TRUE(w->dvdSources()->AddDVDTitlesToList(disc + "/"));
        ASSERT_TRUE(waitUntil([&] { return !w->adder()->isAdding() && w->taskTree().topLevelCount() == i + 1; }, 20000))
            << i << " " << w->taskTree().topLevelCount() << " " << w->adder()->isAdding() << " "
            << modal.messages.join(" | ").toStdString() << " " << modal.questions.join(" | ").toStdString();
        titles.push_back(w->taskTree().topLevel(i)->child(0));
        if (i % 2 == 1) {
            w->taskList()->selectNode(titles.back());
            QApplication::processEvents();
            w->cboSubtitle->setCurrentIndex(1);
            emit w->cboSubtitle->activated(1);
            ASSERT_TRUE(titles.back()->data().InputFileName.contains(",SubtitleID=0,"));
        }
    }
    QImage shown[3];
    for (int i = 0; i < 6; ++i) {
        const int c = i / 2;
        editInDialog = [&, i, c](TfrmOption& d) {
            auto* preview = d.findChild<converter::editing::OptionPreview*>();
            ASSERT_NE(preview, nullptr);
            changes[c].apply(d);
            if (i % 2 == 1) {
                d.btnOk->click();
                return;
            }
            d.show();
            // The box shows from 0.5 to 2.5 s of the title.
            ASSERT_TRUE(waitUntil([&] {
                const QRect v = preview->videoRect();
                return preview->phase() == converter::editing::PreviewPhase::Ready && !v.isEmpty() &&
                       (v.height() > v.width()) == (c == 1);
            }));
            shown[c] = previewPictureAt(*preview, 1.0);
            d.btnOk->click();
        };
        w->taskList()->selectNode(titles[size_t(i)]);
        w->btnEditClick();
        if (i % 2 == 0) {
            ASSERT_FALSE(shown[c].isNull()) << i;
        }
    }
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }, 120000));
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(changes[c].name);
        const converter::TMyRec& on = titles[size_t(2 * c)]->data();
        const converter::TMyRec& off = titles[size_t(2 * c + 1)]->data();
        ASSERT_EQ(on.Progress, 100) << on.FailReason.toStdString();
        ASSERT_EQ(off.Progress, 100) << off.FailReason.toStdString();
        const VideoFacts f = probe(on.OutputFileName);
        const QImage a = frameAt(on.OutputFileName, 1.0, f.width, f.height);
        const QImage b = frameAt(off.OutputFileName, 1.0, f.width, f.height);
        ASSERT_FALSE(a.isNull());
        ASSERT_FALSE(b.isNull());
        // The subtitle's pixels: white with it, far from white without it (not the coding's noise).
        QRect box;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor on = a.pixelColor(x, y), off = b.pixelColor(x, y);
                if (isWhite(on) && off.red() + off.green() + off.blue() < 3 * 255 - 200)
                    box |= QRect(x, y, 1, 1);
            }
        ASSERT_GT(box.width(), f.width / 10);
        // Upright: wider than high, as on the disc (96 x 32); not mirrored: on the left half.
        EXPECT_GT(box.width(), 2 * box.height());
        EXPECT_LT(box.center().x(), f.width / 2);
        // The preview shows it at the same place of the picture.
        const QImage p = shown[c].scaled(f.width, f.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int white = 0;
        const QRect inner = box.adjusted(3, 3, -3, -3);
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                white += isWhite(p.pixelColor(x, y));
        EXPECT_GT(white, inner.width() * inner.height() * 8 / 10);
    }
}

// The bars that keep the shape stay black whatever the colour, also for a task read through its
// script (a subtitle sends it there): the automatic bars in the preview and the output, the
// crop's bars in the output.
TEST_F(QuorvidEdit, ColourNeverReachesTheBarsOfATaskReadThroughItsScript)
{
    const QString ass = media + "later.ass";
    {
        QFile f(ass);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Text\n"
                "Dialogue: 0,0:01:00.00,0:01:01.00,Default,LATER\n");
    }
    openWindow();
    queue({clip("wide.mp4", 2, "640x360"), clip("cropped.mp4", 2)});
    for (int i = 0; i < 2; ++i) {
        converter::TOutFileSet& s = *task(i).OutFileSet;
        converter::AttachSubtitle(s, ass);
        s.trbBrightnessPosition = 40;
    }
    task(0).OutFileSet->AutoPadBlackBarOrCropLeftRight = 1;   // 16:9 into 4:3: bars above and below
    converter::TOutFileSet& cropped = *task(1).OutFileSet;
    cropped.chkCropChecked = true;
    cropped.chkCropAddBarChecked = true;
    cropped.edtCropTopText = QStringLiteral("40");
    cropped.edtCropBottomText = QStringLiteral("40");

    QImage shown;
    editInDialog = [&](TfrmOption& d) {
        auto* preview = d.findChild<converter::editing::OptionPreview*>();
        ASSERT_NE(preview, nullptr);
        d.show();
        ASSERT_TRUE(waitUntil([&] {
            return preview->phase() == converter::editing::PreviewPhase::Ready && !preview->videoRect().isEmpty();
        }));
        shown = previewPictureAt(*preview, 1.0);
        d.btnOk->click();
    };
    w->taskList()->selectNode(w->taskTree().topLevel(0));
    w->btnEditClick();
    ASSERT_FALSE(shown.isNull());
    const auto dark = [](const QColor& c) { return std::max({c.red(), c.green(), c.blue()}) < 30; };
    const QColor previewBar = shown.pixelColor(shown.width() / 2, shown.height() / 20);
    EXPECT_TRUE(dark(previewBar)) << previewBar.name().toStdString();
    EXPECT_GT(shown.pixelColor(shown.width() / 2, shown.height() / 2).green(), 60);   // the picture got lighter

    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "automatic bars" : "crop's bars");
        ASSERT_EQ(task(i).Progress, 100) << task(i).FailReason.toStdString();
        EXPECT_FALSE(task(i).OutFileSet->toAVSFileName.isEmpty());   // read through its script
        const QImage out = frameAt(task(i).OutputFileName, 1.0, 640, 480);
        ASSERT_FALSE(out.isNull());
        const QColor bar = out.pixelColor(320, 24), below = out.pixelColor(320, 480 - 24);
        EXPECT_TRUE(dark(bar)) << bar.name().toStdString();
        EXPECT_TRUE(dark(below)) << below.name().toStdString();
        const QColor middle = out.pixelColor(320, 240);
        EXPECT_GT(middle.red(), 200);
        EXPECT_GT(middle.green(), 60) << middle.name().toStdString();
    }
}

// The subtitle attached to a task shows in the dialog's preview with the task's own style (its
// colour): the preview reads the styled copy the conversion reads.
TEST_F(QuorvidEdit, AnAttachedSubtitleShowsInTheDialogsPreviewInTheTasksStyle)
{
    const QString source = clip("sub.mp4", 4);
    const QString srt = media + "sub.srt";
    {
        QFile f(srt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:00:04,000\nHELLO\n");
    }
    openWindow();
    queue({source});
    converter::TOutFileSet& s = *task(0).OutFileSet;
    converter::AttachSubtitle(s, srt);
    s.btnPrimaryColourValue = 0x00FF00;
    s.btnOutlineColourValue = 0x00FF00;
    s.SubtitleFontSize = 48;

    int green = -1;
    editInDialog = [&](TfrmOption& d) {
        auto* preview = d.findChild<converter::editing::OptionPreview*>();
        ASSERT_NE(preview, nullptr);
        d.show();
        // Drawn on the shown picture, upright, as the output draws it on its frames.
        QImage frame;
        waitUntil([&] {
            if (preview->phase() != converter::editing::PreviewPhase::Ready || preview->videoRect().isEmpty())
                return false;
            frame = preview->screen()->grab(preview->videoRect()).toImage();
            return greenPixels(frame) > 50;
        }, 20000);
        green = greenPixels(frame);
        d.btnCancel->click();
    };
    w->btnEditClick();
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_GT(green, 50);
}

// A text subtitle takes the same share of the picture in the dialog's preview as in the output
// frame, whatever frame the run ends up with: the profile's own, the input's, or the input's
// because the run lowered a profile frame larger than the input (measured the same way as the
// frame the preview was shown at).
TEST_F(QuorvidEdit, ASubtitleTakesTheSameShareOfThePreviewAsOfTheOutputFrame)
{
    struct Case {
        const char* name;
        const char* frame;    // the profile's frame size
        QSize output;         // the frame written
    };
    const Case cases[] = {
        {"profile frame lowered to the input's", "1920*1080", {640, 360}},
        {"profile frame kept", "1920*1080", {1920, 1080}},
        {"the input's frame", "Original", {640, 360}},
    };
    constexpr int kCases = int(std::size(cases));
    const QString srt = media + "plain.srt";
    {
        QFile f(srt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:00:05,000\n\xe7\xac\xac\xe4\xb8\x80\xe8\xa1\x8c\n"
                "\xe7\xac\xac\xe4\xba\x8c\xe8\xa1\x8c\xe5\xad\x97\xe5\xb9\x95\n");
    }
    QStringList sources;
    for (int i = 0; i < kCases; ++i)
        sources << clip(QStringLiteral("plain%1.mp4").arg(i), 4, QStringLiteral("640x360"));
    openWindow();
    queue(sources);
    // The white of the text, as a share of the picture's width and height.
    const auto textShare = [](const QImage& picture) {
        QRect r;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (isWhite(picture.pixelColor(x, y)))
                    r |= QRect(x, y, 1, 1);
        return QSizeF(double(r.width()) / picture.width(), double(r.height()) / picture.height());
    };
    QSizeF shown[kCases];
    for (int i = 0; i < kCases; ++i) {
        converter::TOutFileSet& s = *task(i).OutFileSet;
        s.ProfileStr = QString(s.ProfileStr.text()).replace(QStringLiteral("@640*480&"),
                                                            QStringLiteral("@%1&").arg(cases[i].frame));
        converter::AttachSubtitle(s, srt);
        editInDialog = [&, i](TfrmOption& d) {
            auto* preview = d.findChild<converter::editing::OptionPreview*>();
            ASSERT_NE(preview, nullptr);
            d.show();
            ASSERT_TRUE(waitUntil([&] {
                return preview->phase() == converter::editing::PreviewPhase::Ready && !preview->videoRect().isEmpty();
            }));
            shown[i] = textShare(previewPictureAt(*preview, 2.0));
            d.btnOk->click();
        };
        w->taskList()->selectNode(w->taskTree().topLevel(i));
        w->btnEditClick();
    }
    // The run asks to lower what is above the input, task by task: yes for the first only.
    modal.answersToAll = {platform::ui::YesNoToAll::Yes, platform::ui::YesNoToAll::No};
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    for (int i = 0; i < kCases; ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(task(i).Progress, 100) << task(i).FailReason.toStdString();
        const VideoFacts f = probe(task(i).OutputFileName);
        ASSERT_EQ(QSize(f.width, f.height), cases[i].output);
        const QSizeF out = textShare(frameAt(task(i).OutputFileName, 2.0, f.width, f.height));
        ASSERT_GT(out.width(), 0.05);
        EXPECT_NEAR(shown[i].width(), out.width(), 0.15 * out.width());
        EXPECT_NEAR(shown[i].height(), out.height(), 0.2 * out.height());
    }
}

// Padding as the dialog offers it: the crop amounts typed with "keep the shape with black
// bars" give the picture back its frame with even bars, half the cropped rows on each side
// (the pad boxes themselves are kept hidden and only stored).
TEST_F(QuorvidEdit, CropTypedWithBarsPadsThePictureBackToItsFrame)
{
    const QString source = clip("bars.mp4", 2, QStringLiteral("640x360"));
    openWindow();
    queue({source});
    converter::TOutFileSet& s = *task(0).OutFileSet;
    s.ProfileStr = QString(s.ProfileStr.text()).replace(QStringLiteral("@640*480&"), QStringLiteral("@Original&"));
    bool padBoxesShown = true;
    editInDialog = [&](TfrmOption& d) {
        for (int i = 0; i < d.pcOptions->count(); ++i)
            if (d.pcOptions->widget(i)->isAncestorOf(d.chkCrop))
                d.pcOptions->setCurrentIndex(i);
        EXPECT_TRUE(d.chkCrop->isVisibleTo(&d));
        padBoxesShown = d.edtPadTop->isVisibleTo(&d);
        d.chkCrop->click();
        typeInto(d.edtCropTop, "60");
        typeInto(d.edtCropBottom, "40");
        EXPECT_TRUE(d.chkCropAddBar->isChecked());
        d.btnOk->click();
    };
    w->btnEditClick();
    EXPECT_FALSE(padBoxesShown);
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    ASSERT_EQ(task(0).Progress, 100) << task(0).FailReason.toStdString();
    const VideoFacts f = probe(task(0).OutputFileName);
    ASSERT_EQ(QSize(f.width, f.height), QSize(640, 360));
    const QImage out = frameAt(task(0).OutputFileName, 1.0, 640, 360);
    ASSERT_FALSE(out.isNull());
    // 100 rows cropped, 50 put back as black above and below.
    const auto dark = [](const QColor& c) { return std::max({c.red(), c.green(), c.blue()}) < 30; };
    const auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    for (int y : {2, 25, 46, 314, 335, 357})
        EXPECT_TRUE(dark(out.pixelColor(320, y))) << y << " " << out.pixelColor(320, y).name().toStdString();
    for (int y : {54, 180, 305})
        EXPECT_TRUE(red(out.pixelColor(320, y))) << y << " " << out.pixelColor(320, y).name().toStdString();
}

// "Apply to All" from a 1280x720 clip over smaller clips and a DVD title: each task takes the
// crop and the overlays fitted to its own picture, its dialog shows them as they convert, and
// every task converts; the text and the picture placed at the right show on the 640x480 output.
TEST_F(QuorvidEdit, ApplyToAllFitsTheCropAndOverlaysToEveryTasksPictureAndEachConverts)
{
    if (dvdfixture::folder().empty())
        GTEST_FAIL() << dvdfixture::error();
    const QString wide = clip("wide.mp4", 2, QStringLiteral("1280x720"));
    const QString vga = clip("vga.mp4", 2, QStringLiteral("640x480"));
    const QString small = clip("small.mp4", 2, QStringLiteral("320x240"));
    openWindow();
    queue({wide, vga, small});
    const QString disc = media + QStringLiteral("disc");
    run(QStringLiteral("cp"), {"-r", QString::fromStdString(dvdfixture::folder()), disc});
    ASSERT_TRUE(w->dvdSources()->AddDVDTitlesToList(disc + "/"));
    ASSERT_TRUE(waitUntil([&] { return !w->adder()->isAdding() && w->taskTree().topLevelCount() == 4; }, 20000));
    converter::TaskNode* title = w->taskTree().topLevel(3)->child(0);

    // The picture overlay is on the wide clip already; the rest is done in its dialog.
    converter::TOutFileSet& source = *task(0).OutFileSet;
    source.chkAddImageChecked = true;
    source.edtImageFileText = media + QStringLiteral("logo.png");
    source.AddBitmap = QImage(64, 48, QImage::Format_ARGB32);
    source.AddBitmap.fill(qRgb(0, 255, 0));
    source.edtAlphaBlendValue = 255;
    source.btnTransparentColorColorValue = 0xFF00FF;
    source.sEdAddImageLeftValue = 1000;
    source.sEdAddImageTopValue = 300;
    editInDialog = [](TfrmOption& d) {
        typeCrop(d, "400", "400", "100", "100");
        d.chkAddTxt->click();
        d.edtAddText->setText("RIGHT");
        d.sEdAddTextLeft->setValue(1100);
        d.sEdAddTextTop->setValue(600);
        d.btnApplyToAlls->click();
        d.btnOk->click();
    };
    w->taskList()->selectNode(w->taskTree().topLevel(0));
    w->btnEditClick();
    ASSERT_EQ(dialogsShown, 1);

    // What each dialog shows.
    struct Shown {
        QString crop;
        QPoint text, image;
    };
    const auto shownBy = [&](converter::TaskNode* node) {
        Shown s;
        editInDialog = [&s](TfrmOption& d) {
            s.crop = cropShown(d);
            s.text = {d.sEdAddTextLeft->value(), d.sEdAddTextTop->value()};
            s.image = {d.sEdAddImageLeft->value(), d.sEdAddImageTop->value()};
            d.btnCancel->click();
        };
        w->taskList()->selectNode(node);
        w->btnEditClick();
        return s;
    };
    const QSize text = converter::OverlayTextSize(source.TextFontDalog, "RIGHT");
    const struct {
        converter::TaskNode* node;
        const char* crop;
        QPoint text, image;
    } expected[] = {
        {w->taskTree().topLevel(0), "400/400/100/100", {1100, 600}, {1000, 300}},
        {w->taskTree().topLevel(1), "200/200/100/100", {640 - text.width(), 480 - text.height()}, {576, 300}},
        {w->taskTree().topLevel(2), "100/100/100/100", {320 - text.width(), 240 - text.height()}, {256, 192}},
        {title, "110/110/100/100", {352 - text.width(), 288 - text.height()}, {288, 240}},
    };
    for (const auto& e : expected) {
        const Shown s = shownBy(e.node);
        SCOPED_TRACE(e.node->data().Caption.toStdString());
        EXPECT_EQ(s.crop, e.crop);
        EXPECT_EQ(s.text, e.text);
        EXPECT_EQ(s.image, e.image);
        std::printf("%s: dialog shows crop %s, text at %d,%d, picture at %d,%d\n",
                    qPrintable(e.node->data().Caption), qPrintable(s.crop), s.text.x(), s.text.y(), s.image.x(),
                    s.image.y());
    }

    modal.messages.clear();
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }, 120000));
    EXPECT_EQ(modal.messages, QStringList());
    for (const auto& e : expected) {
        const converter::TMyRec& r = e.node->data();
        ASSERT_EQ(r.Progress, 100) << r.Caption.toStdString() << ": " << r.FailReason.toStdString();
        const VideoFacts f = probe(r.OutputFileName);
        EXPECT_EQ(QSize(f.width, f.height), QSize(640, 480)) << r.Caption.toStdString();
    }
    // On the 640x480 output: the picture at the right edge, the text in the bottom-right corner
    // (on the black bars the crop keeps).
    const QImage out = frameAt(task(1).OutputFileName, 1.0, 640, 480);
    ASSERT_FALSE(out.isNull());
    EXPECT_GT(greenPixels(out.copy(576, 300, 64, 48)), 64 * 48 / 2);
    EXPECT_GT(whitePixels(out, QRect(640 - text.width(), 480 - text.height(), text.width(), text.height())), 50);
}

// A crop typed in a task's own dialog that leaves no picture: the run refuses the task before
// it starts, naming it and what to change in the interface language, the filter as the detail.
TEST_F(QuorvidEdit, EditsThatLeaveNoPictureAreRefusedByNameBeforeTheTaskRuns)
{
    const QString source = clip("typed.mp4", 1, QStringLiteral("640x480"));
    openWindow();
    queue({source});
    editInDialog = [](TfrmOption& d) {
        typeCrop(d, "400", "400", "0", "0");
        d.btnOk->click();
    };
    w->btnEditClick();
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    const converter::TMyRec& r = task(0);
    EXPECT_NE(r.Progress, 100);
    const QString said = converter::uiTexts().format(QStringLiteral("RunResult"), QStringLiteral("PictureFilter"),
                                                     {QStringLiteral("typed.mp4"), QStringLiteral("DETAIL")});
    const QString before = said.section(QStringLiteral("DETAIL"), 0, 0);
    EXPECT_TRUE(r.FailReason.startsWith(before) && r.FailReason.contains(QStringLiteral("crop=-160:480:400:0")))
        << r.FailReason.toStdString();
    EXPECT_FALSE(QFile::exists(r.OutputFileName));
}

// A crop saved as the default on a 1280x720 clip: a 320x240 clip added later starts with it
// shrunk to leave half its picture (the defaults know no picture of their own), its dialog
// shows that, and it converts.
TEST_F(QuorvidEdit, ACropSavedAsDefaultFitsTheClipsAddedLater)
{
    const QString wide = clip("wide.mp4", 1, QStringLiteral("1280x720"));
    const QString small = clip("small.mp4", 1, QStringLiteral("320x240"));
    openWindow();
    queue({wide});
    editInDialog = [](TfrmOption& d) {
        for (int i = 0; i < d.pcOptions->count(); ++i)
            if (d.pcOptions->widget(i)->isAncestorOf(d.chkCrop))
                d.pcOptions->setCurrentIndex(i);
        typeCrop(d, "400", "400", "100", "100");
        d.btnSaveAsDefault->click();
        d.btnCancel->click();
    };
    w->btnEditClick();
    ASSERT_TRUE(w->adder()->addFiles({small}));
    ASSERT_TRUE(waitUntil([&] { return !w->adder()->isAdding() && w->taskTree().topLevelCount() == 2; }));
    QString shown;
    editInDialog = [&shown](TfrmOption& d) {
        shown = cropShown(d);
        EXPECT_TRUE(d.chkCrop->isChecked());
        d.btnOk->click();
    };
    w->taskList()->selectNode(w->taskTree().topLevel(1));
    w->btnEditClick();
    std::printf("the 320x240 clip's dialog shows crop %s\n", qPrintable(shown));
    EXPECT_EQ(shown, QStringLiteral("80/80/100/100"));
    w->taskTree().setCheckState(w->taskTree().topLevel(0), converter::TCheckState::csUncheckedNormal);
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    ASSERT_EQ(task(1).Progress, 100) << task(1).FailReason.toStdString();
    const VideoFacts f = probe(task(1).OutputFileName);
    EXPECT_EQ(QSize(f.width, f.height), QSize(640, 480));
}
