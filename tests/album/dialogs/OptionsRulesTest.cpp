// The options dialog's rules: which output folders are refused, and what OK stores.
#include "album/dialogs/options/OptionsRules.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using album::OutputFolderState;

// checkOutputFolder takes a mount table as text in the /proc/mounts layout (device, mount point,
// type, options), so each case supplies its own. The base table mounts / read-write. A folder
// under a read-only iso9660 or UDF mount is refused as an optical medium, a read-write UDF mount
// is accepted, an empty or missing folder asks for a new choice, and /proc/sys/ is refused as not
// writable. The mount point has no trailing slash, while the folder checked has one.
TEST(OptionsRules, OutputFolderRefusals)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/");
    const QString root = QStringLiteral("/dev/sda1 / ext4 rw,relatime 0 0\n");
    const QString mountedHere = dir.path();
    struct Case {
        QString folder;
        QString table;
        OutputFolderState state;
        const char* key;
    } cases[] = {
        {folder, root, OutputFolderState::Valid, ""},
        {folder + QStringLiteral("gone/"), root, OutputFolderState::Missing, "ReSelect"},
        {QString(), root, OutputFolderState::Missing, "ReSelect"},
        // A system folder no one may create files in.
        {QStringLiteral("/proc/sys/"), root, OutputFolderState::NotWritable, "NotWritable"},
        {folder, root + QStringLiteral("/dev/sr0 ") + mountedHere + QStringLiteral(" iso9660 ro 0 0\n"),
         OutputFolderState::OnOpticalMedium, "SelCDROM"},
        {folder, root + QStringLiteral("/dev/loop3 ") + mountedHere + QStringLiteral(" udf ro,relatime 0 0\n"),
         OutputFolderState::OnOpticalMedium, "SelCDROM"},
        // A writable UDF volume (a stick) is usable.
        {folder, root + QStringLiteral("/dev/sdb1 ") + mountedHere + QStringLiteral(" udf rw,relatime 0 0\n"),
         OutputFolderState::Valid, ""},
    };
    for (const Case& c : cases) {
        const OutputFolderState state = album::checkOutputFolder(c.folder, c.table);
        EXPECT_EQ(state, c.state) << c.folder.toStdString() << " | " << c.table.toStdString();
        EXPECT_EQ(album::outputFolderRefusalKey(state), QLatin1String(c.key)) << c.folder.toStdString();
    }
    // Writability is tested by creating a file, which must be deleted again; the folder is checked
    // for hidden files too.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the write probe is removed";
}

// optionsToStore turns the dialog's choices into the values to save; the second argument decides
// whether an unticked AutoSaveLoadList is written.
TEST(OptionsRules, WhatOkStores)
{
    album::OptionsChoices c;
    c.AfterDoneIndex = 3;  // shut down: this run only
    c.PicFirstIndex = 2;
    c.MusicFirstIndex = 0;
    c.AutoSaveLoadList = false;
    album::OptionsToStore s = album::optionsToStore(c, false);
    // AfterDoneIndex 3 is not kept, while index 2 is stored as 2.
    EXPECT_FALSE(s.AfterDone);
    EXPECT_FALSE(s.AutoSaveLoadList) << "an unticked box on a first start creates no key";
    EXPECT_EQ(s.PicFirst, 2);
    EXPECT_EQ(s.MusicFirst, 0);

    c.AfterDoneIndex = 2;
    s = album::optionsToStore(c, true);
    EXPECT_EQ(s.AfterDone, 2);
    EXPECT_EQ(s.AutoSaveLoadList, false) << "a stored key is written back unticked";

    c.AutoSaveLoadList = true;
    // A ticked box is stored as true even when the second argument is false.
    EXPECT_EQ(album::optionsToStore(c, false).AutoSaveLoadList, true);
}
