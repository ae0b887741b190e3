#pragma once
// Numbers in option strings, filter arguments and library texts are C-locale numbers ("29.97").
// FFmpeg's own parsers (av_parse_video_rate, av_opt_set, filter arguments, av_strtod) read them
// with strtod, which follows the calling thread's locale, and a Qt application switches the
// process to the user's locale at start; under a comma decimal mark "29.97" would not parse.
// A CNumericScope gives the calling thread a C decimal mark until it ends (the other locale
// categories are kept). Every engine entry point that parses or lets FFmpeg parse text holds
// one; the engine's own threads hold one for their whole life. Scopes nest.

#include <locale.h>

namespace media {

class CNumericScope {
public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    locale_t own_ = nullptr;
    locale_t previous_ = nullptr;
};

// A C-locale decimal number filling the whole text ("1.5", "-2e3"); false when it is not one.
bool parseCDouble(const char* text, double& value);

}  // namespace media
