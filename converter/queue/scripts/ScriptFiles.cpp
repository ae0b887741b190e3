/*
 * Writes script lines to numbered files in the temp folder, and empties that folder. The
 * constructor ends the folder name with a slash so that save can append file names to it directly.
 * Save draws each number from the shared atomic counter. Every failure gives an empty path, with
 * the reason in error when the caller asked for one.
 */
#include "converter/queue/scripts/ScriptFiles.h"

#include "converter/queue/TempFolder.h"

#include <QDir>
#include <QFile>

namespace converter {

ScriptFiles::ScriptFiles(QString tempFolder) : tempFolder_(std::move(tempFolder))
{
    if (!tempFolder_.isEmpty() && !tempFolder_.endsWith(QLatin1Char('/')))
        tempFolder_ += QLatin1Char('/');
}

QString ScriptFiles::save(const QStringList& lines, QString* error)
{
    if (!QDir(tempFolder_).exists() && !TempFolder::prepare(tempFolder_)) {
        if (error)
            *error = QStringLiteral("Cannot create the temp folder %1").arg(tempFolder_);
        return {};
    }
    const QByteArray text = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    // Numbers go on while a name is taken; NewOnly makes the claim on a name atomic.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        // The counter starts at -1, so the first script after a reset is ~temp0.avs; a number
        // skipped because its name was taken is not reused.
        const int n = ++counter_;
        const QString path = tempFolder_ + QStringLiteral("~temp") + QString::number(n) + QStringLiteral(".avs");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (f.exists())
                continue;
            if (error)
                *error = QStringLiteral("Cannot create %1: %2").arg(path, f.errorString());
            return {};
        }
        // A short write or a failed flush removes the partial file, so no half-written script
        // stays under a claimed name.
        if (f.write(text) != text.size() || !f.flush()) {
            const QString why = f.errorString();
            f.close();
            f.remove();
            if (error)
                *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
            return {};
        }
        f.close();
        return path;
    }
    if (error)
        *error = QStringLiteral("No free script name in %1").arg(tempFolder_);
    return {};
}

bool DeleteTempFile(const QString& tempFolder)
{
    TempFolder::deleteTempFiles(tempFolder);
    return true;
}

}  // namespace converter
