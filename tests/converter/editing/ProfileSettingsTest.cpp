// The profile editor: every shipped profile read into the boxes and built back unchanged,
// stored as default and read back whole after a restart; typed values and titles checked;
// and the real dialog offscreen saving, renaming and deleting a user profile.

#include "common/IniFile.h"
#include "common/ProfileScramble.h"
#include "converter/editing/ProfileEditorModel.h"
#include "converter/editing/ProfileSettings.h"
#include "converter/editing/ui/SettingsFrm.h"
#include "converter/editing/ui/UserDefinedFrm.h"
#include "converter/queue/model/OutFileSet.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/UiTextTable.h"
#include "tests/support/TestApplication.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include "tests/support/TestPaths.h"

using namespace converter;
using namespace converter::editing;

namespace {

// The shipped profile file in the program folder. The tests need it built, as the assertion
// message in the first test says.
const QString kShipped = (testpaths::programDir() + QStringLiteral("/KTVCD_CHS.ktd"));
const QString kUser = QStringLiteral("User defined");
// Passed as the Original text to parsing, building and validation. ReadingTheLine uses a localized
// text instead.
const QString kOriginal = QStringLiteral("Original");

// Copies each box's current text, plus the channel and the video flag, into the form that the
// validate and build functions take.
ProfileBoxTexts textsOf(const ProfileBoxes& b)
{
    ProfileBoxTexts t;
    t.resolution = b.resolution.text;
    t.videoEncoder = b.videoEncoder.text;
    t.frameRate = b.frameRate.text;
    t.videoBitRate = b.videoBitRate.text;
    t.sampleRate = b.sampleRate.text;
    t.audioEncoder = b.audioEncoder.text;
    t.audioBitRate = b.audioBitRate.text;
    t.channel = b.channel;
    t.videoEnabled = b.videoEnabled;
    return t;
}

// Flattens the table column by column, so two catalogs compare equal only if every category holds
// the same lines in the same order.
QStringList allLines(const ProfileCatalog& c)
{
    QStringList lines;
    for (int col = 0; col < c.table().columnCount(); ++col)
        for (int row = 0; row < c.table().rowCount(col); ++row)
            lines << c.table().cell(col, row);
    return lines;
}

TEST(ProfileBoxesOfShippedProfiles, ReadAndBuiltBackUnchangedAndReadBackWholeAfterARestart)
{
    ProfileCatalog shipped;
    // Loads the shipped file alone, without any user file.
    shipped.GetProfileItems(kShipped, common::ProfileScrambleKey(), 0, 0);
    const QStringList lines = allLines(shipped);
    ASSERT_GT(lines.size(), 40) << "build quorvid_profile_data first";
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const ProfileBoxes boxes = GetProfileOptions(line, kOriginal);
        EXPECT_EQ(ValidateProfileBoxes(textsOf(boxes), kOriginal), ProfileBoxField::None);
        // Round trip: a line parsed into boxes and built again from the unchanged texts must give
        // exactly the same line.
        EXPECT_EQ(BuildProfileLineFromBoxes(line, textsOf(boxes), kOriginal), line);
    }

    // "Save as default" on every shipped profile, then a restart over the user's file.
    QTemporaryDir dir;
    ProfileEditorSetup setup;
    setup.main = &shipped;
    setup.userFile = dir.filePath("KTVCD_CHS.ktd");
    setup.key = common::ProfileScrambleKey();
    setup.userSection = kUser;
    setup.originalText = kOriginal;
    // The model works over the shipped catalog and writes to a user file inside the temporary
    // folder.
    ProfileEditorModel model(setup);
    for (int c = 0; c < model.lists().categories()->count(); ++c) {
        model.lists().setCategoryIndex(c);
        for (int p = 0; p < model.lists().profiles()->count(); ++p) {
            model.lists().setProfileIndex(p);
            // Stores every shipped profile as default without changing it, so the user file gets a
            // copy of each one.
            model.store(textsOf(GetProfileOptions(model.shownLine(true), kOriginal)), true);
        }
    }
    ProfileCatalog restarted;
    // The restart reads the shipped file and the user file together. The stored copies must
    // neither change nor add a single line.
    restarted.GetProfileItems(kShipped, setup.userFile, setup.key, 0, 0);
    EXPECT_EQ(allLines(restarted), lines);
    // The user's file holds every profile, none in the program folder's.
    EXPECT_EQ(common::IniFile(setup.userFile).sections().size(), shipped.categories()->count());
}

