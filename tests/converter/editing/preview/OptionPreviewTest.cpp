// The editing dialog's preview against made-up clips: colour values change the picture its
// hooks see while it plays, rotation reopens it, a clip shorter than a second still has a slider, a file
// that cannot be played leaves a message and a usable dialog, and the time track's markers seek.

#include "tests/support/EventWait.h"
#include "tests/support/ToolRun.h"
#include "converter/editing/PreviewScript.h"
#include "converter/editing/ui/OptionPreview.h"
#include "converter/editing/ui/TrimTrack.h"
#include "tests/converter/editing/preview/PreviewApplication.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

using namespace converter::editing;
using media::TPlayState;

namespace {

QApplication& app() { return previewApplication("converter_editing_preview_tests"); }

bool ffmpeg(const QStringList& args)
{
    const ToolResult r = runTool(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    EXPECT_TRUE(r.ok()) << r.errors.toStdString();
    return r.ok();
}

// What the video hook last saw, sampled on the player's thread.
struct Samples {
    std::mutex m;
    QRgb left = 0, middle = 0, right = 0;
    QSize size;
    std::atomic<int> count{0};

    void take(const QImage& p)
    {
        std::lock_guard lock(m);
        left = p.pixel(2, p.height() / 2);
        middle = p.pixel(p.width() / 2, p.height() / 2);
        right = p.pixel(p.width() - 3, p.height() / 2);
        size = p.size();
        ++count;
    }
    QRgb get(QRgb Samples::*which)
    {
        std::lock_guard lock(m);
        return this->*which;
    }
};

int luma(QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; }
int chroma(QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}); }

class Preview : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<OptionPreview> preview;
    Samples samples;
    std::vector<Readiness> readiness;

    void SetUp() override
    {
        app();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        preview = std::make_unique<OptionPreview>();
        preview->videoHook = [this](QImage& p, int64_t) { samples.take(p); };
        QObject::connect(preview.get(), &OptionPreview::readinessChanged,
                         [this](const Readiness& r) { readiness.push_back(r); });
        preview->setHooksOn(true, false, false);
        preview->show();
    }
    void TearDown() override { preview.reset(); }

    // 64x48: a dark left half and a light, coloured right half; 2 s at 10 fps.
    QString halves(double seconds = 2)
    {
        const QString file = dir.filePath(QStringLiteral("halves%1.mp4").arg(seconds));
        if (!QFile::exists(file))
            ffmpeg({"-f", "lavfi", "-i",
                    QStringLiteral("nullsrc=s=64x48:r=10:d=%1,geq=lum='if(lt(X,W/2),60,170)':cb='if(lt(X,W/2),128,90)':"
                                   "cr='if(lt(X,W/2),128,170)',format=yuv420p")
                        .arg(seconds),
                    "-c:v", "libx264", "-qp", "0", "-g", "10", file});
        return file;
    }

    // Samples taken after now.
    bool freshSamples(int n = 3)
    {
        const int from = samples.count.load();
        return waitUntil([&] { return samples.count.load() >= from + n; });
    }

    bool open(const QString& file)
    {
        preview->setSource({file, {}, {}});
        preview->play();
        return preview->phase() == PreviewPhase::Ready && freshSamples();
    }
};

TEST_F(Preview, ColourValuesChangeThePicturePlaying)
{
    ASSERT_TRUE(open(halves(20)));
    const QRgb darkBefore = samples.get(&Samples::left);
    const QRgb lightBefore = samples.get(&Samples::right);
    EXPECT_LT(luma(darkBefore), luma(lightBefore));
    EXPECT_GT(chroma(lightBefore), 40);

    // Brightness reaches the next frames without reopening.
    preview->setBrightness(40);
    ASSERT_TRUE(freshSamples(4));
    EXPECT_GT(luma(samples.get(&Samples::left)), luma(darkBefore) + 60);
    preview->setBrightness(0);

    // Contrast down brings both halves together.
    preview->setContrast(-80);
    ASSERT_TRUE(freshSamples(4));
    EXPECT_LT(std::abs(luma(samples.get(&Samples::right)) - luma(samples.get(&Samples::left))),
              (luma(lightBefore) - luma(darkBefore)) / 2);
    preview->setContrast(0);

    // Saturation down greys the coloured half.
    preview->setSaturation(-100);
    ASSERT_TRUE(freshSamples(4));
    EXPECT_LT(chroma(samples.get(&Samples::right)), 12);
    preview->setSaturation(0);
    ASSERT_TRUE(freshSamples(4));
    EXPECT_GT(chroma(samples.get(&Samples::right)), 40);
    EXPECT_EQ(preview->phase(), PreviewPhase::Ready);

    // The dialog's own live values drive the filters once handed over.
    media::LiveValue brightness(0), contrast(0), hue(0), saturation(0);
    preview->setLiveValues(&brightness, &contrast, &hue, &saturation);
    preview->replay();
    ASSERT_TRUE(freshSamples(3));
    brightness.set(40);
    ASSERT_TRUE(freshSamples(4));
    EXPECT_GT(luma(samples.get(&Samples::left)), luma(darkBefore) + 60);

    // NORVEL_SCREENSHOTS=folder keeps a picture of the preview with a marked clip to look at.
    const QString out = qEnvironmentVariable("NORVEL_SCREENSHOTS");
    if (!out.isEmpty()) {
        preview->track()->placeTrim(4000000, 15000000);
        freshSamples(2);
        preview->grab().save(out + QStringLiteral("/option-preview.png"));
    }
}

