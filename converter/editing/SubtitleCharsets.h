#pragma once
// The character-set box of the Plug-in Subtitle page: its items and the Windows character-set
// codes the task keeps (the subtitle reader turns a code into its encoding's name).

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

}  // namespace converter::editing
