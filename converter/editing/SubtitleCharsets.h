#pragma once
// The character-set box of the Plug-in Subtitle page: its items, the Windows character-set
// codes the task keeps, and the encoding names the subtitle renderer (libass, iconv) is
// given for them.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace converter::editing {

// The box's items in order ("AUTO", "ANSI", ... "BALTIC").
QStringList CharsetItems();
// Code stored for an item (100 is "detect"); nullopt outside the list.
std::optional<uint8_t> CharsetCodeForIndex(int index);
// Item showing a code; nullopt for a code outside the table (the box stays as it was).
std::optional<int> CharsetIndexForCode(uint8_t code);
// The encoding name for a code ("GBK" for 134); empty for "detect" and for codes that name no
// encoding of their own (DEFAULT, SYMBOL, OEM, MAC), where the text is read as it stands.
QString CharsetEncodingName(uint8_t code);

}  // namespace converter::editing
