#pragma once
// Lexer and parser for the script language subset the converter writes: assignments,
// expressions with the usual operators, calls with positional and named arguments, method
// calls with and without parentheses, user functions, try/catch and return. Names are
// case-insensitive; strings are taken literally ("..." and """...""").

#include "platform/avs/ScriptAst.h"
#include "platform/avs/ScriptError.h"

#include <string>

namespace avs {

// Parses UTF-8 script text; firstLine numbers the first line (for text given to Eval).
// Throws ScriptError with the line of the fault.
Block parseScript(const std::string& text, int firstLine = 1);

std::string lowerName(const std::string& name);

}  // namespace avs
