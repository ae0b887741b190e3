/*
 * Checks that installQtTranslations changes the text of Qt's standard message-box buttons. The
 * test installs an unknown name, then Chinese, English and Chinese again, either by name or by
 * QLocale, and reads the Yes and No button texts after each switch. Every box is made after the
 * switch it checks.
 */
#include "platform/ui/QtTranslations.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(QtTranslations, StandardButtonsSpeakTheInterfaceLanguage)
{
    // QApplication keeps the argc and argv it is given, so both are static and outlive it. The
    // static pointer makes one application for the whole process, and it is never deleted.
    static int argc = 1;
    static char name[] = "qt_translations_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;

    // A name with no translation reports false, and the buttons stay English, as the next box
    // shows.
    EXPECT_FALSE(platform::ui::installQtTranslations(QStringLiteral("xx_NOWHERE")));
    QMessageBox english;
    english.setStandardButtons(QMessageBox::Yes);
    EXPECT_EQ(english.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));

    ASSERT_TRUE(platform::ui::installQtTranslations(QStringLiteral("zh_CN")));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::NoToAll);
    // The text must differ from English and also contain the Chinese for Yes. A button left
    // untranslated, or translated into some other language, fails one of these two checks.
    EXPECT_NE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(QStringLiteral("是")));

    // By language: English takes the translation away again, Chinese brings it back.
    ASSERT_TRUE(platform::ui::installQtTranslations(QLocale(QLocale::English)));
    QMessageBox again;
    again.setStandardButtons(QMessageBox::No);
    EXPECT_EQ(again.button(QMessageBox::No)->text(), QStringLiteral("&No"));
    // The QLocale form is used here instead of a name. English is checked first, so the Chinese
    // check proves the switch back.
    ASSERT_TRUE(platform::ui::installQtTranslations(
        QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China)));
    QMessageBox chinese;
    chinese.setStandardButtons(QMessageBox::No);
    EXPECT_TRUE(chinese.button(QMessageBox::No)->text().contains(QStringLiteral("否")));
}

}  // namespace