TEST(ProfileBoxes, ReadingTheLine)
{
    // The part before '+' holds the values and the part after it holds each box's items separated
    // by '|'. Here the resolution value is empty, frame rate 24 is not in the list "Original|25",
    // bit rate 777 is not in "1000", and the channel is "x".
    const QString line = QStringLiteral(
        "c||k||T||mp4||6&MP4@&h264&24&777&44100&aac&x&96+Original|320*240&h264|mpeg4&Original|25&1000&"
        "44100|48000&aac&0|1|2&128");
    // The localized text replaces "Original" wherever it appears in the lists.
    const ProfileBoxes b = GetProfileOptions(line, QStringLiteral("原始"));
    EXPECT_EQ(b.resolution.items, (QStringList{"原始", "320*240"}));   // localized Original first
    EXPECT_EQ(b.resolution.text, "原始");                               // empty: the first item
    // Encoder names are shown upper-cased.
    EXPECT_EQ(b.videoEncoder.items, (QStringList{"H264", "MPEG4"}));
    EXPECT_EQ(b.frameRate.items, (QStringList{"24", "原始", "25"}));    // a value not listed goes first
    // 777 is not listed, so it is put before the list's own "1000".
    EXPECT_EQ(b.videoBitRate.items, (QStringList{"777", "1000"}));
    EXPECT_EQ(b.channel, 2);                                            // not a number: stereo
    EXPECT_EQ(b.audioBitRate.items, (QStringList{"96", "128"}));
    EXPECT_TRUE(b.videoEnabled);
}

TEST(ProfileBoxes, BuildingAddsWhatTheUserTypedToItsList)
{
    const QString line = QStringLiteral(
        "User defined||Mine||Mine||mp4||6&MP4@640*480&h264&25&1000&44100&aac&2&128+640*480&h264&25|30&1000&"
        "44100&aac&0|1|2&128");
    ProfileBoxTexts t = textsOf(GetProfileOptions(line, kOriginal));
    t.resolution = "1280*720";
    t.frameRate = "30";       // already listed: not added twice
    t.videoBitRate = "2500";
    t.audioBitRate = "96";
    t.channel = 1;
    // The built line is split again so that values and lists can be checked separately.
    const ProfileLineParts built = SplitProfileLine(BuildProfileLineFromBoxes(line, t, kOriginal));
    EXPECT_EQ(built.values.join('&'), "1280*720&h264&30&2500&44100&aac&1&96");
    // Each newly typed value is appended to its list: 1280*720 after 640*480, 2500 after 1000, and
    // 96 after 128. The frame rate and channel lists stay as they were.
    EXPECT_EQ(built.lists, "640*480|1280*720&h264&25|30&1000|2500&44100&aac&0|1|2&128|96");
}

TEST(ProfileBoxes, RefusedFrameSizesAndValues)
{
    const struct {
        const char* size;
        bool ok;
    } sizes[] = {{"1280*720", true}, {"1*0", false}, {"*720", false}, {"1280*", false}, {"0*5", false},
                 {"1280", false},    {"1*2*3", false}, {"12a*7", false}, {"99999999999*2", false}};
    for (const auto& s : sizes)
        EXPECT_EQ(ValidFrameSize(QString::fromLatin1(s.size)), s.ok) << s.size;

    // The boxes named here hold acceptable values, so nothing is reported.
    ProfileBoxTexts t{"640*480", "H264", "25", "1000", "44100", "AAC", "128"};
    EXPECT_EQ(ValidateProfileBoxes(t, kOriginal), ProfileBoxField::None);
    t.resolution = kOriginal;
    // Original is accepted as a resolution, so the first field reported is frame rate 0.
    t.frameRate = "0";
    EXPECT_EQ(ValidateProfileBoxes(t, kOriginal), ProfileBoxField::FrameRate);
    // A fractional frame rate passes, while a fractional video bit rate is refused.
    t.frameRate = "29.97";
    t.videoBitRate = "1.5";
    EXPECT_EQ(ValidateProfileBoxes(t, kOriginal), ProfileBoxField::VideoBitRate);
    t.videoEnabled = false;   // an audio profile: the video boxes are not looked at
    t.audioBitRate = "";
    // With video off, the bad video bit rate is skipped and the empty audio bit rate is reported
    // instead.
    EXPECT_EQ(ValidateProfileBoxes(t, kOriginal), ProfileBoxField::AudioBitRate);
}

