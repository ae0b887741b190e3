#pragma once
// Qt's own texts (standard buttons such as Yes, No, Yes to All, dialog captions) in the
// language of the program's interface texts, so a message speaks one language throughout.

#include <QString>

namespace platform::ui {

// Installs Qt's translation for the locale ("zh_CN") into the application; false when the
// system has none for it (Qt's English texts stay).
bool installQtTranslations(const QString& locale);

}  // namespace platform::ui
