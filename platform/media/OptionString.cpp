/*
 * Splits an option string in one pass: unquoted blanks end an argument, and each double quote
 * toggles quoting and is dropped, so a"b c"d gives one argument, ab cd.
 */
#include "platform/media/OptionString.h"

namespace media {

std::vector<std::string> splitOptionString(const std::string& text)
{
    std::vector<std::string> args;
    std::string cur;
    bool inQuotes = false;
    bool hasArg = false;
    for (char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            hasArg = true;  // "" is an empty argument
        } else if (!inQuotes && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            // Only a character or a quote sets hasArg, so runs of blanks add nothing.
            if (hasArg)
                args.push_back(cur);
            cur.clear();
            hasArg = false;
        } else {
            cur += c;
            hasArg = true;
        }
    }
    if (hasArg)
        args.push_back(cur);
    return args;
}

}  // namespace media
