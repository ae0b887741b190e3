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

// Empty when the disc's tables read soundly; else why not (a crash, a time-out and a refusal
// of our own checks alike). cancel (when given) is looked at while the child runs: a
// cancelled check is a refusal too.
std::string checkDiscTables(const std::string& path, const std::atomic<bool>* cancel = nullptr,
                            int milliseconds = kDiscCheckMilliseconds);

// The checker program run by checkDiscTables; DvdCheck in the program folder unless set
// (tests point it at the build's program folder). Thread-safe.
void setDiscChecker(const std::string& program);
std::string discChecker();

}  // namespace dvd
