/*
 * Turns a run's end state and the chosen after-done mode into what the program shows and does, and
 * maps a power action back to its mode.
 */
#include "platform/os/AfterDone.h"

#include "platform/os/PowerAction.h"

namespace platform::os {

AfterDoneDecision DecideAfterDone(int mode, bool userStoppedAll, bool anyStoppedOrFailed, bool anyRejected,
                                  AfterUserStop afterStop)
{
    AfterDoneDecision d;
    // Failures outrank every mode: only the stopped list is shown.
    if (anyStoppedOrFailed) {
        d.showStoppedList = true;
        return d;
    }
    const auto m = static_cast<AfterDoneMode>(mode);
    if (m == AfterDoneMode::OpenFolder) {
        d.openOutputFolder = true;
        // The folder opens even after a stop or rejected files; only the message is held back.
        d.showFinishedMessage = !userStoppedAll && !anyRejected;
        return d;
    }
    // Leaving the program happens only after a run that did everything it was asked, or after
    // a stop where the program allows it; leaving the computer never after a stop.
    if (anyRejected)
        return d;
    if (m == AfterDoneMode::Exit) {
        // Example: Exit with userStoppedAll true closes only when afterStop is OpenFolderAndClose.
        d.closeMainWindow = !userStoppedAll || afterStop == AfterUserStop::OpenFolderAndClose;
        return d;
    }
    // Only the power modes remain from here, and none of them follows a stop.
    if (userStoppedAll)
        return d;
    switch (m) {
    case AfterDoneMode::ShutDown:
        d.powerAction = static_cast<int>(PowerActionType::ShutDown);
        break;
    case AfterDoneMode::Hibernate:
        d.powerAction = static_cast<int>(PowerActionType::Hibernate);
        break;
    case AfterDoneMode::StandBy:
        d.powerAction = static_cast<int>(PowerActionType::StandBy);
        break;
    // NoAction, or a mode number outside the enum, leaves the decision empty.
    default:
        break;
    }
    return d;
}

AfterDoneMode AfterDoneModeOf(int powerAction)
{
    // Restart, PowerOff, LogOff and any other number have no after-done mode and give NoAction.
    switch (static_cast<PowerActionType>(powerAction)) {
    case PowerActionType::ShutDown:
        return AfterDoneMode::ShutDown;
    case PowerActionType::Hibernate:
        return AfterDoneMode::Hibernate;
    case PowerActionType::StandBy:
        return AfterDoneMode::StandBy;
    default:
        return AfterDoneMode::NoAction;
    }
}

}  // namespace platform::os
