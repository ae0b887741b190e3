// The preferences dialog offscreen: its values written and read back, the recommended
// thread count, the three priorities, and the folder rules of browsing and closing.

#include "common/IniFile.h"
#include "converter/editing/ui/MainSetFrm.h"
#include "tests/support/TestApplication.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace converter;
using namespace converter::editing;

namespace {

class PreferencesDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApplication("preferences_test");
        // Both folders must exist on disk, because the dialog's folder check refuses missing ones.
        // ASSERT stops the test here if either cannot be made.
        ASSERT_TRUE(QDir().mkpath(dir.filePath("out")) && QDir().mkpath(dir.filePath("shots")));
        // The trailing slash matches the form the dialog writes back, so checks against
        // dir.filePath("out") + "/" compare like with like.
        options.OutputFolder = dir.filePath("out") + "/";
        options.SnapshotFolder = dir.filePath("shots") + "/";
        // The main window's output box starts equal to the stored output folder. The dialog reads
        // the box through outputFolder and writes it through setOutputFolder.
        outputBox = options.OutputFolder;
    }
    // Builds a new dialog on each call, so a test can open it again to see what the previous one
    // kept. The processors argument sets which thread count is marked as recommended.
    std::unique_ptr<TfrmMainSet> open(int processors = 4)
    {
        PreferencesServices s;
        // The settings file sits in the per-test temporary folder, so every test starts without
        // one.
        s.settingsFile = settingsFile();
        s.options = &options;
        s.processorCount = processors;
        // Both lambdas read and write outputBox when they are called. Changing outputBox between
        // openings therefore changes what the next dialog takes over.
        s.outputFolder = [this] { return outputBox; };
        s.setOutputFolder = [this](const QString& f) { outputBox = f; };
        s.afterDoneChanged = [this](int mode) { afterDone = mode; };
        s.showMessage = [this](const QString& text, const QString&, bool) { messages << text; };
        // Browsing shows no folder dialog: it returns whatever chosen holds at the moment of the
        // click.
        s.chooseFolder = [this](const QString&, const QString&) { return chosen; };
        // The function is copied when open runs, so a test that replaces checkFolder must do so
        // before opening.
        s.checkFolder = checkFolder;
        s.canRaisePriority = [this] { return mayRaise; };
        return std::make_unique<TfrmMainSet>(s);
    }
    QString settingsFile() const { return dir.filePath("Options.kts"); }
    // Reads the file through a separate ConverterSettings object, so a check sees what reached
    // disk rather than the in-memory options.
    ConverterOptions readBack() const
    {
        OptionDefaults d;
        return ConverterSettings(settingsFile()).readOptions(d);
    }

    QTemporaryDir dir;
    ConverterOptions options;
    QString outputBox;
    QString chosen;
    QStringList messages;
    // Stays -1 until afterDoneChanged is called.
    int afterDone = -1;
    bool mayRaise = true;
    std::function<FolderState(const QString&)> checkFolder;
};

