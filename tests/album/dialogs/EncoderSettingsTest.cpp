// The encoder-settings dialog, offscreen: its boxes filled from a profile line, the line it
// rebuilds and stores scrambled in [Profile], Default and Cancel.
#include "album/dialogs/settings/SettingsFrm.h"
#include "album/render/settings/AlbumProfileLine.h"
#include "album/render/settings/ProfileTable.h"
#include "album/render/texts/AlbumTexts.h"
#include "common/IniFile.h"
#include "common/ProfileScramble.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

using namespace album;

namespace {

// A single QApplication is created on first use and kept for the whole run. argc and argv are
// static because QApplication keeps references to them.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "encoder_settings_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Collects a combo box's item texts in order, for whole-list comparisons.
QStringList rows(const QComboBox* box)
{
    QStringList r;
    for (int i = 0; i < box->count(); ++i)
        r << box->itemText(i);
    return r;
}

// Each test gets its own temporary folder and settings file. The members must stay in this order,
// since path needs dir and settings needs path.
class EncoderSettings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Settings.kts"));
    AlbumSettings settings{path};

    void SetUp() override
    {
        app();
        ASSERT_TRUE(settings.createIfMissing());
    }
    // The shipped line is what Default restores, and row is the key the dialog writes under
    // [Profile].
    EncoderSettingsSetup setup(const QString& line, const QString& shipped, int row)
    {
        EncoderSettingsSetup s;
        s.profile = line;
        s.shippedProfile = shipped;
        s.profileIndex = row;
        s.applicationTitle = QStringLiteral("VexaPro");
        s.settings = &settings;
        return s;
    }
    // The [Profile] value of a row, unscrambled.
    std::optional<QString> stored(int row) const
    {
        // An empty value means nothing was stored for that row; otherwise the text is decoded back
        // into a profile line.
        const QString hex = common::IniFile(path).readString(QStringLiteral("Profile"), QString::number(row), QString());
        if (hex.isEmpty())
            return std::nullopt;
        return DecodeProfileText(hex);
    }
};

}  // namespace

TEST_F(EncoderSettings, ListsOfTheLineFillTheBoxesAndOkRebuildsTheSelectedPart)
{
    // Before "+" are the current size, video encoder, rate and audio encoder; after it are their
    // "|" separated choice lists, which fill the boxes.
    const QString line = QStringLiteral("Test||mp4&mp4@640*480&MPEG4&25&MP3+640*480|1280*720&MPEG4&25|30&MP3|AAC");
    TfrmSettings d(setup(line, line, 2));
    // Each size is shown with its aspect ratio appended, so the list text differs from the line's.
    EXPECT_EQ(rows(d.cboFrameSize), (QStringList{"640*480 (4:3)", "1280*720 (16:9)"}));
    EXPECT_EQ(d.cboFrameSize->currentIndex(), 0);
    EXPECT_EQ(rows(d.cboVEncoder), QStringList{"MPEG4"});
    EXPECT_EQ(rows(d.cboFrameRate), (QStringList{"25", "30"}));
    EXPECT_EQ(rows(d.cboAEncoder), (QStringList{"MP3", "AAC"}));
    EXPECT_EQ(d.cboAEncoder->currentText(), QStringLiteral("MP3"));

    d.cboFrameSize->setCurrentIndex(1);
    d.cboFrameRate->setCurrentIndex(1);
    d.btnOK->click();
    // Only the part before "+" changes on OK; the choice lists are written back as they were.
    const QString expected = QStringLiteral("Test||mp4&mp4@1280*720&MPEG4&30&MP3+640*480|1280*720&MPEG4&25|30&MP3|AAC");
    // Tag is 1 after OK and 0 after Cancel, as the Cancel test checks.
    EXPECT_EQ(d.Tag(), 1);
    EXPECT_EQ(d.profile(), expected);
    EXPECT_EQ(stored(2), expected);
}

TEST_F(EncoderSettings, ALineWithoutListsKeepsTheBuiltInRowsAndSelectsItsValues)
{
    const QString line = QStringLiteral("Bare||avi&avi@800*450&MPEG4&29.97&AAC+&&&");
    TfrmSettings d(setup(line, line, 0));
    // Empty lists leave the 37 built-in sizes, with the Automatic row first.
    EXPECT_EQ(d.cboFrameSize->count(), 37);
    EXPECT_EQ(d.cboFrameSize->itemText(0), fixedAlbumTexts().Automatic);
    EXPECT_EQ(d.cboFrameSize->itemText(1), QStringLiteral("320*240 (4:3)"));
    EXPECT_EQ(d.cboFrameSize->itemText(36), QStringLiteral("1920*1080 (16:9)"));
    EXPECT_EQ(d.cboFrameSize->currentText(), QStringLiteral("800*450 (16:9)"));
    EXPECT_EQ(d.cboFrameRate->currentText(), QStringLiteral("29.97"));
    EXPECT_EQ(d.cboAEncoder->currentText(), QStringLiteral("AAC"));
    d.btnOK->click();
    // OK with nothing changed reproduces the line exactly.
    EXPECT_EQ(d.profile(), line);

    // A size no built-in row has keeps the built-in selection.
    TfrmSettings odd(setup(QStringLiteral("Odd||avi&avi@333*222&MPEG4&25&MP3+&&&"), line, 0));
    // 333*222 matches no built-in row, so the box stays on the row it already had.
    EXPECT_EQ(odd.cboFrameSize->currentText(), QStringLiteral("1280*852 (3:2)"));
}