TEST(ProfileTitles, OnlyTitlesThatCanBeKeys)
{
    // Refused titles are: empty, a leading space, a leading ';' or '[', or one containing '=',
    // ']', '|', a newline, a control character or a tab.
    for (const char* bad : {"", " lead", ";comment", "a=b", "[x", "y]", "a|b", "two\nlines", "out\x01" "dir", "tab\tstop"})
        EXPECT_FALSE(AcceptableProfileTitle(QString::fromUtf8(bad))) << bad;
    // Spaces, parentheses, '&' and non-Latin letters are all accepted.
    for (const char* good : {"Mine", "My MP4 (720p) & more", "我的格式"})
        EXPECT_TRUE(AcceptableProfileTitle(QString::fromUtf8(good))) << good;
}

// The real editor on the shipped profiles, with the user's file in a temporary folder.
class ProfileEditorDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApplication("profile_settings_test");
        // In the new temporary folder the user file does not exist yet, so only shipped profiles
        // are loaded.
        main.GetProfileItems(kShipped, userFile(), common::ProfileScrambleKey(), 0, 0);
        // The task starts with the catalog's current line, so saving as default and applying show
        // up in task->ProfileStr.
        task->ProfileStr = main.currentProfileLine();
    }
    QString userFile() const { return dir.filePath("KTVCD_CHS.ktd"); }

    std::unique_ptr<TfrmSettings> open()
    {
        ProfileEditorSetup s;
        s.main = &main;
        s.userFile = userFile();
        s.key = common::ProfileScrambleKey();
        s.userSection = kUser;
        s.originalText = kOriginal;
        s.task = task.get();
        // The model is rebuilt on every open and kept in the fixture, so tests can reach its
        // lists.
        model = std::make_unique<ProfileEditorModel>(s);
        ProfileEditorServices services;
        services.showError = [this](const QString& text, const QString&) { errors << text; };
        services.askYesNo = [this](const QString& text, const QString&) {
            questions << text;
            return answer;
        };
        // The title dialog is not run modally. The callback types typedTitle, clicks OK and
        // records whether the dialog accepted it; a refused title leaves titleAccepted false.
        services.execDialog = [this](QDialog& d) {
            auto& titleDialog = static_cast<TfrmUserDefined&>(d);
            titleDialog.edTitle->setText(typedTitle);
            titleDialog.btnOK->click();
            titleAccepted = titleDialog.result() == QDialog::Accepted;
        };
        services.applyToAll = [this](const QString& line, int c, int p) { appliedToAll = {line, c, p}; };
        return std::make_unique<TfrmSettings>(*model, services);
    }
    // Save As goes through execDialog, so typedTitle must be set before the menu is triggered.
    void saveAs(TfrmSettings& editor, const QString& title)
    {
        typedTitle = title;
        editor.menuSaveAs->trigger();
    }
    std::unique_ptr<ProfileCatalog> restarted()
    {
        auto c = std::make_unique<ProfileCatalog>();
        c->GetProfileItems(kShipped, userFile(), common::ProfileScrambleKey(), 0, 0);
        return c;
    }
    // Caption of the last category, which is where user profiles are added.
    QString lastCategory(const ProfileCatalog& c) { return c.categories()->item(c.categories()->count() - 1).caption; }

    QTemporaryDir dir;
    ProfileCatalog main;
    std::unique_ptr<TOutFileSet> task = std::make_unique<TOutFileSet>();
    std::unique_ptr<ProfileEditorModel> model;
    QStringList errors, questions;
    bool answer = true;
    QString typedTitle;
    bool titleAccepted = false;
    // Indexes stay -1 until applyToAll is called.
    struct {
        QString line;
        int category = -1, profile = -1;
    } appliedToAll;
};

