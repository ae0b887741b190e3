#include "apps/vexapro/VexaEnvironment.h"

namespace vexapro {

VexaEnvironment VexaEnvironment::fromSystem()
{
    VexaEnvironment env;
    static_cast<platform::ui::ProgramEnvironment&>(env) = platform::ui::ProgramEnvironment::fromSystem();
    env.powerAction = [](int type) { return platform::os::AfterDonePowerAction(type); };
    return env;
}

}  // namespace vexapro
