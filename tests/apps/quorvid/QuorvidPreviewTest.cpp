// The preview player of the real main window, offscreen: Play, Pause, Stop, the slider and label,
// the end of a file, following the focused task, and snapshots into the snapshot folder.

#include "tests/apps/quorvid/QuorvidWindowFixture.h"
#include "apps/quorvid/MainFrm.h"
#include "common/IniFile.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/sources/AddFilesController.h"
#include "converter/queue/view/TaskListView.h"
#include "platform/media/player/Player.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

using quorvid::TfrmMain;
using media::TPlayState;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "quorvid_preview_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

class QuorvidPreview : public QuorvidWindowFixture {
protected:
    QString shots = root.filePath(QStringLiteral("shots/"));
    QStringList messages;
    QString chosenFolder;
    std::vector<TPlayState> states;

    void SetUp() override
    {
        app();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        makeFolders({shots});
    }
    QString clip(const QString& name, double seconds)
    {
        const QString file = media + name;
        QProcess p;
        p.start(QStringLiteral("ffmpeg"),
                {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi", "-i",
                 "sine=frequency=440:sample_rate=44100", "-t", QString::number(seconds), "-ac", "2", "-c:v", "mpeg4",
                 "-c:a", "aac", file});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return file;
    }
    void openWindow(int imageFormat = 3)
    {
        option("ImgOPP", shots);
        option("ImageFormats", QString::number(imageFormat));
        quorvid::QuorvidEnvironment env = environment(2);
        env.askYesNo = [](const QString&, const QString&) { return true; };
        env.showMessage = [this](const QString& text, const QString&, bool) { messages << text; };
        env.chooseFolder = [this](const QString&, const QString&) { return chosenFolder; };
        w = std::make_unique<TfrmMain>(env);
        w->show();
        QApplication::processEvents();
        QObject::connect(w->FFPlayer, &media::TFFPlayer::OnState, [this](TPlayState s) { states.push_back(s); });
    }
    void queue(const QStringList& files)
    {
        // The batch's end arrives queued and focuses the last file: wait for it before focusing.
        bool ended = false;
        const auto c = QObject::connect(w->adder(), &converter::AddFilesController::batchFinished,
                                        [&] { ended = true; });
        ASSERT_TRUE(w->adder()->addFiles(files));
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        QObject::disconnect(c);
        ASSERT_EQ(w->taskTree().topLevelCount(), files.size());
    }
    void focus(int row) { w->taskList()->selectNode(w->taskTree().topLevel(row)); }
    int playPicture() const { return w->btnPlay->property("pictureIndex").toInt(); }
    bool hasState(TPlayState s) const { return std::find(states.begin(), states.end(), s) != states.end(); }
};

