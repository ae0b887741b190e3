#pragma once
// VexaPro's built-in pictures, addressed by their resource names ("HFimage", "Btn1image", ...).

#include <QImage>
#include <QPixmap>
#include <QString>

namespace vexapro {

// Null when the name is unknown.
QImage builtinImage(const QString& name);
inline QPixmap builtinPicture(const QString& name) { return QPixmap::fromImage(builtinImage(name)); }

}  // namespace vexapro
