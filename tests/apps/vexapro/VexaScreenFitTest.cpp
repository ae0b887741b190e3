// VexaPro's window on the smallest screen its own warning recommends, 1024 x 768: the whole
// window and every button it shows lie on the screen.
#include "apps/vexapro/VextoFrm.h"
#include "tests/apps/vexapro/VexaWindowFixture.h"
#include "tests/support/ScreenFitChecks.h"
#include "tests/support/WavWriter.h"

#include "album/dialogs/editor/EditFrm.h"
#include "album/dialogs/lyrics/LRCFrm.h"

#include <QAbstractButton>
#include <QAction>
#include <QTabWidget>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <gtest/gtest.h>

using vexapro::TfrmVexto;

namespace {

// An offscreen screen of 1024 x 768, set before the application starts.
QApplication& smallScreenApp()
{
    return applicationOnScreen("vexapro_screen_fit_test", QSize(1024, 768));
}

class VexaScreenFit : public VexaWindowFixture {
protected:
    void SetUp() override
    {
        smallScreenApp();
        makeFolders();
        shipLanguage();
        shipProfiles();
    }
};

}  // namespace

TEST_F(VexaScreenFit, TheWindowAndEveryButtonFitA1024x768Screen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1024, 768));
    auto w = showWindow(environment(2));
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    EXPECT_LE(least.width(), 1024) << least.width();
    EXPECT_LE(least.height(), 768) << least.height();
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    int buttons = 0;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(w.get()))
            continue;
        ++buttons;
        const QRect global(b->mapToGlobal(QPoint(0, 0)), b->size());
        EXPECT_TRUE(screen.contains(global)) << b->objectName().toStdString() << " at " << global.x() << ","
                                             << global.y() << " " << global.width() << "x" << global.height();
    }
    EXPECT_GT(buttons, 10);
    w->close();
}

// The window, the picture editor on each of its pages and the lyrics dialog can be 640 lines or
// less, as on a 1280x720 screen with a panel and a title bar, with every button reachable.
TEST_F(VexaScreenFit, TheWindowPictureEditorAndLyricsDialogCanBe640LinesOrLess)
{
    auto w = showWindow(environment(2));
    expectFitsSmallScreen(*w);
    w->showNormal();
    w->resize(1000, 700);

    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(media + QStringLiteral("a.png")));
    ASSERT_EQ(w->AddImageFiles({media + QStringLiteral("a.png")}), 1);
    writeWav(media + QStringLiteral("tune.wav"), 44100, 1.0, 440);
    QFile lyrics(media + QStringLiteral("tune.lrc"));  // found beside the song: no file dialog opens
    ASSERT_TRUE(lyrics.open(QIODevice::WriteOnly));
    lyrics.write("[00:00.50]la\n");
    lyrics.close();
    ASSERT_EQ(w->AddAudioFiles({media + QStringLiteral("tune.wav")}), 1);

    modal.onDialog = [&](QDialog& d) {
        auto* editor = qobject_cast<album::editor::TfrmEdit*>(&d);
        ASSERT_TRUE(editor);
        for (int page = 0; page < editor->PageControl1->count(); ++page) {
            editor->PageControl1->setCurrentIndex(page);
            expectFitsSmallScreen(d);
            d.hide();
        }
    };
    w->vsttree->selectRows({0});
    w->btnEdit->click();
    ASSERT_EQ(modal.dialogs, 1);

    modal.onDialog = [&](QDialog& d) {
        ASSERT_TRUE(qobject_cast<album::lyrics::TLRCFrm*>(&d));
        expectFitsSmallScreen(d);
        d.hide();
    };
    w->vsttree1->selectRows({0});
    w->btnLRCSet->click();
    ASSERT_EQ(modal.dialogs, 2);
    w->close();
}

// Where the screen has room the picture editor opens at its designed size: as wide and tall as
// its pages ask once each has been shown.
TEST_F(VexaScreenFit, ThePictureEditorOpensAtItsDesignedSize)
{
    auto w = showWindow(environment(2));
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(media + QStringLiteral("a.png")));
    ASSERT_EQ(w->AddImageFiles({media + QStringLiteral("a.png")}), 1);
    modal.onDialog = [&](QDialog& d) {
        auto* editor = qobject_cast<album::editor::TfrmEdit*>(&d);
        ASSERT_TRUE(editor);
        d.show();
        for (int i = 0; i < 5; ++i)  // the size it opens at is set once its controls are shown
            QApplication::processEvents();
        const QSize opened = d.size();
        for (int page = 0; page < editor->PageControl1->count(); ++page) {
            editor->PageControl1->setCurrentIndex(page);
            QApplication::processEvents();
        }
        const QSize designed = d.sizeHint();
        const int titleBar = d.frameGeometry().height() - d.height();
        ASSERT_LE(designed.height() + titleBar, d.screen()->availableGeometry().height()) << "room for it";
        EXPECT_EQ(opened, designed) << opened.width() << "x" << opened.height() << " for " << designed.width() << "x"
                                    << designed.height();
        d.hide();
    };
    w->vsttree->selectRows({0});
    w->btnEdit->click();
    ASSERT_EQ(modal.dialogs, 1);
    w->close();
}

// A tool bar button under the mouse keeps its white icon and caption readable, and the
// highlight goes once the mouse is elsewhere when the window is active again (a dialog closed).
TEST_F(VexaScreenFit, ToolBarHoverStaysReadableAndEndsAfterADialog)
{
    auto w = showWindow(environment(2));
    QToolButton* b = w->btnAddImageFile;
    QCursor::setPos(w->mapToGlobal(QPoint(500, 400)));
    b->setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(b, &enter);
    const QImage hovered = w->ImageHF->grab(b->geometry()).toImage();
    // The corner of the button, away from icon and caption: no near-white box.
    const QRgb corner = hovered.pixel(3, hovered.height() / 2);
    EXPECT_LT(qGray(corner), 200) << qRed(corner) << "," << qGreen(corner) << "," << qBlue(corner);

    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(w.get(), &activate);
    EXPECT_FALSE(b->testAttribute(Qt::WA_UnderMouse));
    w->close();
}
