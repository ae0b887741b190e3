/*
 * Loads the converter's UI text table from the program folder's language file and switches Qt's
 * own dialog and button texts to the same language, falling back to English when the file is not
 * read. It also draws the banner and splash pictures, each a skin picture with one line of text
 * from that table written over it.
 */
#include "apps/quorvid/InterfaceLanguage.h"

#include "converter/queue/UiTextTable.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/SkinPictures.h"

#include <QColor>

namespace quorvid {

QLocale LanguageFileLocale()
{
    return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
}

bool LoadInterfaceLanguage(const QString& programFolder)
{
    // The path is joined without a separator, so programFolder must end with a slash.
    const bool read = converter::LoadLanguageFile(programFolder + QStringLiteral("Languages/CHS.lang"));
    // Without the file every text of ours is English: Qt's own stay English too.
    platform::ui::installQtTranslations(read ? LanguageFileLocale() : QLocale(QLocale::English));
    return read;
}

QPixmap bannerPicture()
{
    // The line is drawn in the rectangle starting at (14, 40), 300 by 30 pixels, of the "ADimage"
    // skin picture; the splash below uses its own rectangle and a partly transparent white.
    return platform::ui::withTextLine(platform::ui::skinPicture(QStringLiteral("ADimage")), QRect(14, 40, 300, 30),
                                      converter::uiText(QStringLiteral("Banner"), QStringLiteral("Text")), Qt::white);
}

QPixmap splashPicture()
{
    return platform::ui::withTextLine(platform::ui::skinPicture(QStringLiteral("QDimage")), QRect(30, 210, 420, 30),
                                      converter::uiText(QStringLiteral("Welcome"), QStringLiteral("Description")),
                                      QColor(255, 255, 255, 170));
}

}  // namespace quorvid
