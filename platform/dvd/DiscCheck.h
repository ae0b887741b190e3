#pragma once
// A disc's tables read in a child process before the program opens the disc: the DvdCheck
// program (check/DvdCheckMain.cpp) runs on the disc's path with a time limit here and a memory
// limit of its own, so that the disc library's crash, hang or huge allocation on a damaged
// disc ends the child, never the program. DvdDisc::open calls it for every way a disc comes
// in. Any thread; each call starts its own child.

#include <atomic>
#include <string>

namespace dvd {

// How long the child may take: a disc drive may spin up first.
inline constexpr int kDiscCheckMilliseconds = 20000;

// What the check found. Damaged: our own checks refused a table, or the child crashed or
// outlived its time. NotChecked: the checker could not start, or cancel (when given, looked at
// while the child runs) was set. Only a Sound disc may be opened.
struct TableCheck {
    enum Outcome { Sound, Damaged, NotChecked } outcome = Sound;
    std::string why;   // empty when Sound
};
TableCheck checkDiscTables(const std::string& path, const std::atomic<bool>* cancel = nullptr,
                           int milliseconds = kDiscCheckMilliseconds);

// The checker program run by checkDiscTables; DvdCheck in the program folder unless set
// (tests point it at the build's program folder). Thread-safe.
void setDiscChecker(const std::string& program);
std::string discChecker();

}  // namespace dvd
