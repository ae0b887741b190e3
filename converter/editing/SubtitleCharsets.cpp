#include "converter/editing/SubtitleCharsets.h"

#include <array>

namespace converter::editing {

namespace {

struct Charset {
    const char* item;
    uint8_t code;
    const char* encoding;
};

constexpr std::array<Charset, 20> kCharsets{{
    {"AUTO", 100, ""},        {"ANSI", 0, "CP1252"},      {"DEFAULT", 1, ""},        {"SYMBOL", 2, ""},
    {"SHIFTJIS", 128, "SHIFT_JIS"}, {"HANGEUL", 129, "CP949"}, {"GB2312", 134, "GBK"}, {"CHINESEBIG5", 136, "BIG5"},
    {"OEM", 255, ""},         {"JOHAB", 130, "JOHAB"},    {"HEBREW", 177, "CP1255"}, {"ARABIC", 178, "CP1256"},
    {"GREEK", 161, "CP1253"}, {"TURKISH", 162, "CP1254"}, {"VIETNAMESE", 163, "CP1258"}, {"THAI", 222, "CP874"},
    {"EASTEUROPE", 238, "CP1250"}, {"RUSSIAN", 204, "CP1251"}, {"MAC", 77, ""},     {"BALTIC", 186, "CP1257"},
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
    if (index < 0 || index >= int(kCharsets.size()))
        return std::nullopt;
    return kCharsets[size_t(index)].code;
}

std::optional<int> CharsetIndexForCode(uint8_t code)
{
    for (size_t i = 0; i < kCharsets.size(); ++i)
        if (kCharsets[i].code == code)
            return int(i);
    return std::nullopt;
}

QString CharsetEncodingName(uint8_t code)
{
    for (const Charset& c : kCharsets)
        if (c.code == code)
            return QLatin1String(c.encoding);
    return {};
}

}  // namespace converter::editing