TEST_F(ProfileEditorDialog, SaveAsMakesAUserProfileThatSurvivesARestart)
{
    auto editor = open();
    // A shipped profile cannot be deleted.
    EXPECT_FALSE(editor->menuDelete->isEnabled());   // a shipped profile
    // Picks the last bit rate item, so the stored value can be compared after the restart.
    editor->cbxVBitRate->setCurrentIndex(editor->cbxVBitRate->count() - 1);
    const QString chosenRate = editor->cbxVBitRate->currentText();
    saveAs(*editor, "My MP4");
    ASSERT_TRUE(titleAccepted) << errors.join('\n').toStdString();
    // Both lists have the new category with the profile chosen.
    for (ProfileCatalog* c : {&main, &model->lists()}) {
        EXPECT_EQ(lastCategory(*c), kUser);
        EXPECT_EQ(c->profiles()->item(c->profileIndex()).title, "My MP4");
    }
    EXPECT_TRUE(editor->menuDelete->isEnabled());
    EXPECT_TRUE(editor->cbxVBitRate->isEditable());   // the user's own profile takes typed values

    // A second one in the same category, then a restart.
    saveAs(*editor, "Second");
    const std::unique_ptr<ProfileCatalog> restart = restarted();
    const ProfileCatalog& after = *restart;
    ASSERT_EQ(lastCategory(after), kUser);
    const int user = after.categories()->count() - 1;
    // Two rows, My MP4 and Second, in the order they were saved.
    ASSERT_EQ(after.table().rowCount(user), 2);
    const QString first = after.table().cell(user, 0);
    EXPECT_TRUE(first.startsWith(kUser + "||My MP4||My MP4||"));
    EXPECT_EQ(ParseProfileString(first).V_BitRate, chosenRate.toInt());
    // The line read after the restart equals the main catalog's line for the same cell.
    EXPECT_EQ(first, main.table().cell(user, 0));

    // Apply to All takes the boxes to every task through the main window.
    editor->btnApplyToAll->click();
    // Apply to All sends the task's current line along with the user category's index.
    EXPECT_EQ(appliedToAll.line, task->ProfileStr.text());
    EXPECT_EQ(appliedToAll.category, user);
}

TEST_F(ProfileEditorDialog, ExistingTitlesAndRefusedTitles)
{
    auto editor = open();
    saveAs(*editor, "Mine");
    questions.clear();
    answer = false;
    // "mine" matches the existing key regardless of case. With the answer No, the title dialog
    // stays open and no profile is added.
    saveAs(*editor, "mine");   // keys ignore case: asks, No keeps the dialog open
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(titleAccepted);
    saveAs(*editor, "a=b");
    EXPECT_FALSE(titleAccepted);
    EXPECT_TRUE(errors.last().contains("a=b"));
    // The user category still holds only "Mine".
    EXPECT_EQ(main.profiles()->count(), 1);

    // Modify to its own title is refused as existing; another title renames it.
    typedTitle = "Mine";
    editor->menuModify->trigger();
    EXPECT_TRUE(errors.last().contains("Existing"));
    typedTitle = "Renamed";
    editor->menuModify->trigger();
    EXPECT_EQ(main.profiles()->item(0).title, "Renamed");
    const QStringList keys = common::IniFile(userFile()).keys(kUser);
    // After the rename, the section's keys are "ii" and the new title; the old title is gone.
    EXPECT_EQ(keys, (QStringList{"ii", "Renamed"}));
}

TEST_F(ProfileEditorDialog, DeletingTheOnlyUserProfileRemovesTheCategory)
{
    const int shippedCategories = main.categories()->count();
    auto editor = open();
    saveAs(*editor, "Only");
    ASSERT_EQ(main.categories()->count(), shippedCategories + 1);
    // Delete asks once, and answer is true.
    editor->menuDelete->trigger();
    EXPECT_EQ(questions.size(), 1);
    for (ProfileCatalog* c : {&main, &model->lists()}) {
        EXPECT_EQ(c->categories()->count(), shippedCategories);
        // Both lists move their selection to the last shipped category.
        EXPECT_EQ(c->categoryIndex(), shippedCategories - 1);
    }
    // The restarted catalog has no user category, so deleting also removed it from the file.
    EXPECT_NE(lastCategory(*restarted()), kUser);
    // A new one after that starts the category again.
    saveAs(*editor, "Again");
    EXPECT_EQ(lastCategory(main), kUser);
    EXPECT_EQ(main.profiles()->item(0).title, "Again");
}

