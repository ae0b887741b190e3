/*
 * Evaluates script text into values: runText parses it, hoists every function definition into
 * functions_, then exec walks the statements and eval walks the expressions, handing operators to
 * binary and calls to call. call sends a name to a script function (callUser, run in a fresh local
 * scope) or to a built-in (callBuiltin, which binds arguments and passes the caller's scope).
 * globals_, functions_, depth_ and callLine_ persist across runText calls on one evaluator. Each
 * error is rethrown through ScriptError::atLine, which keeps a line already set, so the deepest
 * statement or expression with a line is reported.
 */
#include "platform/avs/ScriptEvaluator.h"

#include "platform/avs/Builtins.h"
#include "platform/avs/ClipFilters.h"
#include "platform/avs/ScriptParser.h"
#include "platform/media/input/InputSource.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace avs {

namespace {

// Nesting limit for call. Built-ins count too, so a built-in that evaluates text which calls
// functions adds to the same depth.
constexpr int kMaxDepth = 100;

}  // namespace

ScriptEvaluator::ScriptEvaluator(std::shared_ptr<RunContext> context, std::string scriptFolder,
                                 std::shared_ptr<Probes> probes)
    : context_(std::move(context)), workDir_(std::move(scriptFolder)), probes_(std::move(probes))
{
    // Missing services are replaced so later code can dereference them without checks. A fresh
    // Probes map is shared with no other evaluator.
    if (!context_)
        context_ = std::make_shared<RunContext>();
    if (!probes_)
        probes_ = std::make_shared<Probes>();
}

ClipPtr ScriptEvaluator::run(const std::string& text)
{
    Value v = evaluate(text);
    // A script ending in an assignment, or with no expression statement, yields void. It then
    // falls back to "last", the most recent clip that a top-level expression statement produced.
    if (v.isVoid() && globals_.count("last"))
        v = globals_["last"];
    if (!v.isClip())
        throw ScriptError(std::string("the script does not return a clip (its result is ") +
                          (v.isVoid() ? "nothing" : v.typeName()) + ")");
    return v.asClip();
}

Value ScriptEvaluator::evaluate(const std::string& text) { return runText(text, globals_, 1); }

Value ScriptEvaluator::runText(const std::string& text, Scope& scope, int firstLine)
{
    auto block = std::make_shared<Block>(parseScript(text, firstLine));
    // Hoisting before exec lets a call stand above its definition. A later definition with the
    // same name replaces an earlier one, also across separate runText calls.
    hoist(*block);
    Flow f = exec(*block, scope);
    return f.value;
}

// Functions are known before the statements run, wherever they stand.
void ScriptEvaluator::hoist(const Block& block)
{
    for (const auto& s : block) {
        if (s.kind == Stmt::Kind::Function)
            functions_[s.function->name] = s.function;
        else if (s.kind == Stmt::Kind::Try)
            hoist(s.body);
    }
}

ScriptEvaluator::Flow ScriptEvaluator::exec(const Block& block, Scope& scope)
{
    Flow flow;
    for (const auto& s : block) {
        // Checked before every statement, so a stop ends a long script between statements and
        // reports the line of the statement about to run.
        if (context_->stopped())
            throw ScriptError("stopped");
        try {
            switch (s.kind) {
            case Stmt::Kind::Function:
                break;
            case Stmt::Kind::Assign:
                // An assignment changes neither "last" nor the block's value.
                scope[s.name] = eval(*s.expr, scope);
                break;
            case Stmt::Kind::Expression: {
                Value v = eval(*s.expr, scope);
                // Only clips become "last", but flow.value takes any value, so a block's value is
                // that of its last expression statement. For example, `x = Clip()` followed by `3`
                // yields 3, and "last" stays unset.
                if (v.isClip())
                    scope["last"] = v;
                flow.value = std::move(v);
                break;
            }
            case Stmt::Kind::Return:
                flow.returned = true;
                flow.value = eval(*s.expr, scope);
                // returned lets an enclosing Try block pass the return up instead of running on.
                return flow;
            case Stmt::Kind::Try: {
                // The catch branch is never taken: an error must fail the task, not turn
                // into a picture that reports it.
                Flow inner = exec(s.body, scope);
                if (inner.returned)
                    return inner;
                flow.value = std::move(inner.value);
                break;
            }
            }
        } catch (const ScriptError& e) {
            throw e.atLine(s.line);
        }
    }
    return flow;
}

