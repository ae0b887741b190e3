/*
 * Tests that drive the main window's preview and lyric dialogs through the fixture's `modal`
 * object, which hands each opened dialog to `onDialog` and counts the dialogs, messages and hints.
 * Each test builds pictures and a WAV in the media folder and adds them to the window. It then
 * triggers a command, works the dialog inside the callback, and checks what the dialog wrote back
 * into the window's options or music record.
 */
#include "album/dialogs/lyrics/LRCFrm.h"
#include "album/dialogs/preview/PreviewFrm.h"
#include "album/render/texts/AlbumTexts.h"
#include "apps/vexapro/VextoFrm.h"
#include "platform/ui/PicShow.h"
#include "tests/apps/vexapro/VexaWindowFixture.h"
#include "tests/support/EventWait.h"
#include "tests/support/WavWriter.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using vexapro::TfrmVexto;

namespace {

// Built once on first call and never deleted, so every test in the process shares one
// `QApplication`; `argc` and `argv` are static because Qt requires them to stay valid for the
// application's lifetime.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "vexapro_dialogs_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

class VexaDialogs : public VexaWindowFixture {
protected:
    void SetUp() override
    {
        app();
        // SDL's dummy audio driver lets the preview's music play with no sound device.
        qputenv("SDL_AUDIODRIVER", "dummy");
        makeFolders();
        shipLanguage();
        shipProfiles();
    }
    QString picture(const QString& name, QColor colour)
    {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(colour);
        // `EXPECT`, not `ASSERT`: gtest's `ASSERT` macros only work in functions returning void.
        EXPECT_TRUE(image.save(media + name));
        return media + name;
    }
    QString song(const QString& name)
    {
        writeWav(media + name, 44100, 3.0, 440);
        return media + name;
    }
};

TEST_F(VexaDialogs, PreviewShowsTheCheckedPicturesAndItsTimesBecomeTheAlbums)
{
    auto w = showWindow(environment(2));
    auto* menuItem = w->findChild<QAction*>(QStringLiteral("menuStartPreview"));
    ASSERT_TRUE(menuItem);
    // The preview command, button and menu item alike, stays off until pictures and a song are
    // listed.
    EXPECT_FALSE(w->btnStartPreview->isEnabled());
    EXPECT_FALSE(menuItem->isEnabled());
    ASSERT_EQ(w->AddImageFiles({picture("a.png", Qt::red), picture("b.png", Qt::blue)}), 2);
    ASSERT_EQ(w->AddAudioFiles({song("tune.wav")}), 1);
    EXPECT_TRUE(w->btnStartPreview->isEnabled());
    EXPECT_TRUE(menuItem->isEnabled());

    QStringList shown;
    bool played = false, music = false;
    // Runs while `btnStartPreview->click()` below is still inside the window's modal call, so
    // everything checked here happens before `click()` returns.
    modal.onDialog = [&](QDialog& d) {
        auto* show = qobject_cast<album::preview::TfrmPreview*>(&d);
        ASSERT_TRUE(show);
        QObject::connect(show, &album::preview::TfrmPreview::transitionStarted, [&] { played = true; });
        show->show();
        EXPECT_TRUE(waitUntil([&] { return played; }, 20000));
        music = show->musicPlaying();
        // The pictures are smaller than the show: the background picture shows around them.
        EXPECT_TRUE(waitUntil([&] { return !show->PicShow->Busy(); }, 20000));
        const QImage frame = show->PicShow->Frame();
        ASSERT_FALSE(show->PicShow->BgPicture().isNull());
        EXPECT_NE(frame.pixel(2, 2), qRgb(0, 0, 0));
        // Masking with `0xffffff` drops the alpha byte; the centre must be pure red or pure blue
        // depending on which picture is on screen.
        const QRgb middle = frame.pixel(frame.width() / 2, frame.height() / 2) & 0xffffff;
        EXPECT_TRUE(middle == 0xff0000u || middle == 0x0000ffu) << std::hex << middle;
        // Set before `reject()`: the test still expects the 2.0 to reach the window's options
        // after a cancelled preview.
        show->seTransitionDelay->setValue(2.0);
        show->reject();
    };
    modal.hints.clear();
    w->btnStartPreview->click();
    EXPECT_EQ(modal.dialogs, 1);
    EXPECT_TRUE(played);
    EXPECT_TRUE(music);
    EXPECT_EQ(modal.hints.size(), 1) << "the once-only note before the preview";
    // 2.0 in the spin box is stored as 2000000 in `TransitionDelayTime`.
    EXPECT_DOUBLE_EQ(w->Options.TransitionDelayTime, 2000000);
}

TEST_F(VexaDialogs, LyricCommandWritesTheDialogsFileStyleAndShiftIntoTheSong)
{
    auto w = showWindow(environment(2));
    ASSERT_TRUE(w->btnLRCSet->isEnabled());
    const QString tune = song("tune.wav");
    QFile lrc(media + "tune.lrc");
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    lrc.write("[00:01.00]la\n[00:02.00]li\n");
    lrc.close();
    ASSERT_EQ(w->AddAudioFiles({tune}), 1);
    // The lyric file is picked up from the song's base name when the song is added.
    ASSERT_EQ(w->musicModel->at(0).LrcFileName, media + "tune.lrc");

    modal.messages.clear();
    w->vsttree1->clearSelection();
    // With no song selected the command only shows `SelectMusicFirst`; no dialog opens.
    w->btnLRCSet->click();
    EXPECT_EQ(modal.messages, QStringList{album::albumText("Dialog", "SelectMusicFirst")});
    EXPECT_EQ(modal.dialogs, 0);

    w->vsttree1->selectRows({0});
    modal.onDialog = [&](QDialog& d) {
        auto* lyrics = qobject_cast<album::lyrics::TLRCFrm*>(&d);
        ASSERT_TRUE(lyrics);
        EXPECT_EQ(lyrics->fileName(), media + "tune.lrc");
        EXPECT_EQ(lyrics->AudioFileName, tune);
        // One `Forward01` click, preset 8, then OK; the expectations below pin the results as a
        // shift of -100000 and a colour of `0x00FF00`.
        lyrics->btnForward01->click();
        lyrics->presetClick(8);
        lyrics->btnOK->click();
    };
    w->findChild<QAction*>(QStringLiteral("popUpmenuLRC"))->trigger();
    ASSERT_EQ(modal.dialogs, 1);
    const album::TMyRec& m = w->musicModel->at(0);
    EXPECT_EQ(m.LrcFileName, media + "tune.lrc");
    EXPECT_EQ(m.LrcDelayTime, -100000);
    EXPECT_TRUE(m.LrcTextProperty.startsWith("0-")) << m.LrcTextProperty.toStdString();
    // The preset's colour lands in the window-wide LRC options, not only in the song's record.
    EXPECT_EQ(w->Options.LRC.tColor, 0x00FF00u);
}

}  // namespace
