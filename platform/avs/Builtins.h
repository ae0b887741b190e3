#pragma once
// The table of built-in functions: each with its parameters (for positional and named
// arguments and type checks) and its implementation.

#include "platform/avs/ScriptEvaluator.h"

#include <functional>
#include <string>
#include <vector>

namespace avs {

struct ParamSpec {
    std::string name;   // lower case
    char type;          // c clip, i int, f float (int accepted), s string, b bool, . anything
    bool required;
    bool variadic;      // takes every further positional argument
};

// Arguments bound to the parameters of a built-in: values[i] is void when not given.
struct CallArgs {
    std::string function;  // as written in messages
    std::vector<Value> values;
    std::vector<Value> rest;  // the variadic parameter's values (the first included)

    bool has(size_t i) const { return !values[i].isVoid(); }
    const ClipPtr& clip(size_t i) const { return values[i].asClip(); }
    int64_t integer(size_t i, int64_t def = 0) const { return has(i) ? values[i].asInt() : def; }
    double number(size_t i, double def = 0) const { return has(i) ? values[i].asNumber() : def; }
    std::string string(size_t i, const std::string& def = {}) const { return has(i) ? values[i].asString() : def; }
    bool boolean(size_t i, bool def = false) const { return has(i) ? values[i].asBool() : def; }
};

struct Builtin {
    std::string name;  // as written in messages
    std::vector<ParamSpec> params;
    std::function<Value(ScriptEvaluator&, CallArgs&, ScriptEvaluator::Scope&)> run;
};

// By lower-case name; nullptr when there is none.
const Builtin* findBuiltin(const std::string& name);

// Frame rate of a decimal number as the scripts write it ("29.970" is 30000/1001).
AVRational frameRateOf(double fps);

}  // namespace avs
