#pragma once
// Where Quorvid finds and keeps its files, and the outside services its windows use; tests
// hand in their own. The shared part is the one VexaPro gets too.

#include "platform/os/PowerAction.h"
#include "platform/ui/ProgramEnvironment.h"

#include <functional>

namespace quorvid {

struct QuorvidEnvironment : platform::ui::ProgramEnvironment {
    // The after-done power action (shut down, hibernate, stand by).
    std::function<platform::os::PowerActionResult(int type)> powerAction;

    static QuorvidEnvironment fromSystem();
};

}  // namespace quorvid
