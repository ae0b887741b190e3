#pragma once
// The scrambled form of profile values in the profile data files: each UTF-16 code unit of the
// scrambled text is stored as four upper-case hex digits. The scramble XORs every code unit
// with bits 8 to 23 of a running 32-bit key; a unit equal to those key bits is stored as is.

#include <QString>
#include <cstdint>
#include <optional>

namespace common {

// Fixed constants of the running key. The starting key is fixed too, so that a rebuilt or
// updated program still reads the profiles written before.
inline constexpr uint32_t kProfileScrambleMultiplier = 0x0019660Du;
inline constexpr uint32_t kProfileScrambleAddend = 0x3C6EF35Fu;

// The starting key of both programs.
uint32_t ProfileScrambleKey();

// Four upper-case hex digits per code unit.
QString StrToHex4(const QString& text);

// Reads four hex digits (either case) per code unit. Nothing when the length is not a multiple
// of four or a group holds anything but hex digits: the value is damaged and must not be used.
std::optional<QString> Hex4ToStr(const QString& hex);

// The scrambled value as hex text. Nothing when the text holds a NUL code unit: its scrambled
// form equals the key bits, which the reader takes unchanged, so it could not be read back.
std::optional<QString> ScrambleProfileValue(const QString& text, uint32_t key);

// The plain text of a scrambled hex value; nothing when the hex text is damaged.
std::optional<QString> UnscrambleProfileValue(const QString& hexText, uint32_t key);

}  // namespace common
