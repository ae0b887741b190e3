#pragma once
// Qt's own texts (standard buttons such as Yes, No, Yes to All, dialog captions, the file and
// folder dialogs) in the language of the program's interface texts, so a message speaks one
// language throughout. Both programs call it once their own texts are chosen; a later call
// replaces the translation an earlier one installed.

#include <QLocale>
#include <QString>

namespace platform::ui {

// The folder holding Qt's translation files (Debian: qt6-translations-l10n).
QString QtTranslationsFolder();

// Installs Qt's translations for the language; English, Qt's own language, installs none.
// False when the language needs a translation and the system has none for it.
bool installQtTranslations(const QLocale& language, const QString& folder = QtTranslationsFolder());

// The same by locale name ("zh_CN"); false when the system has none for it (Qt's English
// texts stay).
bool installQtTranslations(const QString& locale);

}  // namespace platform::ui
