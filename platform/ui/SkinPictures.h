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

// The picture with one line of text painted into the given place: pictures whose line is a
// program text in the interface language (a banner placeholder, a splash line).
QPixmap withTextLine(QPixmap picture, const QRect& where, const QString& text, const QColor& color);

}  // namespace platform::ui