TEST_F(Preview, RotationReopensAtThePosition)
{
    ASSERT_TRUE(open(halves(20)));
    preview->seek(5000000);
    ASSERT_TRUE(waitUntil([&] { return preview->currentPts() >= 5000000; }));
    preview->setRotation(1);
    ASSERT_EQ(preview->phase(), PreviewPhase::Ready);
    ASSERT_TRUE(freshSamples(3));
    QImage frame;
    ASSERT_TRUE(waitUntil([&] { return preview->player()->CurrentFrame(frame) && frame.width() == 48; }));
    EXPECT_EQ(frame.height(), 64);
    EXPECT_GE(preview->player()->CurrentPosition(), 4000000);
    // Turned clockwise, the dark left half is on top.
    EXPECT_LT(luma(frame.pixel(24, 3)), luma(frame.pixel(24, 60)));
}

TEST_F(Preview, AShortClipHasASliderAndComesBackToTheStart)
{
    ASSERT_TRUE(open(halves(0.4)));
    EXPECT_EQ(preview->track()->slider()->maximum(), 1);
    ASSERT_TRUE(waitUntil([&] { return preview->player()->State() == TPlayState::psPause; }));
    EXPECT_EQ(preview->track()->slider()->value(), 0);
    EXPECT_EQ(preview->track()->markers().thumb, kThumbHome);
    // Play again resumes from the start without reopening.
    preview->play();
    EXPECT_EQ(preview->phase(), PreviewPhase::Ready);
    // The slider at its end seeks inside the clip.
    preview->track()->slider()->setValue(1);
    EXPECT_EQ(preview->track()->markers().thumb, 462);
}

