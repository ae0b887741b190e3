#pragma once
// Quorvid's program main: one instance per user (a later start hands over to the running one
// and ends), the splash, the main window and the event loop. The accepted close of the main
// window ends the program, whatever other windows are still open, and lets a later start run
// at once.

#include "apps/quorvid/QuorvidEnvironment.h"

#include <QString>
#include <functional>

namespace quorvid {

class QuorvidApplication;
class TfrmMain;

struct QuorvidStart {
    QuorvidEnvironment environment;
    QString instanceFolder;                    // empty: the per-user runtime folder
    std::function<void(TfrmMain&)> shown;      // after the main window is shown
};

int RunQuorvid(QuorvidApplication& app, QuorvidStart start);

}  // namespace quorvid
