#pragma once
// The fixed skin: pictures and style sheet built into the program.

#include <QList>
#include <QPixmap>
#include <QString>

namespace quorvid {

// A picture by its resource name ("HFimage", "ADDimage1", ...); null when unknown.
QPixmap skinPicture(const QString& name);
// Pictures of the given names in order.
QList<QPixmap> skinPictures(const QStringList& names);
QString skinStyleSheet();

}  // namespace quorvid
