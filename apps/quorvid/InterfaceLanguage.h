#pragma once
// Quorvid's interface language: the UI text table from the program folder's language file
// and Qt's own texts (standard buttons, message boxes, folder and file dialogs) in the same
// language. The program main loads it before the splash shows; the main window's creation
// loads it again, so a window made without the main (the tests) speaks the same language.

#include <QLocale>
#include <QPixmap>
#include <QString>

namespace quorvid {

// The language of the shipped language file "Languages/CHS.lang": simplified Chinese.
QLocale LanguageFileLocale();

// Loads the text table; gives true when the language file was read (the interface is then
// in its language, else in English).
bool LoadInterfaceLanguage(const QString& programFolder);

// The pictures that carry a line of text, with the line from the text table: the banner
// placeholder ([Banner] "Text") and the splash and about picture ([Welcome] "Description").
QPixmap bannerPicture();
QPixmap splashPicture();

}  // namespace quorvid