TEST_F(QuorvidPreview, PlayPauseSnapshotStopFollowTheControls)
{
    const QString a = clip("first.mp4", 3);
    const QString b = clip("second.mp4", 1);
    openWindow(3);
    queue({a, b});
    focus(0);
    ASSERT_TRUE(w->btnPlay->isEnabled());
    EXPECT_FALSE(w->btnStopPlay->isEnabled());
    EXPECT_FALSE(w->btnSnapShot->isEnabled());
    EXPECT_TRUE(w->PanelFGPreview->isVisible());

    w->btnPlayClick();
    EXPECT_FALSE(w->PreviewOpenning);
    EXPECT_FALSE(w->PanelFGPreview->isVisible());
    ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psPlay); }));
    EXPECT_TRUE(w->btnStopPlay->isEnabled());
    EXPECT_TRUE(w->btnSnapShot->isEnabled());
    EXPECT_EQ(playPicture(), 1);
    EXPECT_EQ(w->btnPlay->toolTip(), converter::uiText("Hint", "PausePreHint"));
    EXPECT_NEAR(w->FDuration, 3000000, 100000);
    ASSERT_TRUE(waitUntil([&] { return w->spSkinSlider1->value() > 0; }));
    EXPECT_TRUE(w->Label1->text().endsWith(" / 00:03")) << w->Label1->text().toStdString();

    // Play again pauses; the snapshot is named after the input, then numbered.
    w->btnPlayClick();
    ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psPause); }));
    EXPECT_EQ(playPicture(), 0);
    EXPECT_TRUE(w->btnPlay->isEnabled());
    w->btnSnapShotClick();
    w->btnSnapShotClick();
    EXPECT_TRUE(QImage(shots + "first.png").size() == QSize(160, 120));
    EXPECT_TRUE(QFile::exists(shots + "first_1.png"));
    EXPECT_EQ(w->GetSaveImageFile(), shots + "first_2.png");

    // The slider seeks while paused.
    w->spSkinSlider1->setValue(w->spSkinSlider1->maximum() / 2);
    ASSERT_TRUE(waitUntil([&] { return std::abs(w->FFPlayer->CurrentPosition() - 1500000) < 50000; }));

    w->btnStopPlayClick();
    EXPECT_EQ(states.back(), TPlayState::psStop);
    EXPECT_TRUE(w->PanelFGPreview->isVisible());
    EXPECT_FALSE(w->btnStopPlay->isEnabled());
    EXPECT_FALSE(w->btnSnapShot->isEnabled());
    EXPECT_TRUE(w->btnPlay->isEnabled());
    EXPECT_EQ(w->spSkinSlider1->value(), 0);
    EXPECT_EQ(w->Label1->text(), "0:00:00 / 0:00:00");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(QuorvidPreview, TheEndRestsPausedAtTheStartAndAnotherTaskStopsIt)
{
    const QString a = clip("short.mp4", 1);
    const QString b = clip("other.mp4", 1);
    openWindow();
    queue({a, b});
    focus(0);
    w->btnPlayClick();
    ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psEnd); }));
    ASSERT_TRUE(waitUntil([&] { return states.back() == TPlayState::psPause; }));
    EXPECT_TRUE(w->FFPlayer->Paused());
    EXPECT_EQ(w->FFPlayer->CurrentPosition(), 0);
    EXPECT_EQ(w->spSkinSlider1->value(), 0);
    EXPECT_EQ(playPicture(), 0);
    EXPECT_TRUE(w->btnStopPlay->isEnabled());

    // Resume, then focus the other task: the preview stops and Play is usable for it.
    w->btnPlayClick();
    ASSERT_TRUE(waitUntil([&] { return states.back() == TPlayState::psResume; }));
    focus(1);
    ASSERT_TRUE(waitUntil([&] { return states.back() == TPlayState::psStop; }));
    EXPECT_FALSE(w->FFPlayer->IsOpen());
    EXPECT_TRUE(w->PanelFGPreview->isVisible());
    EXPECT_TRUE(w->btnPlay->isEnabled());
}

TEST_F(QuorvidPreview, APictureSequenceTaskLeavesPlayUsable)
{
    const QString a = clip("clip.mp4", 1);
    openWindow();
    queue({a});
    focus(0);
    // A task whose input is read as a picture sequence is not opened; nothing stays "opening".
    w->taskTree().topLevel(0)->data().FileType = 2;
    w->btnPlayClick();
    EXPECT_FALSE(w->PreviewOpenning);
    EXPECT_TRUE(w->btnPlay->isEnabled());
    EXPECT_FALSE(w->FFPlayer->IsOpen());
    EXPECT_TRUE(w->PanelFGPreview->isVisible());
}

