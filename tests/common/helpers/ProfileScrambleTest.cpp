/*
 * Checks two encodings of profile strings: a plain form that writes each UTF-16 unit as four hex
 * digits, and a keyed scramble built on it that is read back with the same key. The tests pin down
 * the digit format, refuse malformed hex in both readers, and require round trips. They also cover
 * units that the scramble stores unchanged, refuse a NUL in the value, and fix one stored value so
 * that it stays readable.
 */
#include "common/ProfileScramble.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace common;

TEST(ProfileScramble, HexFormRoundTrips)
{
    // The units run from 0x0001 up to 0xFFFF. Each one is padded to four digits, so 'A' becomes
    // 0041 and nothing is dropped at either end.
    const QString text = QStringLiteral("A\u20AC\u4E2D") + QChar(0xFFFF) + QChar(0x0001);
    EXPECT_EQ(StrToHex4(text), QStringLiteral("004120AC4E2DFFFF0001"));
    EXPECT_EQ(Hex4ToStr(StrToHex4(text)), text);
    // Lowercase digits are accepted on input, although output is always uppercase.
    EXPECT_EQ(Hex4ToStr(QStringLiteral("20ac4e2d")), QStringLiteral("\u20AC\u4E2D"));
    EXPECT_EQ(Hex4ToStr(QString()), QString());
}

TEST(ProfileScramble, DamagedHexIsRefused)
{
    // "004" and "00410" are not a multiple of four long. The other inputs have the right length,
    // but each holds a character that is not a hex digit: a sign, a space, an x, a G or é.
    for (const char* bad : {"004", "00410", "00G1", "0x41", " 041", "041 ", "+041", "-041",
                            "00\u00E91"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Hex4ToStr(QString::fromUtf8(bad)).has_value());
        // The scrambled reader refuses the same inputs, so malformed hex is caught before any key
        // is applied.
        EXPECT_FALSE(UnscrambleProfileValue(QString::fromUtf8(bad), ProfileScrambleKey()).has_value());
    }
}

TEST(ProfileScramble, ValuesRoundTrip)
{
    const uint32_t key = ProfileScrambleKey();
    for (const QString& text :
         {QString(), QStringLiteral("x"),
          QStringLiteral("MP4 Video||MP4||0&MP4@640*480&mpeg4&25&768&44100&aac&2&128+640*480|"
                         "320*240&mpeg4|libx264&25|29.97&768|1024&44100|48000&aac&0|1|2&64|128"),
          QStringLiteral("\u7528\u6237\u5B9A\u4E49 \u00E9\u00FC \uFFFF")}) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<QString> hex = ScrambleProfileValue(text, key);
        ASSERT_TRUE(hex.has_value());
        // The output has exactly four digits per unit, with no header or padding, and is
        // uppercase.
        EXPECT_EQ(hex->size(), text.size() * 4);
        EXPECT_EQ(*hex, hex->toUpper());
        EXPECT_EQ(UnscrambleProfileValue(*hex, key), text);
        if (!text.isEmpty()) {
            // Adding 0x100 changes the key bits that the first unit is scrambled with, so the
            // wrong key must not give the text back.
            EXPECT_NE(UnscrambleProfileValue(*hex, key + 0x100), text);
        }
    }
}

TEST(ProfileScramble, UnitEqualToKeyBitsIsStoredUnchangedAndReadBack)
{
    const uint32_t key = ProfileScrambleKey();
    // Find the third unit that is stored as itself: it equals the running key bits there.
    const QString head = QStringLiteral("ab");
    int found = -1;
    // Unit 0 is skipped because a NUL cannot be stored at all.
    for (int u = 1; u <= 0xFFFF && found < 0; ++u) {
        const QString hex = *ScrambleProfileValue(head + QChar(char16_t(u)), key);
        if (hex.right(4) == StrToHex4(QString(QChar(char16_t(u)))))
            found = u;
    }
    ASSERT_GT(found, 0);
    // The found unit appears twice, so the round trip also covers a unit stored as itself with
    // other units on both sides.
    const QString text = head + QChar(char16_t(found)) + QStringLiteral("cd") + QChar(char16_t(found));
    const std::optional<QString> hex = ScrambleProfileValue(text, key);
    ASSERT_TRUE(hex.has_value());
    EXPECT_EQ(UnscrambleProfileValue(*hex, key), text);

    // The very first unit meets the starting key's bits.
    const QChar first(char16_t((key >> 8) & 0xFFFF));
    const QString firstText = QString(first) + QStringLiteral("MP4");
    // The first unit equals (key >> 8) & 0xFFFF, so its four digits come out as the unit's own
    // hex.
    EXPECT_EQ(ScrambleProfileValue(firstText, key)->left(4), StrToHex4(QString(first)));
    EXPECT_EQ(UnscrambleProfileValue(*ScrambleProfileValue(firstText, key), key), firstText);
}

TEST(ProfileScramble, NulCannotBeStored)
{
    EXPECT_FALSE(ScrambleProfileValue(QStringLiteral("ab") + QChar(0) + QStringLiteral("c"),
                                      ProfileScrambleKey())
                     .has_value());
}

TEST(ProfileScramble, StoredValuesStayReadable)
{
    // Written by an earlier build: a change of the key or its constants would lose every
    // stored profile.
    const QString stored = QStringLiteral(
        "8F609CFD7F66A6F53BBB862ECD485AFE0C437F880B687E9FB9B90549D39DA8A142FB");
    EXPECT_EQ(UnscrambleProfileValue(stored, ProfileScrambleKey()),
              QStringLiteral("MP4@640*480&mpeg4"));
    // Scrambling is deterministic: the same text and key always give this same hex.
    EXPECT_EQ(ScrambleProfileValue(QStringLiteral("MP4@640*480&mpeg4"), ProfileScrambleKey()), stored);
}
