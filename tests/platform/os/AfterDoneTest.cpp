#include "platform/os/AfterDone.h"
#include "platform/os/PowerAction.h"

#include <gtest/gtest.h>

using namespace platform::os;

// The album maker's end of a run: a stop still opens the folder and closes the program, but
// never powers the computer off; a failure allows nothing, and the completion message follows
// only a run that made its video.
TEST(AfterDone, AfterAUserStopTheFolderOpensAndTheProgramClosesButNoPowerActionRuns)
{
    struct Case {
        int mode;
        bool stopped, failed;
        bool message, folder, close;
        int power;
    } const cases[] = {
        {0, false, false, false, false, false, 0},
        {1, false, false, true, true, false, 0},
        {1, true, false, false, true, false, 0},
        {1, false, true, false, false, false, 0},
        {2, false, false, false, false, true, 0},
        {2, true, false, false, false, true, 0},
        {2, false, true, false, false, false, 0},
        {3, false, false, false, false, false, int(PowerActionType::ShutDown)},
        {3, true, false, false, false, false, 0},
        {3, false, true, false, false, false, 0},
        {4, false, false, false, false, false, int(PowerActionType::Hibernate)},
        {4, true, false, false, false, false, 0},
        {5, false, false, false, false, false, int(PowerActionType::StandBy)},
        {5, true, false, false, false, false, 0},
        {5, true, true, false, false, false, 0},
        {9, false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        const AfterDoneDecision d = DecideAfterDone(c.mode, c.stopped, c.failed, false, AfterUserStop::OpenFolderAndClose);
        const std::string at = "mode " + std::to_string(c.mode) + (c.stopped ? " stopped" : "") + (c.failed ? " failed" : "");
        EXPECT_EQ(d.showFinishedMessage, c.message) << at;
        EXPECT_EQ(d.openOutputFolder, c.folder) << at;
        EXPECT_EQ(d.closeMainWindow, c.close) << at;
        EXPECT_EQ(d.powerAction, c.power) << at;
        EXPECT_EQ(d.showStoppedList, c.failed) << at;
    }
}
