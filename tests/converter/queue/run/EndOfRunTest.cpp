/*
 * Tests how the end of a conversion run is summed up. DecideAfterDone turns the after-done mode
 * and the way the run ended into a message, folder, close and power choice, and
 * AfterDonePowerAction passes that choice on to a fake login manager. StoppedItems gathers user
 * stops, failures and rejected inputs into numbered lines under headings, and WhyInputUnopened
 * picks the heading from what is on disk. ReportException turns an exception text into the text,
 * caption, icon and close choice for its message box.
 */
#include "converter/queue/run/EndOfRun.h"
#include "converter/queue/UiTextTable.h"
#include "platform/dvd/DvdInputText.h"
#include "platform/os/PowerAction.h"
#include "tests/support/NoPermissionOverride.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace converter;

namespace {

// The login manager faked at its boundary: records what was asked.
class FakeLoginManager final : public platform::os::LoginManager {
public:
    // Each method name the power action asked for, in call order; the table compares them joined
    // with commas.
    QStringList calls;
    // Always answers with success, so a test only sees which method was asked for, never a failure
    // path.
    platform::os::PowerActionResult callManager(const QString& method, const QVariantList&) override
    {
        calls << method;
        return {true, {}, {}};
    }
};

// One row of the after-done table: the four inputs DecideAfterDone takes, then the four results
// and the power method the row expects.
struct AfterDoneCase {
    int mode;
    bool stoppedAll;
    bool failed;     // a task stopped by the user or ended unfinished
    bool rejected;
    bool message;
    bool openFolder;
    bool close;
    const char* logindMethod;  // "" when no power action
};

// "Mode3StoppedAll": the mode and the run's end that the case decides for.
std::string CaseName(const AfterDoneCase& c)
{
    // Example: mode 1, not stopped, not failed, rejected gives "Mode1Rejected"; each row's flags
    // make its name unique, and the suite uses these names for the test names.
    return "Mode" + std::to_string(c.mode) + (c.stoppedAll ? "StoppedAll" : "") + (c.failed ? "Failed" : "") +
           (c.rejected ? "Rejected" : "");
}
// Lets gtest print a failing row by its case name instead of its raw bytes.
void PrintTo(const AfterDoneCase& c, std::ostream* os) { *os << CaseName(c); }

class AfterDoneTable : public ::testing::TestWithParam<AfterDoneCase> {};

TEST_P(AfterDoneTable, DecidesMessageAndAction)
{
    const AfterDoneCase c = GetParam();
    const AfterDoneDecision d = DecideAfterDone(c.mode, c.stoppedAll, c.failed, c.rejected);
    // The stopped list is shown exactly when some task was stopped or ended unfinished, in every
    // mode.
    EXPECT_EQ(d.showStoppedList, c.failed);
    EXPECT_EQ(d.showFinishedMessage, c.message);
    EXPECT_EQ(d.openOutputFolder, c.openFolder);
    EXPECT_EQ(d.closeMainWindow, c.close);

    FakeLoginManager logind;
    // With no power action nothing is called, so the list stays empty and joins to an empty text,
    // which is what the rows without a power method give.
    if (d.powerAction)
        platform::os::AfterDonePowerAction(d.powerAction, logind);
    EXPECT_EQ(logind.calls.join(','), QString::fromLatin1(c.logindMethod));
}

// Read down the rows: mode 1 shows the message only on a clean end and opens the folder unless a
// task failed; mode 2 closes the main window only on a clean end; modes 3, 4 and 5 power off,
// hibernate or suspend only on a clean end. Stopping all, a failure or a rejection cancels each of
// these.
INSTANTIATE_TEST_SUITE_P(
    ModeByStoppedByFailed, AfterDoneTable,
    ::testing::Values(
        // mode, stopped all, failed, rejected -> message, folder, close, power
        AfterDoneCase{0, false, false, false, false, false, false, ""},
        AfterDoneCase{1, false, false, false, true, true, false, ""},
        AfterDoneCase{1, true, false, false, false, true, false, ""},
        AfterDoneCase{1, false, true, false, false, false, false, ""},
        AfterDoneCase{1, false, false, true, false, true, false, ""},
        AfterDoneCase{2, false, false, false, false, false, true, ""},
        AfterDoneCase{2, true, false, false, false, false, false, ""},
        AfterDoneCase{2, false, true, false, false, false, false, ""},
        AfterDoneCase{3, false, false, false, false, false, false, "PowerOff"},
        AfterDoneCase{3, true, false, false, false, false, false, ""},
        AfterDoneCase{3, false, true, false, false, false, false, ""},
        AfterDoneCase{3, false, false, true, false, false, false, ""},
        AfterDoneCase{4, false, false, false, false, false, false, "Hibernate"},
        AfterDoneCase{4, false, true, false, false, false, false, ""},
        AfterDoneCase{4, true, true, false, false, false, false, ""},
        AfterDoneCase{5, false, false, false, false, false, false, "Suspend"},
        AfterDoneCase{5, true, false, false, false, false, false, ""}),
    [](const auto& info) { return CaseName(info.param); });

TEST(StoppedItems, NumbersLinesAndStopAllKeepsFailures)
{
    StoppedItems items;
    items.addUserStop(QStringLiteral("a.mp4"));
    items.addFailure(QStringLiteral("b.mp4"), QStringLiteral("Invalid data found"));
    items.addUserStop(QStringLiteral("c.mp4"));
    // Lines are numbered from 1 in the order the items were added, whatever their kind, and a user
    // stop gets a fixed reason.
    EXPECT_EQ(items.lines(), (QStringList{QStringLiteral("1. a.mp4 -- Users to stop conversion."),
                                          QStringLiteral("2. b.mp4 -- Invalid data found"),
                                          QStringLiteral("3. c.mp4 -- Users to stop conversion.")}));
    // Dropping the user stops renumbers what is left, so b.mp4 moves up to 1, and the failure
    // count counts failures only.
    items.discardUserStops();
    EXPECT_EQ(items.lines(), QStringList{QStringLiteral("1. b.mp4 -- Invalid data found")});
    EXPECT_EQ(items.failureCount(), 1);
    // An empty failure reason is shown as the unknown-error text, numbered after the lines already
    // there.
    items.addFailure(QStringLiteral("d.mp4"), {});
    EXPECT_EQ(items.lines().last(), QStringLiteral("2. d.mp4 -- ") + uiText("Messages", "UnknownError"));
}

TEST(StoppedItems, ATaskReportedTwiceIsListedOnce)
{
    StoppedItems items;
    // Reports that share an id keep only the first one: a.mp4 stays a user stop despite the later
    // failure, and b.mp4 keeps "x".
    items.addUserStop(QStringLiteral("a.mp4"), 7);
    items.addUserStop(QStringLiteral("a.mp4"), 7);
    items.addFailure(QStringLiteral("a.mp4"), QStringLiteral("late"), 7);
    items.addFailure(QStringLiteral("b.mp4"), QStringLiteral("x"), 8);
    items.addFailure(QStringLiteral("b.mp4"), QStringLiteral("y"), 8);
    // Tasks without an id are never taken for one another.
    items.addFailure(QStringLiteral("c.mp4"), QStringLiteral("z"));
    items.addFailure(QStringLiteral("c.mp4"), QStringLiteral("z"));
    EXPECT_EQ(items.lines(), (QStringList{QStringLiteral("1. a.mp4 -- Users to stop conversion."),
                                          QStringLiteral("2. b.mp4 -- x"), QStringLiteral("3. c.mp4 -- z"),
                                          QStringLiteral("4. c.mp4 -- z")}));
}

TEST(StoppedItems, RejectedFilesComeFirstUnderTheirHeadingAndEachFileIsNamedOnce)
{
    StoppedItems items;
    items.addUserStop(QStringLiteral("a.mp4"), 1);
    // A reason that already starts with the file's name is shown without the "name -- " prefix, so
    // the name appears once; c.mp4's reason only contains its name, so it still gets the prefix.
    items.addRejected(QStringLiteral("gone.mp4"), QStringLiteral("gone.mp4: conversion failed (File open error!)"), 2);
    items.addFailure(QStringLiteral("b.mp4"), QStringLiteral("b.mp4: no space left"), 3);
    items.addFailure(QStringLiteral("c.mp4"), QStringLiteral("Invalid data found in c.mp4"), 4);
    const QList<StoppedItems::Section> sections = items.sections();
    ASSERT_EQ(sections.size(), 2);
    // Rejected inputs form their own section placed first, and numbering runs on across sections,
    // so the stopped part starts at 2.
    EXPECT_EQ(sections[0].heading, uiText("AddFile", "ErrFiles"));
    EXPECT_EQ(sections[0].lines, QStringList{QStringLiteral("1. gone.mp4: conversion failed (File open error!)")});
    EXPECT_EQ(sections[1].heading, uiText("Finished", "Title"));
    EXPECT_EQ(sections[1].lines, (QStringList{QStringLiteral("2. a.mp4 -- Users to stop conversion."),
                                              QStringLiteral("3. b.mp4: no space left"),
                                              QStringLiteral("4. c.mp4 -- Invalid data found in c.mp4")}));
    // lines() is the sections' lines joined in section order.
    EXPECT_EQ(items.lines(), sections[0].lines + sections[1].lines);
    // Rejected files and failures count here, the user stop does not: 1 + 2 = 3.
    EXPECT_EQ(items.failureCount(), 3);
    // Without rejected files the stopped part stands alone.
    items.clear();
    items.addFailure(QStringLiteral("b.mp4"), QStringLiteral("b.mp4: no space left"));
    ASSERT_EQ(items.sections().size(), 1);
    EXPECT_EQ(items.sections()[0].heading, uiText("Finished", "Title"));
}

// Inputs a run could not open are headed by why: gone or unreadable since they were added, or
// there and readable but of no format the decoder knows.
TEST(StoppedItems, UnopenedInputsAreHeadedByWhatIsOnDisk)
{
    QTemporaryDir dir;
    // Writes a file with the given bytes into the temporary folder and returns its path.
    const auto file = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Adds a top-level task of the given kind that reads the given source and returns its record
    // for the test to fill in.
    const auto task = [](TaskTree& tree, const QString& source, int kind = TaskKind::MediaFile) -> TMyRec& {
        TMyRec& r = tree.addChild(nullptr)->data();
        r.ImageIndex = kind;
        r.OutFileSet = std::make_unique<TOutFileSet>();
        r.OutFileSet->FileName = source;
        return r;
    };
    NoPermissionOverride asAnyUser;
    const QString unreadable = file("locked.mp4", "data");
    // Clearing every permission leaves locked.mp4 present but unreadable.
    ASSERT_TRUE(QFile::setPermissions(unreadable, {}));
    TaskTree tree;
    TMyRec& gone = task(tree, dir.filePath("gone.mp4"));
    TMyRec& locked = task(tree, unreadable);
    TMyRec& garbage = task(tree, file("garbage.mp4", "not a film"));
    dvd::DvdInputSpec title;
    title.path = dir.filePath("gone.iso").toStdString();
    const QString titleText = QString::fromStdString(dvd::formatDvdInput(title));
    TMyRec& dvd = task(tree, titleText, TaskKind::DvdTitle);
    TMyRec& merged = task(tree, {}, TaskKind::MergedItem);
    // The merged item joins one readable part and one gone part.
    for (const QString& piece : {garbage.OutFileSet->FileName, gone.OutFileSet->FileName}) {
        auto part = std::make_shared<TOutFileSet>();
        part->FileName = piece;
        merged.PartSets.push_back(part);
    }

    StoppedItems items;
    items.addUserStop(QStringLiteral("a.mp4"), 1);
    int id = 1;
    // Ids 2 to 6 go in the order gone, garbage, locked, DVD title, merged, so each x-name shows
    // which input it came from.
    for (const TMyRec* r : {&gone, &garbage, &locked, &dvd, &merged}) {
        ++id;
        items.addRejected(QStringLiteral("x%1.mp4").arg(id), QStringLiteral("File open error!"), id, WhyInputUnopened(*r));
    }
    const QList<StoppedItems::Section> sections = items.sections();
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].heading, uiText("AddFile", "NotOpened"));
    // Gone, unreadable, the DVD title whose image is gone and the merged item with a gone part all
    // go under the not-opened heading; only the readable file of unknown format, x3, goes under
    // the error-files heading. Numbering then runs on to 5.
    EXPECT_EQ(sections[0].lines, (QStringList{QStringLiteral("1. x2.mp4 -- File open error!"),
                                              QStringLiteral("2. x4.mp4 -- File open error!"),
                                              QStringLiteral("3. x5.mp4 -- File open error!"),
                                              QStringLiteral("4. x6.mp4 -- File open error!")}));
    EXPECT_EQ(sections[1].heading, uiText("AddFile", "ErrFiles"));
    EXPECT_EQ(sections[1].lines, QStringList{QStringLiteral("5. x3.mp4 -- File open error!")});
    EXPECT_EQ(sections[2].heading, uiText("Finished", "Title"));
}

