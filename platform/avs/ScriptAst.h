#pragma once
// Syntax tree of a script: statements and expressions as the parser builds them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace avs {

struct Expr {
    enum class Kind { Int, Float, String, Bool, Name, Call, Unary, Binary, Ternary };
    Kind kind = Kind::Int;
    int line = 0;
    int64_t intValue = 0;
    double floatValue = 0;
    std::string text;  // string literal, variable or function name (lower case), operator
    std::vector<std::unique_ptr<Expr>> args;  // operands, or call arguments (a method's object first)
    std::vector<std::string> argNames;        // per call argument: lower-case name or empty
};
using ExprPtr = std::unique_ptr<Expr>;

struct Stmt;
using Block = std::vector<Stmt>;

struct FunctionDef {
    struct Param {
        std::string type;  // lower case: clip, int, float, string, bool, val
        std::string name;  // lower case
    };
    std::string name;      // lower case
    std::vector<Param> params;
    std::shared_ptr<Block> body;
};

struct Stmt {
    enum class Kind { Expression, Assign, Return, Try, Function };
    Kind kind = Kind::Expression;
    int line = 0;
    std::string name;  // assigned variable or catch variable (lower case)
    ExprPtr expr;
    Block body;        // try body
    Block handler;     // catch body
    std::shared_ptr<FunctionDef> function;
};

}  // namespace avs