Value ScriptEvaluator::eval(const Expr& e, Scope& scope)
{
    try {
        switch (e.kind) {
        case Expr::Kind::Int:
            return Value(e.intValue);
        case Expr::Kind::Float:
            return Value(e.floatValue);
        case Expr::Kind::String:
            return Value(e.text);
        case Expr::Kind::Bool:
            return Value(e.intValue != 0);
        case Expr::Kind::Name: {
            // Variables are looked up before functions, so a variable hides a function of the same
            // name. A bare function name is a call with no arguments.
            auto it = scope.find(e.text);
            if (it != scope.end())
                return it->second;
            if (hasFunction(e.text))
                return call(e.text, {}, {}, scope);
            throw ScriptError("I don't know what '" + e.text + "' means");
        }
        case Expr::Kind::Call: {
            // The arguments are evaluated before callLine_ is set, so nested calls have already
            // overwritten it. When the built-in runs, it sees its own call's line.
            std::vector<Value> args;
            for (const auto& a : e.args)
                args.push_back(eval(*a, scope));
            callLine_ = e.line;
            return call(e.text, std::move(args), e.argNames, scope);
        }
        case Expr::Kind::Unary: {
            Value v = eval(*e.args[0], scope);
            if (e.text == "!") {
                if (!v.isBool())
                    throw ScriptError(std::string("'!' needs a bool, not a ") + v.typeName());
                return Value(!v.asBool());
            }
            if (!v.isNumber())
                throw ScriptError("'" + e.text + "' needs a number, not a " + v.typeName());
            if (e.text == "+")
                return v;
            // Negation keeps the type: -5 stays an int, -2.5 a float.
            return v.isInt() ? Value(-v.asInt()) : Value(-v.asNumber());
        }
        case Expr::Kind::Binary:
            return binary(e, scope);
        case Expr::Kind::Ternary: {
            Value c = eval(*e.args[0], scope);
            if (!c.isBool())
                throw ScriptError(std::string("the condition before '?' must be a bool, not a ") + c.typeName());
            // Only the chosen branch is evaluated, so the other branch may hold an expression that
            // would fail.
            return eval(*e.args[c.asBool() ? 1 : 2], scope);
        }
        }
    } catch (const ScriptError& err) {
        throw err.atLine(e.line);
    }
    // Reached only when the kind matches no case.
    return {};
}

