/*
 * Value holds one script value in a std::variant; the is* tests and typeName index that variant
 * directly, so the alternative order void, bool, int, float, string, clip must stay as declared.
 */
#pragma once
// Values of the script language: void, bool, int, float, string and clip.

#include "platform/avs/Clip.h"

#include <cstdint>
#include <string>
#include <variant>

namespace avs {

struct Value {
    std::variant<std::monostate, bool, int64_t, double, std::string, ClipPtr> v;

    Value() = default;
    Value(bool b) : v(b) {}
    Value(int64_t i) : v(i) {}
    // Without this constructor an int argument would be ambiguous between the bool, int64_t and
    // double overloads.
    Value(int i) : v(static_cast<int64_t>(i)) {}
    Value(double d) : v(d) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(ClipPtr c) : v(std::move(c)) {}

    bool isVoid() const { return v.index() == 0; }
    bool isBool() const { return v.index() == 1; }
    bool isInt() const { return v.index() == 2; }
    bool isFloat() const { return v.index() == 3; }
    bool isNumber() const { return isInt() || isFloat(); }
    bool isString() const { return v.index() == 4; }
    bool isClip() const { return v.index() == 5; }

    // The as* accessors use std::get, which throws std::bad_variant_access on a type mismatch, so
    // callers test with is* first; asNumber takes an int or a float.
    bool asBool() const { return std::get<bool>(v); }
    int64_t asInt() const { return std::get<int64_t>(v); }
    double asNumber() const { return isInt() ? static_cast<double>(asInt()) : std::get<double>(v); }
    const std::string& asString() const { return std::get<std::string>(v); }
    const ClipPtr& asClip() const { return std::get<ClipPtr>(v); }

    const char* typeName() const
    {
        static const char* names[] = {"nothing", "bool", "int", "float", "string", "clip"};
        return names[v.index()];
    }
};

}  // namespace avs
