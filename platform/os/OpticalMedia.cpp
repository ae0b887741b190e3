/*
 * Decides whether a path lies on an optical disc by scanning a mount table in /proc/self/mounts
 * form. Each line gives a device, a mount point and a file system type, with octal escapes undone.
 * The longest mount point that holds the path wins, and its type, options or device name decide
 * the answer.
 */
#include "platform/os/OpticalMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform::os {

namespace {

// Mount table fields escape blanks and backslashes as octal ("\040").
QString unescape(const QString& field)
{
    QString out;
    for (int i = 0; i < field.size(); ++i) {
        // Only a backslash followed by exactly three octal digits is decoded, so "\040" becomes a
        // space; any other backslash is kept as it is.
        if (field[i] == u'\\' && i + 3 < field.size() && field.mid(i + 1, 3).contains(QRegularExpression("^[0-7]{3}$"))) {
            out += QChar(field.mid(i + 1, 3).toInt(nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool opticalDevice(const QString& device)
{
    static const QRegularExpression drive(QStringLiteral("^/dev/(sr\\d+|scd\\d+|cdrom\\d*|cdrw\\d*|dvd\\w*)$"));
    return drive.match(device).hasMatch();
}

bool holds(const QString& mountPoint, const QString& path)
{
    // The root mount holds every absolute path.
    if (mountPoint == QLatin1String("/"))
        return true;
    // The "/" boundary keeps /media/cd from holding /media/cdrom.
    return path == mountPoint || path.startsWith(mountPoint + u'/');
}

}  // namespace

bool IsOnOpticalMedium(const QString& path, const QString& mountTable)
{
    // The path as written, made absolute; names keep their case.
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    int best = -1;
    bool optical = false;
    for (const QString& line : mountTable.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        if (f.size() < 3)
            continue;
        const QString mountPoint = unescape(f[1]);
        // A mount point shorter than the best so far is skipped; one of equal length (the same
        // point mounted over) replaces it, so the later line wins.
        if (!holds(mountPoint, target) || int(mountPoint.size()) < best)
            continue;
        best = int(mountPoint.size());
        // A UDF disc is mounted read-only; a writable UDF volume (a stick, DVD-RAM) is usable.
        const bool readOnlyUdf = f[2] == QLatin1String("udf") && f.size() > 3
                                 && f[3].split(u',').contains(QLatin1String("ro"));
        // optical is recomputed at every better match, so the last and deepest match decides.
        optical = f[2] == QLatin1String("iso9660") || readOnlyUdf || opticalDevice(unescape(f[0]));
    }
    return optical;
}

bool IsOnOpticalMedium(const QString& path)
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    return IsOnOpticalMedium(path, QString::fromLocal8Bit(mounts.readAll()));
}

}  // namespace platform::os
