#pragma once
// What follows the end of a run in both programs: the completion message, opening the output
// folder, closing the program or a power action. Window-free; the programs apply the result
// (the power action through AfterDonePowerAction, never forced).

namespace platform::os {

// After-done modes, as the menus and the settings keys number them.
enum class AfterDoneMode : int { NoAction = 0, OpenFolder = 1, Exit = 2, ShutDown = 3, Hibernate = 4, StandBy = 5 };

// What a run the user stopped still allows. No power action ever follows a stop: the user who
// stops is at the computer, and a power-off would end what is open in other programs.
enum class AfterUserStop {
    OpenFolderOnly,       // the converter's Stop All
    OpenFolderAndClose,   // the album maker: the program still closes after a stop
};

struct AfterDoneDecision {
    bool showStoppedList = false;       // the run had failures: they are reported, nothing follows
    bool showFinishedMessage = false;   // the completion message
    bool openOutputFolder = false;
    bool closeMainWindow = false;
    int powerAction = 0;                // PowerActionType number; 0 none
};

// A run with stopped or failed tasks ends without message or action; so do rejected files,
// except that the output folder still opens; a user stop never shows the completion message
// nor runs a power action, and allows what afterStop says.
AfterDoneDecision DecideAfterDone(int mode, bool userStoppedAll, bool anyStoppedOrFailed, bool anyRejected,
                                  AfterUserStop afterStop = AfterUserStop::OpenFolderOnly);

// The mode a decided power action came from, for naming it to the user.
AfterDoneMode AfterDoneModeOf(int powerAction);

}  // namespace platform::os
