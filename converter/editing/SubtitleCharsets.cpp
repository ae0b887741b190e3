/*
 * Keeps one table of twenty character-set items and their codes, where a box index is a position
 * in the table. Listing the items, turning an index into a code and a code into an index all read
 * this same table, so they agree as long as its order is kept.
 */
#include "converter/editing/SubtitleCharsets.h"

#include <array>

namespace converter::editing {

namespace {

struct Charset {
    const char* item;
    uint8_t code;
};

// Box order; every code here is distinct, so an index turned into a code maps back to the same
// index.
constexpr std::array<Charset, 20> kCharsets{{
    {"AUTO", 100},        {"ANSI", 0},      {"DEFAULT", 1},        {"SYMBOL", 2},
    {"SHIFTJIS", 128}, {"HANGEUL", 129}, {"GB2312", 134}, {"CHINESEBIG5", 136},
    {"OEM", 255},         {"JOHAB", 130},    {"HEBREW", 177}, {"ARABIC", 178},
    {"GREEK", 161}, {"TURKISH", 162}, {"VIETNAMESE", 163}, {"THAI", 222},
    {"EASTEUROPE", 238}, {"RUSSIAN", 204}, {"MAC", 77},     {"BALTIC", 186},
}};

}  // namespace

QStringList CharsetItems()
{
    QStringList items;
    for (const Charset& c : kCharsets)
        items << QLatin1String(c.item);
    return items;
}

std::optional<uint8_t> CharsetCodeForIndex(int index)
{
    // A negative index, such as -1 for no selection, or one past the table gives nullopt.
    if (index < 0 || index >= int(kCharsets.size()))
        return std::nullopt;
    return kCharsets[size_t(index)].code;
}

std::optional<int> CharsetIndexForCode(uint8_t code)
{
    // The first entry holding the code wins.
    for (size_t i = 0; i < kCharsets.size(); ++i)
        if (kCharsets[i].code == code)
            return int(i);
    return std::nullopt;
}

}  // namespace converter::editing
