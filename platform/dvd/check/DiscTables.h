#pragma once
// The reading of a disc's tables that the disc checker program (DvdCheck) does in a child
// process of its own, before a program opens the disc: every information file the program
// will open (the title table, then the title set of each title) is checked, with its backup,
// by infoFileFault and then read by the disc library as the program reads it. The library
// may crash, hang or ask for too much memory on a damaged disc: only a process that may die
// calls this. Plain C++, no Qt.

#include <string>

namespace dvd {

// Empty when the disc at path reads soundly; else why it cannot be read.
std::string readDiscTables(const std::string& path);

}  // namespace dvd
