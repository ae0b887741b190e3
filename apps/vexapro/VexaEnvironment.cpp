#include "apps/vexapro/VexaEnvironment.h"

namespace vexapro {

VexaEnvironment VexaEnvironment::fromSystem()
{
    VexaEnvironment env;
    static_cast<platform::ui::ProgramEnvironment&>(env) = platform::ui::ProgramEnvironment::fromSystem();
    return env;
}

}  // namespace vexapro