// A line of the audio list chosen while the preview plays: the sound moves to that track where
// playing is, or is muted and comes back, as the tone of the blocks the player decodes shows.
TEST_F(QuorvidPreview, AChosenAudioLineSwitchesOrMutesThePlayingSound)
{
    const QString film = media + QStringLiteral("film.mkv");
    ASSERT_TRUE(run(QStringLiteral("ffmpeg"),
                    {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=48000", "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000",
                     "-t", "8", "-map", "0", "-map", "1", "-map", "2", "-ac", "2", "-c:v", "mpeg4", "-c:a", "ac3",
                     "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=fre", film})
                    .isEmpty());
    openWindow();
    queue({film});
    focus(0);
    ASSERT_EQ(w->cboAudio->count(), 4);
    struct Block {
        int64_t pts;
        double tone;
    };
    std::mutex blocksMutex;
    std::vector<Block> blocks;
    w->FFPlayer->OnAudioHook = [&](const media::TAudioHookInfo& i) {
        int rising = 0;
        for (int f = 1; f < i.frames; ++f)
            rising += i.samples[(f - 1) * i.channels] < 0 && i.samples[f * i.channels] >= 0;
        const std::lock_guard lock(blocksMutex);
        blocks.push_back({i.pts, i.frames > 0 ? rising * double(i.sampleRate) / i.frames : 0});
    };
    // The hook's player stops before what the hook writes into goes.
    const auto stopFirst = qScopeGuard([&] {
        w->FFPlayer->Stop();
        w->FFPlayer->OnAudioHook = nullptr;
    });
    // A block decoded after the mark, at or after place (less what the first block may hold
    // before it), with the tone.
    const auto heard = [&](size_t mark, int64_t place, double tone) {
        const std::lock_guard lock(blocksMutex);
        for (size_t b = mark; b < blocks.size(); ++b)
            if (blocks[b].pts >= place - 200000 && std::abs(blocks[b].tone - tone) < tone / 8)
                return true;
        return false;
    };
    const auto mark = [&] {
        const std::lock_guard lock(blocksMutex);
        return blocks.size();
    };
    w->btnPlayClick();
    ASSERT_TRUE(waitUntil([&] { return heard(0, 0, 440); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return w->FFPlayer->CurrentPosition() > 500000; }, 20000));

    // French: 880 Hz from where playing was, never from the start again.
    size_t from = mark();
    int64_t at = w->FFPlayer->CurrentPosition();
    chooseAudioLine(*w->cboAudio, 1);
    EXPECT_TRUE(waitUntil([&] { return heard(from, at, 880); }, 20000));
    {
        const std::lock_guard lock(blocksMutex);
        EXPECT_TRUE(std::none_of(blocks.begin() + ptrdiff_t(from), blocks.end(),
                                 [&](const Block& b) { return b.pts < at - 500000; }));
    }
    EXPECT_FALSE(w->FFPlayer->Muted());

    // "Disable audio" mutes it where it plays; English brings its sound back.
    chooseAudioLine(*w->cboAudio, 3);
    EXPECT_TRUE(w->FFPlayer->Muted());
    EXPECT_EQ(w->FFPlayer->State(), TPlayState::psPlay);
    from = mark();
    at = w->FFPlayer->CurrentPosition();
    chooseAudioLine(*w->cboAudio, 0);
    EXPECT_FALSE(w->FFPlayer->Muted());
    EXPECT_TRUE(waitUntil([&] { return heard(from, at, 440); }, 20000));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // Muted, then a sound-only profile: the refusal puts the task on its first line, and the
    // preview plays its sound again.
    chooseAudioLine(*w->cboAudio, 3);
    ASSERT_TRUE(w->FFPlayer->Muted());
    w->catalog()->setCategoryIndex(5);
    w->catalog()->setProfileIndex(1);
    w->cbxProfile2Change();
    ASSERT_EQ(w->taskTree().topLevel(0)->data().FileExt, ".m4a");
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(w->cboAudio->currentIndex(), 0);
    EXPECT_FALSE(w->FFPlayer->Muted());
}

TEST_F(QuorvidPreview, SnapshotFolderChoiceAndAMissingFolder)
{
    openWindow(1);
    const QString chosen = root.filePath(QStringLiteral("chosen"));
    QDir().mkpath(chosen);
    chosenFolder = chosen;
    w->pupmenuSeletimgfolderClick();
    EXPECT_EQ(w->Options.SnapshotFolder, chosen + "/");
    EXPECT_EQ(common::IniFile(dataFolder + QStringLiteral("Options.kts")).readString("Options", "ImgOPP", {}),
              chosen);
    chosenFolder = root.filePath(QStringLiteral("nowhere"));
    w->pupmenuSeletimgfolderClick();
    EXPECT_EQ(messages, QStringList{converter::uiText("Dialog", "InvalidSnapshotDir")});
    EXPECT_EQ(w->Options.SnapshotFolder, chosen + "/");

    // The folder went away: the snapshot is refused with the same message, nothing written.
    QDir(chosen).removeRecursively();
    w->btnSnapShotClick();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.back(), converter::uiText("Dialog", "InvalidSnapshotDir"));
}

}  // namespace
