/*
 * Parses the MemAvailable line of /proc/meminfo into MiB, falling back to 256 MiB when the file or
 * the line cannot be read.
 */
#include "platform/os/MemorySize.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <limits>

namespace platform::os {

std::optional<int> MemAvailableMiB(const QByteArray& meminfo)
{
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        // 13 is the length of "MemAvailable:"; the rest, such as " 8123456 kB", splits into the
        // number and its unit.
        const QList<QByteArray> f = line.mid(13).simplified().split(' ');
        bool ok = false;
        const qint64 kib = f.value(0).toLongLong(&ok);
        if (!ok || kib < 0 || (f.size() > 1 && f[1] != "kB"))
            return std::nullopt;
        // kB are divided down to whole MiB: 8123456 kB gives 7933; values beyond the int range are
        // clamped.
        return int(std::min<qint64>(kib / 1024, std::numeric_limits<int>::max()));
    }
    return std::nullopt;
}

int GetMemorySize()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 256;
    return MemAvailableMiB(f.readAll()).value_or(256);
}

}  // namespace platform::os