Value ScriptEvaluator::binary(const Expr& e, Scope& scope)
{
    const std::string& op = e.text;
    Value a = eval(*e.args[0], scope);
    // Short-circuit rule: `||` stops on true and `&&` stops on false, returning the deciding
    // operand. The right side is evaluated only otherwise, and it must also be a bool.
    if (op == "&&" || op == "||") {
        if (!a.isBool())
            throw ScriptError("'" + op + "' needs bools, not a " + a.typeName());
        if (a.asBool() == (op == "||"))
            return a;
        Value b = eval(*e.args[1], scope);
        if (!b.isBool())
            throw ScriptError("'" + op + "' needs bools, not a " + b.typeName());
        return b;
    }
    // For every other operator, both sides are evaluated before any type check.
    Value b = eval(*e.args[1], scope);
    auto mismatch = [&]() -> ScriptError {
        return ScriptError("'" + op + "' cannot combine a " + a.typeName() + " and a " + b.typeName());
    };
    // Both `+` and `++` splice two clips. Only `+` joins strings. Any other `++` ends in the
    // mismatch error below.
    if (op == "+" || op == "++") {
        if (a.isClip() && b.isClip())
            return Value(spliceClips(a.asClip(), b.asClip()));
        if (op == "+" && a.isString() && b.isString())
            return Value(a.asString() + b.asString());
    }
    if (op == "==" || op == "!=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
        int cmp = 0;
        // Two ints compare exactly as int64. A mixed pair compares as doubles. cmp is -1, 0 or 1;
        // for example, 3 against 5 gives -1.
        if (a.isNumber() && b.isNumber()) {
            if (a.isInt() && b.isInt())
                cmp = a.asInt() < b.asInt() ? -1 : a.asInt() > b.asInt();
            else
                cmp = a.asNumber() < b.asNumber() ? -1 : a.asNumber() > b.asNumber();
        } else if (a.isString() && b.isString()) {
            // Both strings go through lowerName before the comparison.
            const std::string x = lowerName(a.asString()), y = lowerName(b.asString());
            cmp = x.compare(y) < 0 ? -1 : x.compare(y) > 0;
        } else if (a.isBool() && b.isBool() && (op == "==" || op == "!=" || op == "<>")) {
            cmp = a.asBool() != b.asBool();
        } else {
            throw mismatch();
        }
        if (op == "==")
            return Value(cmp == 0);
        if (op == "!=" || op == "<>")
            return Value(cmp != 0);
        if (op == "<")
            return Value(cmp < 0);
        if (op == ">")
            return Value(cmp > 0);
        if (op == "<=")
            return Value(cmp <= 0);
        return Value(cmp >= 0);
    }
    if (!a.isNumber() || !b.isNumber() || op == "++")
        throw mismatch();
    if (a.isInt() && b.isInt()) {
        const int64_t x = a.asInt(), y = b.asInt();
        // Only integer division is checked. A float division by zero follows IEEE arithmetic and
        // gives an infinity or NaN.
        if ((op == "/" || op == "%") && y == 0)
            throw ScriptError("division by zero");
        if (op == "+")
            return Value(x + y);
        if (op == "-")
            return Value(x - y);
        if (op == "*")
            return Value(x * y);
        // C++ integer division truncates toward zero: -7 / 2 is -3, and -7 % 2 is -1.
        if (op == "/")
            return Value(x / y);
        return Value(x % y);
    }
    const double x = a.asNumber(), y = b.asNumber();
    if (op == "+")
        return Value(x + y);
    if (op == "-")
        return Value(x - y);
    if (op == "*")
        return Value(x * y);
    if (op == "/")
        return Value(x / y);
    // Any other operator reaching here is taken as `%`. fmod's result has the sign of x:
    // fmod(-7.5, 2) is -1.5.
    return Value(std::fmod(x, y));
}

bool ScriptEvaluator::hasFunction(const std::string& name) const
{
    return functions_.count(name) || findBuiltin(name);
}

Value ScriptEvaluator::call(const std::string& name, std::vector<Value> args, const std::vector<std::string>& names,
                            Scope& scope)
{
    // The counter is reset before throwing because this throw happens before leave exists. The
    // destructors of outer calls then clamp at zero instead of going negative, and the evaluator
    // is usable again.
    if (++depth_ > kMaxDepth) {
        depth_ = 0;
        throw ScriptError("functions call each other too deeply (at '" + name + "')");
    }
    struct Leave {
        int& d;
        ~Leave() { d = d > 0 ? d - 1 : 0; }
    } leave{depth_};
    // Script functions are looked up first, so one with a built-in's name replaces that built-in.
    auto user = functions_.find(name);
    if (user != functions_.end())
        return callUser(*user->second, std::move(args), names);
    if (const Builtin* b = findBuiltin(name))
        return callBuiltin(*b, std::move(args), names, scope);
    throw ScriptError("there is no function named '" + name + "'");
}

Value ScriptEvaluator::callUser(const FunctionDef& f, std::vector<Value> args, const std::vector<std::string>& names)
{
    // The body sees only its parameters and its own assignments: globals_ and the caller's
    // variables, "last" included, are not visible.
    Scope local;
    size_t positional = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        // Named arguments do not advance positional, so f(b=1, 2) puts 2 in the first parameter's
        // slot.
        size_t slot = positional;
        if (i < names.size() && !names[i].empty()) {
            slot = f.params.size();
            for (size_t p = 0; p < f.params.size(); ++p)
                if (f.params[p].name == names[i])
                    slot = p;
            if (slot == f.params.size())
                throw ScriptError(f.name + ": it has no argument named '" + names[i] + "'");
        } else {
            ++positional;
        }
        if (slot >= f.params.size())
            throw ScriptError(f.name + ": too many arguments");
        const auto& p = f.params[slot];
        const Value& v = args[i];
        // "val" accepts anything, and "float" also accepts an int, which is stored unchanged as an
        // int.
        const bool ok = p.type == "val" || (p.type == "clip" && v.isClip()) || (p.type == "int" && v.isInt()) ||
                        (p.type == "float" && v.isNumber()) || (p.type == "string" && v.isString()) ||
                        (p.type == "bool" && v.isBool());
        if (!ok)
            throw ScriptError(f.name + ": argument '" + p.name + "' must be a " + p.type + ", not a " + v.typeName());
        local[p.name] = v;
    }
    // Script function parameters have no defaults: every one must be given.
    for (const auto& p : f.params)
        if (!local.count(p.name))
            throw ScriptError(f.name + ": argument '" + p.name + "' is missing");
    Flow flow = exec(*f.body, local);
    // This is the value of the body's return or last expression statement; it is void if there was
    // neither.
    return flow.value;
}

