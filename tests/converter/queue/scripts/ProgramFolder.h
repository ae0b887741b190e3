#pragma once
// The program folder the script tests write their scripts for; never touched on disk.
#include <QString>

inline const QString kProgram = QStringLiteral("/opt/quorvid/");