TEST_F(Preview, AFileThatCannotBePlayedLeavesAMessageAndAUsableDialog)
{
    const QString missing = dir.filePath(QStringLiteral("gone.mp4"));
    QFile junk(dir.filePath(QStringLiteral("junk.mp4")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    for (const QString& file : {missing, junk.fileName()}) {
        SCOPED_TRACE(file.toStdString());
        readiness.clear();
        preview->setSource({file, {}, {}});
        preview->play();
        EXPECT_EQ(preview->phase(), PreviewPhase::Failed);
        ASSERT_FALSE(readiness.empty());
        EXPECT_TRUE(readiness.front().waitPicture);          // it went through loading
        EXPECT_TRUE(readiness.back().dialogButtons);         // and Cancel/Finish work again
        EXPECT_FALSE(readiness.back().waitPicture);
        auto* message = preview->findChild<QLabel*>(QStringLiteral("PreviewMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible());
        EXPECT_TRUE(message->text().contains(QFileInfo(file).fileName()));
        EXPECT_FALSE(preview->findChild<QLabel*>(QStringLiteral("PreviewWait"))->isVisible());
        EXPECT_TRUE(preview->findChild<QToolButton*>(QStringLiteral("btnPlay"))->isEnabled());
    }
    // The dialog's own decoder failing at show time ends the same way.
    preview->startAfterShow(-1);
    EXPECT_TRUE(readiness.back().waitPicture);
    preview->fail(QStringLiteral("cannot load"));
    EXPECT_EQ(preview->phase(), PreviewPhase::Failed);
    EXPECT_TRUE(readiness.back().dialogButtons);
    // A later good file plays.
    ASSERT_TRUE(open(halves()));
    EXPECT_FALSE(preview->findChild<QLabel*>(QStringLiteral("PreviewMessage"))->isVisible());
}

TEST_F(Preview, APreviewScriptIsPlayedThroughTheScriptReader)
{
    // 160x90 under a 120x90 profile with the side crop: the script cuts 20 columns off each side.
    const QString file = dir.filePath(QStringLiteral("wide.mp4"));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=s=160x90:r=10:d=3", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=44100:duration=3", "-ac", "2", "-c:v", "libx264",
                        "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", file}));
    converter::TOutFileSet task;
    task.FileName = file;
    task.IFP_VideoWidth = 160;
    task.IFP_VideoHeight = 90;
    task.IFP_VideoFrameRate = 10;
    task.IFP_InputChannels = 2;
    task.IFP_AudioTrackIndex = 1;
    task.ProfileStr = QStringLiteral("C||k||T||mp4||0&MP4@120*90&mpeg4&&1000&44100&mp3&2&128+&&&&&&&");
    converter::ScriptFiles files(dir.filePath(QStringLiteral("Temp")));
    converter::TaskScriptSettings settings;
    settings.programFolder = dir.path();
    PreviewBoxes boxes;
    boxes.autoPadOrCrop = 2;
    PreviewFile played;
    preview->previewFile = [&] {
        played = GetPreviewFileName(task, boxes, false, files, settings);
        return PreviewSource{played.fileName, played.inputOptions, {}};
    };
    preview->play();
    ASSERT_EQ(preview->phase(), PreviewPhase::Ready) << preview->failureText().toStdString();
    EXPECT_TRUE(played.script);
    EXPECT_TRUE(played.marks.hasAutoCropLeftRight);
    QImage frame;
    ASSERT_TRUE(waitUntil([&] { return preview->player()->CurrentFrame(frame); }));
    EXPECT_EQ(frame.size(), QSize(120, 90));

    // Cropping on: the next open plays the whole picture through a new script.
    boxes.crop = true;
    preview->replay();
    ASSERT_EQ(preview->phase(), PreviewPhase::Ready);
    EXPECT_TRUE(played.fileName.endsWith("~temp1.avs"));
    ASSERT_TRUE(waitUntil([&] { return preview->player()->CurrentFrame(frame) && frame.width() == 160; }));
}

TEST_F(Preview, MarkersSeekAndPauseAndHookResultsArriveOnTheUiThread)
{
    ASSERT_TRUE(open(halves(20)));
    TrimTrack* track = preview->track();
    ASSERT_EQ(track->sliderMaximum(), 20);
    QString startText;
    QObject::connect(track, &TrimTrack::startTextDragged, [&](const QString& t) { startText = t; });

    track->beginMarkerDrag(MarkerKind::Start, 4);
    EXPECT_TRUE(preview->player()->Paused());
    track->dragMarkerTo(235);   // left 231: value round(20 x 229 / 459) = 10
    track->endMarkerDrag();
    EXPECT_EQ(startText, "00:00:10.000");
    EXPECT_EQ(track->slider()->value(), 10);
    ASSERT_TRUE(waitUntil([&] { return std::abs(preview->player()->CurrentPosition() - 10000000) < 200000; }));
    EXPECT_TRUE(preview->player()->Paused());   // a trim marker leaves the preview paused

    preview->play();   // resume
    ASSERT_TRUE(waitUntil([&] { return !preview->player()->Paused(); }));
    track->beginMarkerDrag(MarkerKind::Thumb, 4);
    EXPECT_TRUE(preview->player()->Paused());
    track->dragMarkerTo(52);
    track->endMarkerDrag();
    EXPECT_FALSE(preview->player()->Paused());   // the position marker resumes

    // A hook hands a value to the controls through a queued call.
    QThread* ui = QThread::currentThread();
    std::atomic<bool> ranOnUi{false}, ran{false};
    preview->stop();   // hooks are replaced only while nothing is open, as the contract says
    preview->videoHook = [&](QImage&, int64_t) {
        if (!ran.load())
            preview->postToUi([&] { ranOnUi = QThread::currentThread() == ui; ran = true; });
    };
    preview->play();
    ASSERT_TRUE(waitUntil([&] { return ran.load(); }));
    EXPECT_TRUE(ranOnUi.load());
    preview->stop();
}

}  // namespace
