#pragma once
// Where VexaPro finds and keeps its files, and the outside services its windows use: the
// environment Quorvid gets too (platform/ui/ProgramEnvironment.h); tests hand in their own
// (tests/support/ModalDoubles.h).

#include "platform/ui/ProgramEnvironment.h"

namespace vexapro {

struct VexaEnvironment : platform::ui::ProgramEnvironment {
    static VexaEnvironment fromSystem();
};

}  // namespace vexapro
