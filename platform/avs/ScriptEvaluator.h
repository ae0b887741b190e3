#pragma once
// Runs a parsed script: variables, user functions, Eval and the built-in functions, giving
// the clip the script returns. Faults raise ScriptError with the line they happened on; a
// try block does not hide them (its catch would only replace the picture by a message).

#include "platform/avs/ScriptAst.h"
#include "platform/avs/ScriptValue.h"
#include "platform/avs/SourceClips.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace avs {

struct Builtin;

class ScriptEvaluator {
public:
    using Scope = std::map<std::string, Value>;

    using Probes = std::map<std::string, ProbedFile>;

    // scriptFolder: where relative paths in the script start until SetWorkingDir changes it.
    // Evaluations of one script may share their probes.
    ScriptEvaluator(std::shared_ptr<RunContext> context, std::string scriptFolder,
                    std::shared_ptr<Probes> probes = {});

    // The script's result, which must be a clip.
    ClipPtr run(const std::string& text);
    // The value of a script or expression text (the result of its return or last expression).
    Value evaluate(const std::string& text);

    // Services for the built-in functions.
    // Runs text in a scope; its line numbers start at firstLine.
    Value runText(const std::string& text, Scope& scope, int firstLine);
    int callLine() const { return callLine_; }  // line of the call being made
    Scope& globals() { return globals_; }
    // A relative path taken from the working folder; absolute paths and input texts of a
    // registered scheme ("opendvd:...") are kept as they are.
    std::string resolvePath(const std::string& path) const;
    void setWorkingDir(const std::string& dir) { workDir_ = dir; }
    const ProbedFile& probe(const std::string& path);

    // The sound of a source named without a track: its sound track n (0, the default, unless
    // set), so that one script evaluated once per track gives every track of its sources.
    void setSoundTrack(int n) { soundTrack_ = n; }
    int soundTrack() const { return soundTrack_; }
    const ProbedStream* defaultSound(const std::string& path);
    // Every source whose sound was taken without a track, with its count of sound tracks.
    struct TakenSound {
        std::string path;
        int tracks = 0;
    };
    const std::vector<TakenSound>& defaultSounds() const { return defaultSounds_; }
    const std::shared_ptr<RunContext>& context() const { return context_; }

private:
    struct Flow {
        bool returned = false;
        Value value;
    };

    void hoist(const Block& block);
    Flow exec(const Block& block, Scope& scope);
    Value eval(const Expr& e, Scope& scope);
    Value binary(const Expr& e, Scope& scope);
    Value call(const std::string& name, std::vector<Value> args, const std::vector<std::string>& names, Scope& scope);
    Value callUser(const FunctionDef& f, std::vector<Value> args, const std::vector<std::string>& names);
    Value callBuiltin(const Builtin& b, std::vector<Value> args, const std::vector<std::string>& names, Scope& scope);
    bool hasFunction(const std::string& name) const;

    std::shared_ptr<RunContext> context_;
    std::string workDir_;
    Scope globals_;
    std::map<std::string, std::shared_ptr<FunctionDef>> functions_;
    std::shared_ptr<Probes> probes_;
    int soundTrack_ = 0;
    std::vector<TakenSound> defaultSounds_;
    int depth_ = 0;
    int callLine_ = 0;
};

}  // namespace avs
