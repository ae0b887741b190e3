#pragma once
// Where VexaPro finds and keeps its files, and the outside services its windows use: the
// environment Quorvid gets too (platform/ui/ProgramEnvironment.h); tests hand in their own
// (tests/support/ModalDoubles.h).

#include "platform/os/PowerAction.h"
#include "platform/ui/ProgramEnvironment.h"

#include <cstdint>
#include <functional>

namespace vexapro {

struct VexaEnvironment : platform::ui::ProgramEnvironment {
    // The power action after a video is made, through logind (never forced).
    std::function<platform::os::PowerActionResult(int type)> powerAction;
    // Started with an argument (by the converter): the automatic update check is not offered.
    bool startedWithArgument = false;
    // The seed of each application of a template (one generator per application); empty draws
    // one from the system's random device.
    std::function<uint32_t()> templateSeed;

    static VexaEnvironment fromSystem();
};

}  // namespace vexapro
