/*
 * Turns profile values into and out of their stored hex form. ScrambleProfileValue XORs each code
 * unit with the current key bits, feeds the stored unit back into the key, then writes the result
 * with StrToHex4. UnscrambleProfileValue runs Hex4ToStr and undoes the XOR with the same sequence
 * of keys. Both sides must advance the key by the same stored unit, or every later unit decodes
 * wrongly.
 */
#include "common/ProfileScramble.h"

namespace common {

namespace {

uint16_t keyBits(uint32_t key)
{
    // Bits 8 to 23 of the key; the top eight and bottom eight bits are dropped.
    return static_cast<uint16_t>(key >> 8);
}

uint32_t advance(uint32_t key, uint16_t added)
{
    // Unsigned arithmetic, so both the sum and the product wrap modulo 2^32; the stored unit is
    // added before the multiply.
    return (key + added) * kProfileScrambleMultiplier + kProfileScrambleAddend;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

}  // namespace

uint32_t ProfileScrambleKey()
{
    return 0x6B8F2D41u;
}

QString StrToHex4(const QString& text)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString hex;
    hex.reserve(text.size() * 4);
    for (QChar c : text) {
        const uint16_t u = c.unicode();
        // Highest nibble first, so U+00E9 becomes "00E9".
        hex += QChar(digits[(u >> 12) & 0xF]);
        hex += QChar(digits[(u >> 8) & 0xF]);
        hex += QChar(digits[(u >> 4) & 0xF]);
        hex += QChar(digits[u & 0xF]);
    }
    return hex;
}

std::optional<QString> Hex4ToStr(const QString& hex)
{
    if (hex.size() % 4 != 0)
        return std::nullopt;
    QString text;
    text.reserve(hex.size() / 4);
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        uint16_t unit = 0;
        for (qsizetype j = i; j < i + 4; ++j) {
            const int d = hexDigit(hex.at(j));
            if (d < 0)
                return std::nullopt;
            unit = static_cast<uint16_t>(unit << 4 | d);
        }
        text += QChar(unit);
    }
    return text;
}

std::optional<QString> ScrambleProfileValue(const QString& text, uint32_t key)
{
    QString scrambled;
    scrambled.reserve(text.size());
    for (QChar c : text) {
        const uint16_t plain = c.unicode();
        if (plain == 0)
            return std::nullopt;
        const uint16_t x = plain ^ keyBits(key);
        // x is 0 exactly when the unit equals the key bits: it is stored as is.
        scrambled += QChar(x == 0 ? plain : x);
        key = advance(key, x);
    }
    return StrToHex4(scrambled);
}

std::optional<QString> UnscrambleProfileValue(const QString& hexText, uint32_t key)
{
    const std::optional<QString> scrambled = Hex4ToStr(hexText);
    if (!scrambled)
        return std::nullopt;
    QString plain;
    plain.reserve(scrambled->size());
    for (QChar c : *scrambled) {
        const uint16_t stored = c.unicode();
        const uint16_t k = keyBits(key);
        // A stored unit equal to the key bits can only come from a plain unit equal to them, whose
        // XOR was zero. So the key advances by zero, as the writer's did.
        if (stored == k) {
            plain += QChar(stored);
            key = advance(key, 0);
        } else {
            plain += QChar(static_cast<uint16_t>(stored ^ k));
            key = advance(key, stored);
        }
    }
    return plain;
}

}  // namespace common
