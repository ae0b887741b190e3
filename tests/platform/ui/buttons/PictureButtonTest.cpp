/*
 * Tests PictureButton's choice of picture, its size hint and its pairing, by sending enter, leave
 * and mouse events straight to the widgets. A button shows the picture at its tag while resting,
 * the one after it under hover, and the one after that while pressed. A disabled button shows the
 * resting picture. The test also checks that skin pictures and the style sheet can be looked up by
 * name.
 */
#include "platform/ui/PictureButton.h"
#include "platform/ui/SkinPictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <memory>

using namespace platform::ui;

namespace {

// One QApplication serves every test in the binary; it is made before the first test and destroyed
// in TearDown, before static objects are torn down.
class QtApplication : public testing::Environment {
public:
    void SetUp() override
    {
        // These are static because the application keeps references to argc and argv for as long
        // as it lives.
        static int argc = 1;
        static char name[] = "picture_button_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};
// gtest takes ownership of the environment; the constant exists only to register it at static
// initialisation.
testing::Environment* const kApp = testing::AddGlobalTestEnvironment(new QtApplication);

void enter(QWidget* w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // sendEvent delivers the event at once, with no event loop, so shownIndex can be checked on
    // the very next line.
    QApplication::sendEvent(w, &e);
}

void leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

void mouse(QWidget* w, QEvent::Type type)
{
    // A press reports the left button as held, while a release reports no button held, just as a
    // real click would.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QList<QPixmap> pictures(int count, QSize size)
{
    QList<QPixmap> list;
    for (int i = 0; i < count; ++i) {
        QPixmap pm(size);
        // Steps the hue by 40 per index so that each picture has its own colour.
        pm.fill(QColor::fromHsv(i * 40, 200, 200));
        list << pm;
    }
    return list;
}

}  // namespace

TEST(PictureButton, ShowsTagThenHoverThenPressedPicture)
{
    PictureButton b(QStringLiteral("btnStart"));
    EXPECT_EQ(b.objectName(), QStringLiteral("btnStart"));
    b.setImages(pictures(6, QSize(40, 24)));
    b.setTag(3);
    b.resize(b.sizeHint());
    b.show();

    // With tag 3 the button rests on picture 3, shows 4 under hover and 5 while pressed.
    EXPECT_EQ(b.shownIndex(), 3);
    enter(&b);
    EXPECT_EQ(b.shownIndex(), 4);
    mouse(&b, QEvent::MouseButtonPress);
    EXPECT_EQ(b.shownIndex(), 5);
    mouse(&b, QEvent::MouseButtonRelease);
    EXPECT_EQ(b.shownIndex(), 4);
    leave(&b);
    EXPECT_EQ(b.shownIndex(), 3);

    // A disabled button keeps its normal picture (drawn faded) whatever the mouse does.
    enter(&b);
    b.setEnabled(false);
    EXPECT_EQ(b.shownIndex(), 3);
    b.setEnabled(true);
    // The button keeps its hover state while disabled, so enabling it again shows the hover
    // picture at once.
    EXPECT_EQ(b.shownIndex(), 4);
}

TEST(PictureButton, SizeFollowsThePictureAtTag)
{
    PictureButton b(QStringLiteral("btnAdd"));
    EXPECT_EQ(b.sizeHint(), QSize(32, 32));  // nothing to draw yet
    QList<QPixmap> list = pictures(3, QSize(40, 24));
    list << pictures(3, QSize(18, 30));
    b.setImages(list);
    EXPECT_EQ(b.sizeHint(), QSize(40, 24));
    b.setTag(3);
    EXPECT_EQ(b.sizeHint(), QSize(18, 30));
    // Tag 9 is past the six pictures, so the size hint falls back to the 32 x 32 used for an empty
    // button.
    b.setTag(9);  // beyond the list: painted as nothing, never out of range
    EXPECT_EQ(b.sizeHint(), QSize(32, 32));
    b.resize(20, 20);
    EXPECT_FALSE(b.grab().isNull());
}

TEST(PictureButton, PairedButtonsShowHoverAndPressTogether)
{
    QWidget host;
    auto* main = new PictureButton(QStringLiteral("btnMerge"), &host);
    auto* arrow = new PictureButton(QStringLiteral("btnMergeDown"), &host);
    main->setImages(pictures(6, QSize(20, 20)));
    main->setTag(3);
    arrow->setImages(pictures(3, QSize(8, 20)));
    PictureButton::pair(main, arrow);
    host.show();

    // Hovering the arrow, which rests on tag 0, also puts the main button, on tag 3, into hover;
    // each moves up by one from its own tag.
    enter(arrow);
    EXPECT_EQ(main->shownIndex(), 4);
    EXPECT_EQ(arrow->shownIndex(), 1);
    mouse(main, QEvent::MouseButtonPress);
    EXPECT_EQ(main->shownIndex(), 5);
    EXPECT_EQ(arrow->shownIndex(), 2);
    mouse(main, QEvent::MouseButtonRelease);
    leave(arrow);
    EXPECT_EQ(main->shownIndex(), 3);
    EXPECT_EQ(arrow->shownIndex(), 0);
}

TEST(SkinPictures, PicturesAndStyleSheetAreBuiltIn)
{
    for (const char* name : {"ADDimage1", "Start3image", "HFimage", "ICOimage", "ComboArrow"})
        EXPECT_FALSE(skinPicture(QString::fromLatin1(name)).isNull()) << name;
    EXPECT_TRUE(skinPicture(QStringLiteral("NoSuchImage")).isNull());
    const QList<QPixmap> list = skinPictures({QStringLiteral("Stop1image"), QStringLiteral("Stop2image")});
    ASSERT_EQ(list.size(), 2);
    EXPECT_FALSE(list[1].isNull());
    EXPECT_FALSE(skinStyleSheet().isEmpty());
}
