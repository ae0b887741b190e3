#pragma once
// The lyrics maker that may lie beside the program: "Kaltune" in the program folder, started
// detached with "/Vexa" as its own argument, and only when it is a file this user may run.
// Window-free; any thread.

#include <QString>
#include <QStringList>

namespace vexapro {

inline constexpr char kLyricsMakerName[] = "Kaltune";

struct LyricsMakerLaunch {
    bool start = false;   // the program is there and may be run
    QString program;      // its full path
    QStringList arguments;
    QString folder;       // its working folder: the program folder
};

LyricsMakerLaunch lyricsMakerLaunch(const QString& programFolder);

}  // namespace vexapro
