#pragma once
// HD Photo (JPEG XR) through jxrlib, kept apart: its headers define min and max as macros.

#include <QImage>
#include <QString>

namespace media::hdphoto {

bool write(const QImage& picture, const QString& fileName, QString* error);
QImage read(const QString& fileName);

}  // namespace media::hdphoto
