// The language subset: literals, operators, names, calls and statements, evaluated without
// media so that every case checks the value the script computes.

#include "platform/avs/ScriptEvaluator.h"
#include "platform/avs/ScriptParser.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using avs::ScriptError;
using avs::ScriptEvaluator;
using avs::Value;

// Each call builds a fresh evaluator from a null first argument and an empty second one, so no
// variable or function carries over from one case to the next.
Value run(const std::string& text)
{
    ScriptEvaluator ev(nullptr, {});
    return ev.evaluate(text);
}

// Turns a value into comparable text. Strings are quoted so that "3" and 3 differ, floats get four
// decimals (0.2929 + 0.2071 gives "0.5000"), and any other type shows as its type name.
std::string show(const Value& v)
{
    if (v.isBool())
        return v.asBool() ? "true" : "false";
    if (v.isInt())
        return std::to_string(v.asInt());
    if (v.isFloat()) {
        char buf[32];
        // %.4f follows the process's C locale, which is why the comma-locale test below checks
        // asNumber rather than this text.
        std::snprintf(buf, sizeof buf, "%.4f", v.asNumber());
        return buf;
    }
    if (v.isString())
        return "\"" + v.asString() + "\"";
    return v.typeName();
}

struct ValueCase {
    const char* name;
    const char* script;
    const char* expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ScriptValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(ScriptValueTest, EvaluatesTo)
{
    const ValueCase& c = GetParam();
    // On failure the script is printed beside the mismatch.
    EXPECT_EQ(show(run(c.script)), c.expected) << c.script;
}

// Worked cases: 7 / 2 gives 3 and stays an int. With w = 150, w % 4 is 2, so the result is 148.
// With x = 5 the outer condition holds and (x > 4) picks 2. 1.inc.inc().inc applies inc three
// times to 1, giving 4. The TernaryTakesOnlyItsBranch and ShortCircuitAnd cases pass only if
// UndefinedName is never evaluated.
INSTANTIATE_TEST_SUITE_P(
    Language, ScriptValueTest,
    testing::Values(
        ValueCase{"IntAndFloat", "1 + 2 * 3", "7"},
        ValueCase{"IntDivisionTruncates", "7 / 2", "3"},
        ValueCase{"ModuloAsTheCropLinesUseIt", "w = 150\nw - (w % 4)", "148"},
        ValueCase{"FloatLiteralPointDecimal", "0.2929 + 0.2071", "0.5000"},
        ValueCase{"HexColour", "$FF0000", "16711680"},
        ValueCase{"UnaryMinus", "-1 + -(2)", "-3"},
        ValueCase{"NotEqualBothSpellings", "(3 <> 4) && (3 != 4) && !(3 == 4)", "true"},
        ValueCase{"AndBindsTighterThanOr", "true || false && false", "true"},
        ValueCase{"TernaryTakesOnlyItsBranch", "true ? 1 : UndefinedName", "1"},
        ValueCase{"ShortCircuitAnd", "false && UndefinedName", "false"},
        ValueCase{"NestedTernary", "x = 5\n(x > 3) ? (x > 4) ? 2 : 1 : 0", "2"},
        ValueCase{"StringPlainIsLiteral", "\"C:\\Program\\Plugins\\\"", "\"C:\\Program\\Plugins\\\""},
        ValueCase{"TripleQuotedKeepsQuotesAndLines", "\"\"\"a \"b\"\nc\"\"\"", "\"a \"b\"\nc\""},
        ValueCase{"StringsJoinAndCompareIgnoringCase", "(\"ab\" + \"C\") == \"ABc\"", "true"},
        ValueCase{"NamesIgnoreCase", "l = 2\nL * 3", "6"},
        ValueCase{"KeywordsIgnoreCase", "TRY{x = 1}CATCH(e){x = 2}\nRETURN x", "1"},
        ValueCase{"UserFunctionWithNamedArguments", "function f(int a, int b) { return a - b }\nf(b = 1, a = 5)", "4"},
        ValueCase{"FunctionUsableBeforeItsDefinition", "f(2)\nfunction f(int a)\n{return a * 10}", "20"},
        ValueCase{"MethodCallWithParentheses", "function f(int a, int b) { return a - b }\n9.f(4)", "5"},
        ValueCase{"MethodCallWithoutParentheses", "function twice(int a) { return 2 * a }\n21.twice", "42"},
        ValueCase{"MethodChain", "function inc(int a) { return a + 1 }\n1.inc.inc().inc", "4"},
        ValueCase{"FunctionBodyOnTheWriterLines", "function g(int a)\n{b = a + 1\nreturn b * 2}\ng(1)", "4"},
        ValueCase{"EvalSeesTheCallerVariables", "x = 4\nEval(\"\"\"\ny = x * 2\nreturn y + 1\"\"\")", "9"},
        ValueCase{"ReturnEndsTheScript", "return 1\n2", "1"},
        ValueCase{"TryBodyReturns", "try{SetMemoryMax(64)\nreturn 3\n}Catch(err_msg){return 4}", "3"},
        ValueCase{"CommentsAreSkipped", "# a comment\nx = 1 # trailing\n/* block\n comment */ x + [* nested [* x *] *] 1", "2"},
        ValueCase{"BackslashJoinsLines", "x = 1 + \\\n 2\ny = x \n\\ * 10\ny", "30"},
        ValueCase{"ArgumentNamesIgnoreCase", "function f(int Alpha) { return alpha }\nf(ALPHA=7)", "7"}),
    [](const testing::TestParamInfo<ValueCase>& i) { return std::string(i.param.name); });

// The line is compared exactly with ScriptError::line(), not searched for in the message.
struct ErrorCase {
    const char* name;
    const char* script;
    const char* message;  // part of the message
    int line;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ScriptFaultTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptFaultTest, FailsWithLineAndMessage)
{
    const ErrorCase& c = GetParam();
    try {
        run(c.script);
        // FAIL returns from the test, so this is reached only when the script ran without
        // throwing. An exception of any other type leaves this block and gtest reports it as a
        // failure.
        FAIL() << "no error for " << c.script;
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        EXPECT_EQ(e.line(), c.line) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Language, ScriptFaultTest,
    testing::Values(
        ErrorCase{"UnterminatedString", "x = 1\ny = \"abc", "unterminated string", 2},
        ErrorCase{"UnterminatedTriple", "Eval(\"\"\"abc\"\")", "unterminated string", 1},
        ErrorCase{"MissingParenthesis", "x = 1\nx = SetMemoryMax(1,2\ny = 2", "expected ')'", 2},
        ErrorCase{"StrayCharacter", "x = 1\nx = @", "unexpected character '@'", 2},
        ErrorCase{"TryWithoutCatch", "try{x=1}\ny=2", "expected 'catch'", 2},
        ErrorCase{"UnknownName", "x = 1\ny = z + 1", "don't know what 'z' means", 2},
        ErrorCase{"UnknownFunction", "\n\nx = Blackness()", "no function named 'blackness'", 3},
        ErrorCase{"TypeMismatch", "x = \"a\" * 2", "cannot combine a string and a int", 1},
        ErrorCase{"DivisionByZero", "x = 0\ny = 5 % x", "division by zero", 2},
        ErrorCase{"BadArgumentType", "function f(int a) { return a }\nf(\"s\")", "argument 'a' must be a int", 2},
        ErrorCase{"UnknownNamedArgument", "SetMemoryMax(size=3)", "no argument named 'size'", 1},
        ErrorCase{"MissingArgument", "function f(int a, int b) { return a }\nf(1)", "argument 'b' is missing", 2},
        ErrorCase{"ConditionNotBool", "x = 1 ? 2 : 3", "must be a bool", 1},
        ErrorCase{"ErrorInsideEvalKeepsScriptLine", "x = 1\ny = Eval(\"\"\"\nz = 2\nw = q\"\"\")", "'q'", 4},
        ErrorCase{"ErrorInsideTryIsNotCaught", "try{\nx = nothere\n}catch(e){x = 1}\nreturn x", "'nothere'", 2},
        ErrorCase{"EndlessRecursion", "function f(int a) { return f(a) }\nf(1)", "too deeply", 1}),
    [](const testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

// The converter writes its scripts with C-locale numbers; a comma-decimal user locale must not
// turn "29.970" into 29.
TEST(ScriptNumbers, FloatLiteralsReadTheSameUnderACommaLocale)
{
    CommaLocale locale;
    // Without a comma-decimal locale on the machine the test is skipped rather than passed.
    if (!locale.available())
        GTEST_SKIP() << locale.why();
    // 29.970 * 1000 + 1.333 is 29971.333. A parse that stopped at the point would read 29 and 1
    // and give 29001.
    const Value v = run("OutPutFPS = 29.970\nDAR = 1.333\nOutPutFPS * 1000 + DAR");
    // An int times an int plus a float must still come out as a float.
    ASSERT_TRUE(v.isFloat());
    EXPECT_NEAR(v.asNumber(), 29971.333, 1e-9);
}

}  // namespace