TEST_F(PreferencesDialog, RecommendsThisMachinesProcessorCount)
{
    auto dialog = open(4);
    // Items run from 1 to 20. With 4 processors, item index 3 (text "4") carries the mark and
    // every other item is its bare number.
    ASSERT_EQ(dialog->ThreadMode->count(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(dialog->ThreadMode->itemText(i), i == 3 ? "4 ( Recommended )" : QString::number(i + 1));
    // More processors than items: nothing is marked.
    EXPECT_FALSE(ThreadCountItems(24, "Recommended").join(' ').contains("Recommended"));
}

TEST_F(PreferencesDialog, OkWritesEveryValueAndTheyAreReadBack)
{
    auto dialog = open();
    dialog->ThreadMode->setCurrentIndex(2);
    dialog->chbMultiThreadingEncoding->setChecked(false);
    dialog->cmbAfterConversionDone->setCurrentIndex(2);
    // The argument of button() is the id in the button group, and the test expects that id to be
    // stored as ImageFormats.
    dialog->rgImageFormats->button(3)->setChecked(true);
    dialog->chbRealTimePreview->setChecked(false);
    dialog->chkAutoOpt->setChecked(true);
    dialog->chbAutoLoadSubtitle->setChecked(false);
    dialog->btnOK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(afterDone, 2);
    // The same checks run on the options object handed to the dialog and on the file read back, so
    // OK must update both.
    for (const ConverterOptions& o : {options, readBack()}) {
        EXPECT_EQ(o.ThreadCount, 3);
        EXPECT_FALSE(o.MultiThreadingEncoding);
        EXPECT_EQ(o.AfterConversionDoneMode, 2);
        EXPECT_EQ(o.ImageFormats, 3);
        EXPECT_FALSE(o.ShowRTPreview);
        EXPECT_TRUE(o.AutoOpt);
        EXPECT_FALSE(o.AutoLoadSubtitle);
        EXPECT_EQ(o.OutputFolder, dir.filePath("out") + "/");
        EXPECT_EQ(o.SnapshotFolder, dir.filePath("shots") + "/");
    }
    // The next opening shows what was kept.
    auto again = open();
    // Index 2 was stored as ThreadCount 3, so the dialog maps a stored count back to index count -
    // 1.
    EXPECT_EQ(again->ThreadMode->currentIndex(), 2);
    EXPECT_TRUE(again->chkAutoOpt->isChecked());
}

TEST_F(PreferencesDialog, PriorityItemsStoreTwoThreeAndFour)
{
    // Each pass opens a new dialog over the file the previous pass wrote. Items 0 to 2 are stored
    // as 2 to 4; for example, item 1 gives ThreadPriority 3 both in the options and in the file.
    for (int item = 0; item < 3; ++item) {
        auto dialog = open();
        dialog->rgThreadPriority->button(item)->setChecked(true);
        dialog->btnOK->click();
        EXPECT_EQ(options.ThreadPriority, item + 2);
        EXPECT_EQ(common::IniFile(settingsFile()).readInteger("Options", "ThreadPriority", 0), item + 2);
    }
}

TEST_F(PreferencesDialog, AHigherPriorityTheSystemRefusesIsSaidOnce)
{
    mayRaise = false;
    for (int i = 0; i < 2; ++i) {
        auto dialog = open();
        dialog->rgThreadPriority->button(2)->setChecked(true);
        dialog->btnOK->click();
    }
    // Two OKs on the refused highest priority, in two separate dialogs, are expected to produce
    // only one message.
    EXPECT_EQ(messages.size(), 1);
    // The refused value is still stored as 4 rather than being lowered.
    EXPECT_EQ(options.ThreadPriority, 4);   // kept: a later system may allow it
}

TEST_F(PreferencesDialog, BrowsedFoldersOnADiscOrMissingAreRefused)
{
    const QString disc = dir.filePath("disc");
    QDir().mkpath(disc);
    checkFolder = [disc](const QString& f) {
        // Only the disc folder is reported as being on an optical medium; every other path goes to
        // the real CheckChosenFolder.
        return QDir::cleanPath(f) == disc ? FolderState::OnOpticalMedium : CheckChosenFolder(f);
    };
    auto dialog = open();
    chosen = disc;
    dialog->btnOutPath->click();
    // A refused choice leaves the box at the folder it had before the click.
    EXPECT_EQ(dialog->edOutPath->text(), dir.filePath("out") + "/");
    EXPECT_EQ(messages.last(), "Output folder cannot be located in CD-ROM.");
    // The folder "gone" is never created, so the real check refuses it.
    chosen = dir.filePath("gone");
    dialog->btnSnapshot->click();
    EXPECT_EQ(dialog->edSnapshot->text(), dir.filePath("shots") + "/");
    EXPECT_TRUE(messages.last().startsWith("Snapshot output folder is invalid"));
}

TEST_F(PreferencesDialog, CancelKeepsABrowsedSnapshotFolderAndWaitsForAValidOutputFolder)
{
    auto dialog = open();
    int closed = 0;
    // Counts finished signals: 0 means the dialog is still open.
    QObject::connect(dialog.get(), &QDialog::finished, [&closed] { ++closed; });
    const QString shots = dir.filePath("shots2");
    QDir().mkpath(shots);
    chosen = shots;
    // The snapshot folder is browsed while the output folder still exists, so this choice is
    // accepted.
    dialog->btnSnapshot->click();
    // The output folder goes away while the dialog is open: no closing until it is valid.
    QDir(dir.filePath("out")).removeRecursively();
    dialog->btnCancel->click();
    EXPECT_TRUE(messages.last().contains("Output folder is invalid"));
    // Cancel is refused and the tab widget is left on index 1, where the test expects the output
    // folder box to be.
    EXPECT_EQ(dialog->pages->currentIndex(), 1);
    EXPECT_EQ(closed, 0);
    // The same existing folder is now chosen as the output folder, which makes Cancel able to
    // close.
    chosen = shots;
    dialog->btnOutPath->click();
    dialog->btnCancel->click();
    EXPECT_EQ(closed, 1);
    // The browsed snapshot folder is kept after Cancel: in the options, in the file, and, for the
    // output folder, in the main window's box.
    EXPECT_EQ(options.SnapshotFolder, shots + "/");
    EXPECT_EQ(readBack().SnapshotFolder, shots + "/");
    EXPECT_EQ(outputBox, shots + "/");
    // Cancel changed nothing else.
    EXPECT_EQ(common::IniFile(settingsFile()).valueExists("Options", "ThreadCount"), false);
}

TEST_F(PreferencesDialog, ASettingsFileThatCannotBeWrittenIsSaidAndTheValuesHoldForTheSession)
{
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"OK", true}, {"Cancel", false}};
    // A folder at the settings file's path makes every write of that file fail, both on OK and on
    // Cancel.
    ASSERT_TRUE(QDir().mkpath(settingsFile()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // Reset on each pass, so the final check tells whether this pass stored index 5, which is
        // thread count 6.
        options.ThreadCount = 1;
        auto dialog = open();
        dialog->ThreadMode->setCurrentIndex(5);
        int closed = 0;
        QObject::connect(dialog.get(), &QDialog::finished, [&closed] { ++closed; });
        (c.ok ? dialog->btnOK : dialog->btnCancel)->click();
        EXPECT_EQ(closed, 1);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith("The settings could not be saved")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(settingsFile()));
        // OK keeps 6 for the session even though the file was not written, while Cancel leaves 1.
        EXPECT_EQ(options.ThreadCount, c.ok ? 6 : 1);
        EXPECT_TRUE(QFileInfo(settingsFile()).isDir());
    }
}