TEST(ExceptionReport, TextsCaptionsAndClosing)
{
    const QString title = QStringLiteral("Quorvid");
    ExceptionReport r = ReportException(QStringLiteral("Disk full"), false, title, false);
    // Without the warning flag the text gets a fixed suffix and the caption is the title with " -
    // Error".
    EXPECT_EQ(r.text, QStringLiteral("Disk full.(001)"));
    EXPECT_EQ(r.caption, QStringLiteral("Quorvid - Error"));
    EXPECT_FALSE(r.warningIcon);
    EXPECT_FALSE(r.closeProgram);

    // With the warning flag the suffix differs, the caption is the bare title and a warning icon
    // is used.
    r = ReportException(QStringLiteral("Bad packet!"), true, title, false);
    EXPECT_EQ(r.text, QStringLiteral("Bad packet!(FF)"));
    EXPECT_EQ(r.caption, title);
    EXPECT_TRUE(r.warningIcon);

    // An access violation is reported with a fixed prefix text and leaves the program open.
    r = ReportException(QStringLiteral("Access violation at address 0042"), false, title, false);
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("内存读写操作出错")));
    EXPECT_FALSE(r.closeProgram);

    // An out-of-bounds list index asks to close the program, but the last argument, a running
    // conversion, keeps it open.
    r = ReportException(QStringLiteral("List index out of bounds (3)"), false, title, false);
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("程序文件错误")));
    EXPECT_TRUE(r.closeProgram);
    // Never on its own while a conversion runs.
    EXPECT_FALSE(ReportException(QStringLiteral("List index out of bounds (3)"), false, title, true).closeProgram);
}

}  // namespace
