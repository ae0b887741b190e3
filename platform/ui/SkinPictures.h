#pragma once
// The fixed skin both programs share: pictures and the style sheet, built into the library.

#include <QList>
#include <QPixmap>
#include <QString>

namespace platform::ui {

// A picture by its resource name ("HFimage", "ADDimage1", ...); null when unknown.
QPixmap skinPicture(const QString& name);
// Pictures of the given names in order.
QList<QPixmap> skinPictures(const QStringList& names);
QString skinStyleSheet();

}  // namespace platform::ui