TEST_F(PreferencesDialog, AFolderWhereNoFileCanBeMadeIsRefused)
{
    // Root may write to /sys/kernel by its permissions, yet no file can be created there.
    const QString sys = QStringLiteral("/sys/kernel");
    if (!QFileInfo(sys).isDir())
        GTEST_SKIP() << "no /sys/kernel here";
    EXPECT_EQ(CheckChosenFolder(sys), FolderState::NotWritable);
    // The file tried is gone again.
    EXPECT_EQ(CheckChosenFolder(dir.filePath("out")), FolderState::Valid);
    EXPECT_TRUE(QDir(dir.filePath("out")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    auto dialog = open();
    chosen = sys;
    dialog->btnOutPath->click();
    EXPECT_EQ(dialog->edOutPath->text(), dir.filePath("out") + "/");
    EXPECT_TRUE(messages.last().contains("Output folder is invalid"));
    dialog->btnSnapshot->click();
    EXPECT_EQ(dialog->edSnapshot->text(), dir.filePath("shots") + "/");
    EXPECT_TRUE(messages.last().startsWith("Snapshot output folder is invalid"));

    // Taken over from the main window's box: the dialog does not close on it.
    outputBox = sys + "/";
    // The taken-over box holds a refused folder, so OK must report it and stay open.
    auto again = open();
    int closed = 0;
    QObject::connect(again.get(), &QDialog::finished, [&closed] { ++closed; });
    again->btnOK->click();
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(messages.last().contains("Output folder is invalid"));
    // No option was written because OK was refused.
    EXPECT_FALSE(common::IniFile(settingsFile()).valueExists("Options", "VideoOPP"));
}

}  // namespace