TEST_F(ProfileEditorDialog, RefusedValuesSayWhichBoxAndWhichRangeAndStoreNothing)
{
    auto editor = open();
    saveAs(*editor, "Sized");
    // The current line before the refused attempts; none of them may change it.
    const QString before = main.currentProfileLine();
    // Out of the encoder's range, sides it cannot take, or no number at all.
    const struct {
        const char* size;
        const char* encoder;
        const char* bitRate;
        const char* says;
    } refused[] = {
        {"99999*99999", "H264", "1000",
         "The frame size 99999*99999 is out of range: libx264 takes widths from 2 to 16384 and heights from 2 to 16384"},
        {"16384*16384", "H264", "1000", "The frame size 16384*16384 is out of range: libx264 takes"},
        {"1*0", "H264", "1000", "The frame size 1*0 is out of range"},
        {"8192*8192", "MPEG4", "1000", "The frame size 8192*8192 is out of range: mpeg4 takes widths from 2 to 8191"},
        {"853*480", "H264", "1000", "The frame size 853*480 cannot be saved: libx264 takes even widths and heights "
                                    "only, such as 852*480 or 854*480."},
        {"12a*7", "H264", "1000", "Input format is wrong !"},
        {"640*480", "H264", "0", "Video BitRate 0 is out of range: it takes a whole number from 1 to 2147483647."},
    };
    for (const auto& r : refused) {
        // The encoder is chosen first, because the accepted size range depends on it.
        editor->cbxVEncoder->setCurrentIndex(editor->cbxVEncoder->findText(r.encoder));
        ASSERT_EQ(editor->cbxVEncoder->currentText(), r.encoder);
        editor->cbxResolution->setEditText(r.size);
        editor->cbxVBitRate->setEditText(r.bitRate);
        // Save as default and OK check the boxes the same way, and each must give exactly one
        // error starting with the expected text.
        for (QPushButton* b : {editor->btnDefault, editor->btnOK}) {
            errors.clear();
            b->click();
            ASSERT_EQ(errors.size(), 1) << r.size << ": " << errors.join('|').toStdString();
            EXPECT_TRUE(errors[0].startsWith(QLatin1String(r.says))) << errors[0].toStdString();
        }
        EXPECT_FALSE(editor->closedWithOk()) << r.size;
        EXPECT_EQ(main.currentProfileLine(), before) << r.size;
    }
    editor->cbxVEncoder->setCurrentIndex(editor->cbxVEncoder->findText("H264"));
    // 854*480 is even and within range, so OK closes and stores it.
    editor->cbxResolution->setEditText("854*480");
    editor->cbxVBitRate->setEditText("1000");
    editor->btnOK->click();
    EXPECT_TRUE(editor->closedWithOk());
    EXPECT_EQ(ParseProfileString(restarted()->table().cell(main.categoryIndex(), 0)).V_Resolution, "854*480");
}

TEST_F(ProfileEditorDialog, ASizeRefusedOnLeavingItsBoxIsSaidOnce)
{
    auto editor = open();
    saveAs(*editor, "Once");
    editor->cbxResolution->setEditText("99999*99999");
    // Leaving the box for OK: the box's own note and OK's check are one message.
    errors.clear();
    // Emitting editingFinished imitates leaving the box. Together with the OK click, this is
    // expected to produce one message, not two.
    emit editor->cbxResolution->lineEdit()->editingFinished();
    editor->btnOK->click();
    // Lets queued events run, so any message posted afterwards is counted too.
    QApplication::processEvents();
    EXPECT_EQ(errors.size(), 1) << errors.join('|').toStdString();
    // Leaving it for another box says it too.
    errors.clear();
    emit editor->cbxResolution->lineEdit()->editingFinished();
    QApplication::processEvents();
    EXPECT_EQ(errors.size(), 1) << errors.join('|').toStdString();
    EXPECT_FALSE(editor->closedWithOk());
}

