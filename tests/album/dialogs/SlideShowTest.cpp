/*
 * Drives the slide-show preview dialog TfrmPreview offscreen. The fixture writes three
 * solid-colour pictures of different sizes into a temporary folder and builds a SlideShowSetup
 * that gives each picture its own transition number. It opens the dialog with UiServices whose
 * modal calls go to ModalDoubles, so any message is collected in modal.messages and does not
 * block. Tests then let real time pass with waitUntil while they watch the dialog's signals,
 * timer, PicShow widget and player. pictureForShow is checked on its own, with no dialog.
 */
#include "album/dialogs/preview/PreviewFrm.h"
#include "album/render/texts/AlbumTexts.h"
#include "platform/media/player/Player.h"
#include "platform/ui/PicShow.h"
#include "tests/support/EventWait.h"
#include "tests/support/ModalDoubles.h"
#include "tests/support/WavWriter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

using namespace album::preview;

namespace {

// Sends the key straight to the widget without going through focus, so the given widget is the one
// that handles Escape.
void pressEscape(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The same single QApplication that is never deleted; the static argc and argv outlive it.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "slide_show_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

class SlideShow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ModalDoubles modal;

    void SetUp() override
    {
        app();
        // SDL's dummy audio driver lets music play without a sound device. It is set before any
        // dialog opens its player.
        qputenv("SDL_AUDIODRIVER", "dummy");
    }

    QString picture(const QString& name, QSize size, QColor colour)
    {
        QImage p(size, QImage::Format_RGB32);
        p.fill(colour);
        const QString file = dir.filePath(name);
        EXPECT_TRUE(p.save(file));
        return file;
    }

    SlideShowSetup threePictures()
    {
        SlideShowSetup s;
        s.pictures = {picture(QStringLiteral("a.png"), {800, 600}, Qt::red),
                      picture(QStringLiteral("b.jpg"), {400, 300}, Qt::green),
                      picture(QStringLiteral("c.bmp"), {2000, 1000}, Qt::blue)};
        // One transition number per picture, in picture order.
        s.transitions = {5, 6, 7};
        // Delays are in microseconds: 200000 is 0.2 s per picture and per transition. That is
        // short enough for the show to wrap well inside the waits.
        s.PictureDelayTime = 200000;
        s.TransitionDelayTime = 200000;
        return s;
    }

    // modal.install routes the services' modal calls to the doubles, so messages are recorded
    // instead of waiting for a click.
    std::unique_ptr<TfrmPreview> open(SlideShowSetup s)
    {
        platform::ui::UiServices services;
        modal.install(services);
        return std::make_unique<TfrmPreview>(std::move(s), services, QStringLiteral("VexaPro"));
    }
};

// Each transitionStarted signal reports the picture index and the transition used. After picture 2
// the show wraps to picture 0, which gets its own transition 5 again.
TEST_F(SlideShow, PlaysEachPictureWithItsTransitionInOrderAndWraps)
{
    auto d = open(threePictures());
    QList<std::pair<int, int>> played;
    QObject::connect(d.get(), &TfrmPreview::transitionStarted, [&](int p, int t) { played.append({p, t}); });
    d->show();
    EXPECT_FALSE(d->musicPlaying()) << "no music: a silent show";
    ASSERT_TRUE(waitUntil([&] { return played.size() >= 4; }, 30000));
    const QList<std::pair<int, int>> expected{{0, 5}, {1, 6}, {2, 7}, {0, 5}};
    EXPECT_EQ(played.mid(0, 4), expected);
    // Closing in the middle of a transition or a load ends everything at once.
    ASSERT_TRUE(waitUntil([&] { return d->PicShow->Busy(); }, 10000));
    d->reject();
    EXPECT_FALSE(d->Timer->isActive());
    EXPECT_FALSE(d->PicShow->Busy());
}

// Worked numbers: 2000000 µs shows as 2000 ms, and 1000000 µs becomes a step delay of 10, so one
// second is ten steps. Setting the spin box to 3.0 s gives 30, and delaysChanged fires once with
// both delays in microseconds.
TEST_F(SlideShow, TransitionSpinSetsTheStepDelayAndTheAlbumDefault)
{
    SlideShowSetup s = threePictures();
    s.PictureDelayTime = 2000000;
    s.TransitionDelayTime = 1000000;
    auto d = open(s);
    EXPECT_EQ(d->PictureDelay(), 2000);
    EXPECT_EQ(d->TransitionDelay(), 10);
    EXPECT_EQ(d->PicShow->Delay(), 10);
    QList<std::pair<double, double>> changes;
    QObject::connect(d.get(), &TfrmPreview::delaysChanged, [&](double p, double t) { changes.append({p, t}); });
    d->seTransitionDelay->setValue(3.0);
    EXPECT_EQ(d->PicShow->Delay(), 30);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_DOUBLE_EQ(changes[0].second, 3000000);
    EXPECT_DOUBLE_EQ(changes[0].first, 2000000);
    d->sePictureDelay->setValue(0.6);
    EXPECT_EQ(d->PictureDelay(), 600);
}

// A picture larger than the show area is scaled to fit and centred on black. 2000×1000 into
// 640×480 becomes 640×320 with an 80-pixel band above it, so y=10 is black and the centre is
// white. A picture that already fits comes back as the same image, which the matching cacheKey
// shows.
TEST(SlideShowPictures, LargePictureFittedOntoBlackSmallOneHandedOverUnchanged)
{
    QImage large(2000, 1000, QImage::Format_RGB32);
    large.fill(Qt::white);
    const QImage fitted = pictureForShow(large, {640, 480});
    EXPECT_EQ(fitted.size(), QSize(640, 480));
    EXPECT_EQ(fitted.pixel(320, 10), qRgb(0, 0, 0));
    EXPECT_EQ(fitted.pixel(320, 240), qRgb(255, 255, 255));
    QImage small(400, 300, QImage::Format_RGB32);
    small.fill(Qt::red);
    EXPECT_EQ(pictureForShow(small, {640, 480}).cacheKey(), small.cacheKey());
}

// short.wav is the only song. Waiting until the player's position passes 1200000, beyond the
// song's end, shows that the music starts over instead of stopping. If the music fails to start,
// the collected messages are printed.
TEST_F(SlideShow, MusicPlaysLoopedThroughThePlayerUntilTheShowCloses)
{
    SlideShowSetup s = threePictures();
    const QString song = dir.filePath(QStringLiteral("short.wav"));
    writeWav(song, 22050, 0.5, 330);
    s.music = {song};
    auto d = open(s);
    d->show();
    ASSERT_TRUE(d->musicPlaying()) << modal.messages.join(u'\n').toStdString();
    // Past the song's end: the songs start again, the player never ends.
    ASSERT_TRUE(waitUntil([&] { return d->player()->CurrentPosition() > 1200000; }, 20000));
    EXPECT_EQ(d->player()->State(), media::TPlayState::psPlay);
    d->reject();
    EXPECT_FALSE(d->musicPlaying());
    EXPECT_TRUE(modal.messages.isEmpty());
}

// Escape in the windowed dialog neither closes nor accepts it, so the result stays QDialog's
// initial Rejected. A double click makes PicShow a separate full-screen window. Escape there puts
// it back as the dialog's child at kShowWidth × kShowHeight.
TEST_F(SlideShow, EscapeOnlyLeavesFullScreen)
{
    auto d = open(threePictures());
    d->show();
    pressEscape(d.get());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_FALSE(d->fullScreen());

    const QPointF at(20, 20);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, d->PicShow->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(d->PicShow, &click);
    ASSERT_TRUE(d->fullScreen());
    EXPECT_TRUE(d->PicShow->isWindow());
    pressEscape(d->PicShow);
    EXPECT_FALSE(d->fullScreen());
    EXPECT_EQ(d->PicShow->parentWidget(), d.get());
    EXPECT_EQ(d->PicShow->size(), QSize(TfrmPreview::kShowWidth, TfrmPreview::kShowHeight));
    EXPECT_TRUE(d->isVisible());
}

}  // namespace
