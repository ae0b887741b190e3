/*
 * Fills the shared part of the environment from the system, then adds the power action used after
 * all tasks are done.
 */
#include "apps/quorvid/QuorvidEnvironment.h"

namespace quorvid {

QuorvidEnvironment QuorvidEnvironment::fromSystem()
{
    QuorvidEnvironment env;
    static_cast<platform::ui::ProgramEnvironment&>(env) = platform::ui::ProgramEnvironment::fromSystem();
    env.powerAction = [](int type) { return platform::os::AfterDonePowerAction(type); };
    return env;
}

}  // namespace quorvid