// Every profile the program ships goes through the dialog unchanged and with new choices; the
// stored value reads back with every character of the line, its Chinese caption included.
TEST_F(EncoderSettings, EveryShippedProfileIsRebuiltAndReadBackFromTheSettingsFile)
{
    // The program's own profile table is read with the same scramble key the program uses.
    const AlbumProfiles shipped =
        readProfileTable((testpaths::programDir() + QStringLiteral("/KTMTV.ktm")), common::ProfileScrambleKey());
    ASSERT_GT(shipped.count(), 10);
    for (int row = 0; row < shipped.count(); ++row) {
        const QString& line = shipped.shipped[row];
        SCOPED_TRACE(line.toStdString());
        {
            TfrmSettings d(setup(line, line, row));
            d.btnOK->click();
            EXPECT_EQ(d.profile(), line);
            EXPECT_EQ(stored(row), line);
        }
        TfrmSettings d(setup(line, line, row));
        // Every box must begin on a valid row; each then moves to its last row so that OK writes
        // values different from the shipped ones.
        for (QComboBox* box : {d.cboFrameSize, d.cboVEncoder, d.cboFrameRate, d.cboAEncoder}) {
            EXPECT_GE(box->currentIndex(), 0) << box->objectName().toStdString();
            box->setCurrentIndex(box->count() - 1);
        }
        d.btnOK->click();
        const auto read = stored(row);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, d.profile());
        const auto before = parseAlbumProfileLine(line);
        const auto after = parseAlbumProfileLine(*read);
        ASSERT_TRUE(before && after);
        EXPECT_EQ(after->caption, before->caption);
        EXPECT_EQ(after->extension, before->extension);
        EXPECT_EQ(after->choiceLists, before->choiceLists);
        // The stored size is the box text with its " (ratio)" suffix cut off.
        EXPECT_EQ(after->frameSize, d.cboFrameSize->currentText().section(QStringLiteral(" ("), 0, 0));
        EXPECT_EQ(after->videoEncoder, d.cboVEncoder->currentText());
        EXPECT_EQ(after->frameRate, d.cboFrameRate->currentText());
        EXPECT_EQ(after->audioEncoder, d.cboAEncoder->currentText());
    }
}

TEST_F(EncoderSettings, AProfileSizedAfterThePicturesKeepsItsAutomaticRow)
{
    // An empty size before "&h264" selects Automatic, which is put in front of the line's own
    // sizes.
    const QString line = QStringLiteral("Auto||mp4&mp4@&h264&25&aac+640*480|1280*720&h264&25&aac");
    TfrmSettings d(setup(line, line, 1));
    EXPECT_EQ(rows(d.cboFrameSize), (QStringList{fixedAlbumTexts().Automatic, "640*480 (4:3)", "1280*720 (16:9)"}));
    EXPECT_EQ(d.cboFrameSize->currentIndex(), 0);
    d.btnOK->click();
    EXPECT_EQ(d.profile(), line);
}

TEST_F(EncoderSettings, DefaultThenCancelChangesNothing)
{
    const QString shipped = QStringLiteral("P||mp4&mp4@1280*720&h264&25&aac+640*480|1280*720&h264&25|30&aac");
    const QString edited = QStringLiteral("P||mp4&mp4@640*480&h264&30&aac+640*480|1280*720&h264&25|30&aac");
    // Row 4 already holds an edited line, and the file's bytes are kept to show that Cancel writes
    // nothing.
    ASSERT_TRUE(settings.saveProfileEdit(4, edited));
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    TfrmSettings d(setup(edited, shipped, 4));
    EXPECT_EQ(d.cboFrameSize->currentText(), QStringLiteral("640*480 (4:3)"));
    // Default loads the shipped values into the boxes without storing anything.
    d.btnDefualt->click();
    EXPECT_EQ(d.cboFrameSize->currentText(), QStringLiteral("1280*720 (16:9)"));
    EXPECT_EQ(d.cboFrameRate->currentText(), QStringLiteral("25"));
    d.btnCancel->click();
    EXPECT_EQ(d.Tag(), 0);
    EXPECT_EQ(d.profile(), edited);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // Default then OK stores the shipped choices.
    TfrmSettings again(setup(edited, shipped, 4));
    again.btnDefualt->click();
    again.btnOK->click();
    EXPECT_EQ(again.profile(), shipped);
    EXPECT_EQ(stored(4), shipped);
}
