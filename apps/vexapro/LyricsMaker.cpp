/*
 * Turns the program folder into a launch description of the lyrics maker; start stays false and
 * every other field empty when the folder is empty or the file is missing or not executable.
 */
#include "apps/vexapro/LyricsMaker.h"

#include <QDir>
#include <QFileInfo>

namespace vexapro {

LyricsMakerLaunch lyricsMakerLaunch(const QString& programFolder)
{
    LyricsMakerLaunch l;
    const QFileInfo program(QDir(programFolder).filePath(QLatin1String(kLyricsMakerName)));
    if (programFolder.isEmpty() || !program.isFile() || !program.isExecutable())
        return l;
    l.start = true;
    l.program = program.absoluteFilePath();
    l.arguments = {QStringLiteral("/Vexa")};
    l.folder = program.absolutePath();
    return l;
}

}  // namespace vexapro
