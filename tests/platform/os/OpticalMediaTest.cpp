// Folders on optical discs, told from a mount table.

#include "platform/os/OpticalMedia.h"

#include <gtest/gtest.h>

using platform::os::IsOnOpticalMedium;

TEST(OpticalMedia, TheMountHoldingThePathDecides)
{
    const QString table = QStringLiteral(
        "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
        "/dev/sr0 /media/user/DISC\\040ONE iso9660 ro,nosuid 0 0\n"
        "/dev/sr1 /media/user/BD udf ro 0 0\n"
        "/dev/sdb1 /media/user/Stick udf rw 0 0\n"
        "/dev/sdc1 /media/user/Data vfat rw 0 0\n"
        "/dev/loop3 /mnt/iso iso9660 ro 0 0\n"
        "/dev/loop4 /mnt/udf udf ro,relatime 0 0\n"
        "tmpfs /media/user/Data/tmp tmpfs rw 0 0\n");
    struct Case {
        const char* path;
        bool optical;
    };
    const Case cases[] = {
        {"/media/user/DISC ONE/VIDEO_TS", true},  // blanks are escaped in the table
        {"/media/user/DISC ONE", true},
        {"/media/user/DISC ONEX", false},         // a longer name is another folder
        {"/media/user/BD/BDMV/", true},           // any file system of an optical drive
        {"/media/user/Stick/shots", false},       // UDF on a stick is writable
        {"/mnt/iso/a", true},                     // a disc image is read-only like a disc
        {"/mnt/udf/a", true},                     // so is a read-only UDF image
        {"/media/user/Data/tmp", false},
        {"/home/user/Pictures", false},
        {"/media/user/disc one", false},          // names keep their case
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOnOpticalMedium(QString::fromUtf8(c.path), table), c.optical) << c.path;
    EXPECT_FALSE(IsOnOpticalMedium(QStringLiteral("/tmp")));  // this machine's own table
}