Value ScriptEvaluator::callBuiltin(const Builtin& b, std::vector<Value> args, const std::vector<std::string>& names,
                                   Scope& scope)
{
    CallArgs bound;
    bound.function = b.name;
    // There is one slot per declared parameter. bound.has tells whether a slot is already filled,
    // which catches a named argument given twice.
    bound.values.resize(b.params.size());
    size_t positional = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        size_t slot;
        if (i < names.size() && !names[i].empty()) {
            slot = b.params.size();
            for (size_t p = 0; p < b.params.size(); ++p)
                if (b.params[p].name == names[i])
                    slot = p;
            if (slot == b.params.size())
                throw ScriptError(b.name + ": it has no argument named '" + names[i] + "'");
            if (bound.has(slot))
                throw ScriptError(b.name + ": argument '" + names[i] + "' is given twice");
        } else {
            // Positional arguments past the end go to the last parameter if it is variadic. With
            // parameters (c, rest...) and four arguments, the slots are 0, 1, 1, 1.
            slot = positional++;
            if (slot >= b.params.size()) {
                if (b.params.empty() || !b.params.back().variadic)
                    throw ScriptError(b.name + ": too many arguments (it takes " + std::to_string(b.params.size()) + ")");
                slot = b.params.size() - 1;
            }
        }
        const ParamSpec& p = b.params[slot];
        const Value& v = args[i];
        const bool ok = p.type == '.' || (p.type == 'c' && v.isClip()) || (p.type == 'i' && v.isInt()) ||
                        (p.type == 'f' && v.isNumber()) || (p.type == 's' && v.isString()) ||
                        (p.type == 'b' && v.isBool());
        if (!ok) {
            static const std::map<char, std::string> typeNames = {
                {'c', "clip"}, {'i', "int"}, {'f', "float"}, {'s', "string"}, {'b', "bool"}};
            throw ScriptError(b.name + ": argument '" + p.name + "' must be a " + typeNames.at(p.type) + ", not a " +
                              v.typeName());
        }
        // Every variadic value is collected in rest, while values keeps only the first one for
        // that slot.
        if (p.variadic)
            bound.rest.push_back(v);
        if (!bound.has(slot))
            bound.values[slot] = v;
    }
    // The check for required parameters runs after all arguments are bound, so named and
    // positional arguments may come in any order.
    for (size_t p = 0; p < b.params.size(); ++p)
        if (b.params[p].required && !bound.has(p))
            throw ScriptError(b.name + ": argument '" + b.params[p].name + "' is missing");
    // Unlike script functions, built-ins receive the caller's scope.
    return b.run(*this, bound, scope);
}

std::string ScriptEvaluator::resolvePath(const std::string& path) const
{
    const QString p = QString::fromStdString(path);
    // An input text of a registered scheme names no file of the working folder.
    if (p.isEmpty() || QFileInfo(p).isAbsolute() || workDir_.empty() || media::hasRegisteredScheme(path))
        return path;
    return QDir(QString::fromStdString(workDir_)).filePath(p).toStdString();
}

const ProbedFile& ScriptEvaluator::probe(const std::string& path)
{
    // The cache is keyed by the path string exactly as given, so each distinct string is probed
    // once per shared Probes map. A reference into a std::map stays valid after later insertions.
    auto it = probes_->find(path);
    if (it == probes_->end())
        it = probes_->emplace(path, probeFile(path)).first;
    return it->second;
}

const ProbedStream* ScriptEvaluator::defaultSound(const std::string& path)
{
    const ProbedFile& f = probe(path);
    // Every call is recorded, repeats of the same path included, with the file's count of sound
    // tracks.
    defaultSounds_.push_back({path, f.soundTracks()});
    return f.soundTrack(soundTrack_);
}

}  // namespace avs
