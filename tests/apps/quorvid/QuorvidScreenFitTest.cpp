// Quorvid's windows on a 1280x720 screen: the main window, the editing dialog and the progress
// window open inside it and can be 640 lines or less with every button reachable; and the
// keyboard focus shows on each control of the main window that takes it.

#include "converter/editing/ui/OptionFrm.h"
#include "converter/queue/windows/ProgressFrm.h"
#include "platform/ui/SkinPictures.h"
#include "tests/apps/quorvid/QuorvidWindowFixture.h"
#include "tests/support/ScreenFitChecks.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QTabWidget>

namespace {

class QuorvidScreenFit : public QuorvidWindowFixture {
protected:
    void SetUp() override
    {
        applicationOnScreen("quorvid_screen_fit_test", QSize(1280, 720));
        qApp->setStyleSheet(platform::ui::skinStyleSheet());
        makeFolders({});
    }
    void openMain()
    {
        w = std::make_unique<quorvid::TfrmMain>(environment(2));
        w->show();
        w->activateWindow();
        QApplication::processEvents();
    }
};

TEST_F(QuorvidScreenFit, TheMainWindowEditingDialogAndProgressWindowFitA1280x720Screen)
{
    openMain();
    expectFitsSmallScreen(*w);

    converter::editing::TfrmOption editing(converter::editing::OptionDialogServices{}, w.get());
    for (int page = 0; page < editing.pcOptions->count(); ++page) {
        editing.pcOptions->setCurrentIndex(page);
        expectFitsSmallScreen(editing);
        editing.hide();
    }

    converter::TfrmProgress::Hooks hooks;
    hooks.banner = platform::ui::skinPicture(QStringLiteral("ADimage"));
    converter::TfrmProgress progress(hooks, w.get());
    QImage frame(640, 360, QImage::Format_RGB32);
    frame.fill(Qt::darkBlue);
    auto previewer = progress.createPreviewer(QStringLiteral("/out/clip.mp4"));
    previewer->PaintFrame(frame, 1, 0);
    ASSERT_TRUE(waitUntil([&] { return progress.tabCount() == 1; }));
    expectFitsSmallScreen(progress);
}

TEST_F(QuorvidScreenFit, EveryControlThatTakesTheFocusShowsIt)
{
    openMain();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == w.get(); }, 5000));
    // Each control reached with Tab, as a user does, looks different from when Tab leaves it.
    const auto tab = [this] {
        QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(at, &press);
        QApplication::processEvents();
        return QApplication::focusWidget();
    };
    QStringList reached;
    QWidget* c = tab();
    while (c && !reached.contains(c->objectName())) {
        SCOPED_TRACE(c->objectName().toStdString());
        reached << c->objectName();
        const QImage focused = c->grab().toImage();
        QWidget* next = tab();
        EXPECT_NE(c->grab().toImage(), focused);
        c = next;
    }
    for (const char* name : {"cbxProfile1", "cbxProfile2", "btnOptions", "btnSettings", "edOutPath"})
        EXPECT_TRUE(reached.contains(QLatin1String(name))) << name << " in " << reached.join(',').toStdString();
}

}  // namespace
