/*
 * Keeps at most one of our Qt translators installed. install() loads the new translator first and
 * removes the previous one only after the load succeeds, so a failed load leaves the earlier
 * language in place. An English or C locale removes our translator and loads nothing.
 */
#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <functional>

namespace platform::ui {

namespace {

// The one translation of ours installed; owned by the application object.
QPointer<QTranslator>& installed()
{
    // The QPointer becomes null if the application deletes the translator.
    static QPointer<QTranslator> translator;
    return translator;
}

void removeInstalled()
{
    if (QTranslator* old = installed()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
}

bool install(const std::function<bool(QTranslator&)>& load)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The application is the parent, so a translator that is never removed is freed along with the
    // application.
    auto* translator = new QTranslator(app);
    if (!load(*translator)) {
        // On a failed load the old translator stays installed.
        delete translator;
        return false;
    }
    removeInstalled();
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    return true;
}

}  // namespace

QString QtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool installQtTranslations(const QLocale& language, const QString& folder)
{
    if (language.language() == QLocale::English || language.language() == QLocale::C) {
        removeInstalled();
        // This counts as success, because Qt's built-in texts are already English.
        return true;
    }
    // "qt_<lang>" gathers qtbase and the other modules' files; qtbase alone where it is missing.
    return install([&](QTranslator& t) {
        return t.load(language, QStringLiteral("qt"), QStringLiteral("_"), folder)
               || t.load(language, QStringLiteral("qtbase"), QStringLiteral("_"), folder);
    });
}

bool installQtTranslations(const QString& locale)
{
    // "zh_CN" loads "qt_zh_CN" from Qt's folder. There is no English shortcut here: a locale
    // without a file returns false and leaves the previous translation installed.
    return install([&](QTranslator& t) { return t.load(QStringLiteral("qt_") + locale, QtTranslationsFolder()); });
}

}  // namespace platform::ui
