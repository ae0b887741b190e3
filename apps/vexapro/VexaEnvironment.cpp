/*
 * Fills the base environment from the system, then adds the album maker's hint window and the
 * power action; startedWithArgument and templateSeed keep their defaults (false and empty).
 */
#include "apps/vexapro/VexaEnvironment.h"

#include "album/dialogs/share/HintFrm.h"

namespace vexapro {

VexaEnvironment VexaEnvironment::fromSystem()
{
    VexaEnvironment env;
    // Only the ProgramEnvironment part is assigned; the VexaPro fields are set afterwards.
    static_cast<platform::ui::ProgramEnvironment&>(env) = platform::ui::ProgramEnvironment::fromSystem();
    // The album maker's own hint window.
    env.showHint = [](const QString& caption, const QString& text) {
        return album::showHintDialog(caption, text, platform::ui::dialogParent());
    };
    env.powerAction = [](int type) { return platform::os::AfterDonePowerAction(type); };
    return env;
}

}  // namespace vexapro