TEST_F(ProfileEditorDialog, ATypedNumberIsKeptAsTypedNotCompletedFromTheList)
{
    auto editor = open();
    saveAs(*editor, "Typed");
    ASSERT_TRUE(editor->cbxVBitRate->isEditable());
    // An item whose beginning is no item of its own ("3000" and "300").
    QString item, typed;
    // Looks for an item whose text minus its last character is not itself an item, such as "3000"
    // when "300" is absent. Typing that shorter text shows whether the box completes it into the
    // item.
    for (int i = 0; i < editor->cbxVBitRate->count() && typed.isEmpty(); ++i) {
        const QString t = editor->cbxVBitRate->itemText(i);
        if (t.size() > 1 && editor->cbxVBitRate->findText(t.chopped(1)) < 0) {
            item = t;
            typed = t.chopped(1);
        }
    }
    ASSERT_FALSE(typed.isEmpty());
    // Shown and made active so the key events reach the line edit as real typing would.
    editor->show();
    QApplication::setActiveWindow(editor.get());
    QLineEdit* box = editor->cbxVBitRate->lineEdit();
    box->setFocus();
    // Selecting all makes the typed digits replace the current text.
    box->selectAll();
    for (const QChar c : typed) {
        // The key code comes from the digit; for example, '3' gives Qt::Key_0 + 3, which is
        // Qt::Key_3.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
    EXPECT_EQ(editor->cbxVBitRate->currentText(), typed) << "completed into " << item.toStdString();
    // Save as default must store the typed number in the task and in the user file.
    editor->btnDefault->click();
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(ParseProfileString(task->ProfileStr.text()).V_BitRate, typed.toInt());
    EXPECT_EQ(ParseProfileString(restarted()->table().cell(main.categoryIndex(), 0)).V_BitRate, typed.toInt());
}

// Every change of the user's profile file with the file replaced by a folder: the write is
// refused with a message, and the lists, the table and the task stay as the file is.
struct WriteFailureCase {
    const char* name;
    std::function<void(TfrmSettings&, ProfileEditorModel&, QString& typedTitle)> act;
};

// Makes gtest print the case name instead of the struct's raw bytes.
void PrintTo(const WriteFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProfileFileWriteFailure : public ProfileEditorDialog, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(ProfileFileWriteFailure, IsSaidAndChangesNothing)
{
    auto editor = open();
    saveAs(*editor, "Mine");
    ASSERT_TRUE(titleAccepted);
    // Keeps the user file's bytes after Save As, so the file can be put back later.
    QFile kept(userFile());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray bytes = kept.readAll();
    kept.close();
    const QStringList mainLines = allLines(main), editorLines = allLines(model->lists());
    const int categories = main.categories()->count(), profiles = main.profiles()->count();
    const QString taskLine = task->ProfileStr.text();
    // Replaces the file with a folder of the same name, so every write of it fails.
    ASSERT_TRUE(QFile::remove(userFile()) && QDir().mkpath(userFile()));
    errors.clear();

    GetParam().act(*editor, *model, typedTitle);

    // Exactly one error is expected, and it is the ProfileNotSaved text.
    EXPECT_EQ(errors, QStringList{uiText(QStringLiteral("Dialog"), QStringLiteral("ProfileNotSaved"))});
    EXPECT_FALSE(editor->closedWithOk());
    EXPECT_EQ(allLines(main), mainLines);
    EXPECT_EQ(allLines(model->lists()), editorLines);
    EXPECT_EQ(main.categories()->count(), categories);
    EXPECT_EQ(main.profiles()->count(), profiles);
    EXPECT_EQ(task->ProfileStr.text(), taskLine);
    // The file back as it was: a restart reads what the lists show.
    ASSERT_TRUE(QDir(userFile()).removeRecursively());
    QFile back(userFile());
    ASSERT_TRUE(back.open(QIODevice::WriteOnly) && back.write(bytes) == bytes.size());
    back.close();
    EXPECT_EQ(allLines(*restarted()), mainLines);
}

INSTANTIATE_TEST_SUITE_P(
    ProfileEditorDialog, ProfileFileWriteFailure,
    ::testing::Values(
        WriteFailureCase{"SaveAsDefaultOnAUserProfile",
                         [](TfrmSettings& e, ProfileEditorModel&, QString&) {
                             e.cbxVBitRate->setEditText("2222");
                             e.btnDefault->click();
                         }},
        WriteFailureCase{"SaveAsDefaultOnAShippedProfile",
                         [](TfrmSettings& e, ProfileEditorModel& m, QString&) {
                             // Selects the first shipped profile through the model's lists before
                             // saving it as default.
                             m.lists().setCategoryIndex(0);
                             m.lists().setProfileIndex(0);
                             e.cbxVBitRate->setCurrentIndex(e.cbxVBitRate->count() - 1);
                             e.btnDefault->click();
                         }},
        WriteFailureCase{"OkOnAUserProfile",
                         [](TfrmSettings& e, ProfileEditorModel&, QString&) {
                             e.cbxVBitRate->setEditText("2222");
                             e.btnOK->click();
                         }},
        WriteFailureCase{"Delete", [](TfrmSettings& e, ProfileEditorModel&, QString&) { e.menuDelete->trigger(); }},
        WriteFailureCase{"Rename",
                         [](TfrmSettings& e, ProfileEditorModel&, QString& title) {
                             title = "Renamed";
                             e.menuModify->trigger();
                         }},
        WriteFailureCase{"SaveAs",
                         [](TfrmSettings& e, ProfileEditorModel&, QString& title) {
                             title = "Another";
                             e.menuSaveAs->trigger();
                         }}),
    [](const ::testing::TestParamInfo<WriteFailureCase>& info) { return std::string(info.param.name); });

}  // namespace
