/*
 * Turns script text into a Block of statements in two passes: Lexer scans the whole text into a
 * token vector, then Parser walks that vector by recursive descent. Comments, spaces and line
 * continuations are dropped while lexing, so the parser sees only statements separated by Newline
 * tokens. Each token records the line it started on, and every fault is thrown as ScriptError with
 * that line. Identifiers are compared and stored lower-cased through lowerName, so keywords and
 * names ignore case.
 */
#include "platform/avs/ScriptParser.h"
#include "platform/media/NumericLocale.h"

#include <cctype>
#include <cstdlib>

namespace avs {

std::string lowerName(const std::string& name)
{
    std::string s = name;
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values, which any byte of 0x80 or above gives where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

namespace {

// intValue is filled only for Int tokens and floatValue only for Float tokens; text keeps the
// source spelling, so a hex token's text still starts with '$'.
struct Token {
    enum class Type { Ident, Int, Float, String, Op, Newline, End };
    Type type = Type::End;
    std::string text;
    int64_t intValue = 0;
    double floatValue = 0;
    int line = 0;
};

class Lexer {
public:
    // s_ only refers to the text, so the text must outlive the Lexer; parseScript keeps it alive
    // for the whole call.
    Lexer(const std::string& text, int firstLine) : s_(text), line_(firstLine) {}

    std::vector<Token> run()
    {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '\n') {
                push(Token::Type::Newline, "\n");
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#') {
                // The '\n' is left in place, so the Newline token that ends the statement is still
                // pushed.
                while (pos_ < s_.size() && s_[pos_] != '\n')
                    ++pos_;
            } else if (starts("/*")) {
                skipBlock("/*", "*/", false);
            } else if (starts("[*")) {
                skipBlock("[*", "*]", true);
            } else if (c == '\\') {
                continuation();
            } else if (c == '"') {
                string();
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                number();
            } else if (c == '$') {
                hex();
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t b = pos_;
                while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
                    ++pos_;
                push(Token::Type::Ident, s_.substr(b, pos_ - b));
            } else {
                op();
            }
        }
        // The closing Newline lets the last statement end like every other, and End is the token
        // Parser's peek and next stop at.
        push(Token::Type::Newline, "\n");
        push(Token::Type::End, "");
        // The token vector is moved out, so run gives its result once per Lexer.
        return std::move(tokens_);
    }

private:
    bool starts(const char* p) const { return s_.compare(pos_, std::char_traits<char>::length(p), p) == 0; }

    void push(Token::Type t, std::string text)
    {
        Token tok;
        tok.type = t;
        tok.text = std::move(text);
        tok.line = line_;
        tokens_.push_back(std::move(tok));
    }

    [[noreturn]] void fail(const std::string& m) const { throw ScriptError(m, line_); }

    // level counts open markers. Without nesting, only the first opener counts and the first
    // closer ends the comment. With nesting, "[* a [* b *] c *]" goes to level 1, then 2, then 1,
    // then 0 and returns.
    void skipBlock(const char* open, const char* close, bool nested)
    {
        int level = 0;
        while (pos_ < s_.size()) {
            if (starts(open) && (nested || level == 0)) {
                ++level;
                pos_ += 2;
            } else if (starts(close)) {
                pos_ += 2;
                if (--level == 0)
                    return;
            } else {
                if (s_[pos_] == '\n')
                    ++line_;
                ++pos_;
            }
        }
        fail("unterminated comment");
    }

    // A backslash ending a line or starting the next joins the two lines.
    void continuation()
    {
        size_t p = pos_ + 1;
        while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\t' || s_[p] == '\r'))
            ++p;
        // A trailing backslash skips itself, any spaces and the newline, so no Newline token is
        // pushed and the two lines form one statement.
        if (p >= s_.size() || s_[p] == '\n') {
            pos_ = p < s_.size() ? p + 1 : p;
            ++line_;
            return;
        }
        // A backslash that leads a line removes the Newline token already pushed for the previous
        // line, so "Foo()" followed by a line "\.Bar()" reads as one chained call.
        if (!tokens_.empty() && tokens_.back().type == Token::Type::Newline && lineStartsHere()) {
            tokens_.pop_back();
            ++pos_;
            return;
        }
        fail("unexpected character '\\'");
    }

    // Looks back from the backslash over spaces, tabs and CRs; reaching a newline or the start of
    // the text means only blanks precede it on its line.
    bool lineStartsHere() const
    {
        for (size_t p = pos_; p > 0; --p) {
            char c = s_[p - 1];
            if (c == '\n')
                return true;
            if (c != ' ' && c != '\t' && c != '\r')
                return false;
        }
        return true;
    }

    void string()
    {
        int startLine = line_;
        // Triple quotes are tested first, so '"""' is not read as an empty string followed by a
        // quote. No escapes exist: the text up to the first matching closer is taken as is, so a
        // one-quote string cannot contain '"'.
        const bool triple = starts("\"\"\"");
        const std::string close = triple ? "\"\"\"" : "\"";
        size_t b = pos_ + close.size();
        size_t e = s_.find(close, b);
        if (e == std::string::npos)
            throw ScriptError("unterminated string", startLine);
        std::string text = s_.substr(b, e - b);
        for (char c : text)
            if (c == '\n')
                ++line_;
        pos_ = e + close.size();
        Token tok;
        tok.type = Token::Type::String;
        tok.text = std::move(text);
        // The token keeps the opening line, while line_ advances past any newlines inside the
        // string.
        tok.line = startLine;
        tokens_.push_back(std::move(tok));
    }

    void number()
    {
        size_t b = pos_;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
        bool isFloat = false;
        // A '.' belongs to the number only when a digit follows, so in "3.Foo" the 3 stays an Int
        // and '.' starts a method call; there is no exponent form and no leading-dot form.
        if (pos_ + 1 < s_.size() && s_[pos_] == '.' && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1]))) {
            isFloat = true;
            ++pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                ++pos_;
        }
        std::string text = s_.substr(b, pos_ - b);
        push(isFloat ? Token::Type::Float : Token::Type::Int, text);
        if (isFloat)
            media::parseCDouble(text.c_str(), tokens_.back().floatValue);  // digits and '.'
        else
            tokens_.back().intValue = std::strtoll(text.c_str(), nullptr, 10);
    }

    void hex()
    {
        size_t b = ++pos_;
        while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
        if (pos_ == b)
            fail("'$' must start a hexadecimal number");
        // Example: "$1F" gives text "$1F" and intValue 31; a '$' with no hex digit after it is an
        // error.
        push(Token::Type::Int, s_.substr(b - 1, pos_ - b + 1));
        tokens_.back().intValue = std::strtoll(s_.substr(b, pos_ - b).c_str(), nullptr, 16);
    }

    void op()
    {
        // Two-character operators are tried before single ones, so "==" is not read as two "=" and
        // "++" is not read as two "+".
        static const char* twoChar[] = {"==", "!=", "<>", "<=", ">=", "&&", "||", "++"};
        for (const char* t : twoChar) {
            if (starts(t)) {
                push(Token::Type::Op, t);
                pos_ += 2;
                return;
            }
        }
        char c = s_[pos_];
        static const std::string single = "=<>+-*/%!?:.,(){}";
        if (single.find(c) == std::string::npos)
            fail(std::string("unexpected character '") + c + "'");
        push(Token::Type::Op, std::string(1, c));
        ++pos_;
    }

    const std::string& s_;
    size_t pos_ = 0;
    int line_;
    std::vector<Token> tokens_;
};

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    Block script()
    {
        Block b = block();
        if (peek().type != Token::Type::End)
            fail("unexpected '" + peek().text + "'");
        return b;
    }

private:
    // Lookahead is clamped to the last token, which is End, so peeking past the end never reads
    // out of range; this relies on run always appending End.
    const Token& peek(size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
    // next never moves past the last token, so calling it at the end keeps returning End.
    const Token& next() { return t_[p_ < t_.size() - 1 ? p_++ : p_]; }
    bool isOp(const char* op, size_t ahead = 0) const
    {
        return peek(ahead).type == Token::Type::Op && peek(ahead).text == op;
    }
    bool isWord(const char* w) const
    {
        // Keywords are matched case-insensitively, so "Try", "TRY" and "try" all start a try
        // statement.
        return peek().type == Token::Type::Ident && lowerName(peek().text) == w;
    }
    [[noreturn]] void fail(const std::string& m) const { throw ScriptError(m, peek().line); }
    void expectOp(const char* op)
    {
        if (!isOp(op))
            fail(std::string("expected '") + op + "' but found " + describe(peek()));
        next();
    }
    static std::string describe(const Token& t)
    {
        if (t.type == Token::Type::End)
            return "the end of the script";
        if (t.type == Token::Type::Newline)
            return "the end of the line";
        return "'" + t.text + "'";
    }
    void skipNewlines()
    {
        while (peek().type == Token::Type::Newline)
            next();
    }

    // Statements up to a closing brace or the end.
    Block block()
    {
        Block b;
        while (true) {
            skipNewlines();
            if (peek().type == Token::Type::End || isOp("}"))
                return b;
            b.push_back(statement());
            // Statements must be separated by line breaks: "a = 1 b = 2" fails here. A '}' right
            // after a statement is allowed, so "{ return x }" works on one line.
            if (peek().type != Token::Type::Newline && peek().type != Token::Type::End && !isOp("}"))
                fail("unexpected " + describe(peek()) + " after a statement");
        }
    }

    Block braced()
    {
        // Skipping newlines first allows the opening brace on the line after "try", "catch(...)"
        // or the parameter list.
        skipNewlines();
        expectOp("{");
        Block b = block();
        expectOp("}");
        return b;
    }

    std::string identifier(const char* what)
    {
        if (peek().type != Token::Type::Ident)
            fail(std::string("expected ") + what + " but found " + describe(peek()));
        return lowerName(next().text);
    }

    // Keywords are tested first, then "name =" as an assignment, then an expression. The two-token
    // lookahead cannot confuse "x == y" with an assignment because "==" is a single token.
    Stmt statement()
    {
        Stmt s;
        s.line = peek().line;
        if (isWord("try")) {
            next();
            s.kind = Stmt::Kind::Try;
            s.body = braced();
            skipNewlines();
            if (!isWord("catch"))
                fail("expected 'catch' after the try block");
            next();
            expectOp("(");
            s.name = identifier("a variable name");
            expectOp(")");
            s.handler = braced();
        } else if (isWord("function") && peek(1).type == Token::Type::Ident) {
            next();
            s.kind = Stmt::Kind::Function;
            auto f = std::make_shared<FunctionDef>();
            f->name = identifier("a function name");
            expectOp("(");
            while (!isOp(")")) {
                FunctionDef::Param p;
                p.type = "val";
                std::string first = identifier("a parameter");
                // The first identifier is a type only if a second identifier follows: "clip c, n"
                // gives (clip, c) and (val, n). The loop stops at ')' after a comma, so a trailing
                // comma is accepted.
                if (peek().type == Token::Type::Ident) {
                    p.type = first;
                    p.name = identifier("a parameter name");
                } else {
                    p.name = first;
                }
                static const char* types[] = {"clip", "int", "float", "string", "bool", "val"};
                bool known = false;
                for (const char* t : types)
                    known = known || p.type == t;
                if (!known)
                    fail("unknown parameter type '" + p.type + "'");
                f->params.push_back(p);
                if (!isOp(","))
                    break;
                next();
            }
            expectOp(")");
            f->body = std::make_shared<Block>(braced());
            s.function = std::move(f);
        } else if (isWord("return")) {
            next();
            s.kind = Stmt::Kind::Return;
            // The value is required: a bare "return" fails with "expected a value".
            s.expr = expression();
        } else if (peek().type == Token::Type::Ident && isOp("=", 1)) {
            s.kind = Stmt::Kind::Assign;
            s.name = lowerName(next().text);
            next();
            s.expr = expression();
        } else {
            s.expr = expression();
        }
        return s;
    }

    ExprPtr make(Expr::Kind k, int line, std::string text = {})
    {
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->line = line;
        e->text = std::move(text);
        return e;
    }

    ExprPtr binary(std::string op, ExprPtr a, ExprPtr b, int line)
    {
        auto e = make(Expr::Kind::Binary, line, std::move(op));
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    ExprPtr expression()
    {
        ExprPtr cond = logicalOr();
        if (!isOp("?"))
            return cond;
        // The branches recurse into expression, so the operator is right-associative: "a ? b : c ?
        // d : e" is "a ? b : (c ? d : e)".
        int line = next().line;
        ExprPtr a = expression();
        expectOp(":");
        ExprPtr b = expression();
        auto e = make(Expr::Kind::Ternary, line);
        e->args.push_back(std::move(cond));
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    // sub is a member-function pointer to the next tighter level. The loop builds a left-leaning
    // tree: "1 - 2 - 3" becomes Binary(-, Binary(-, 1, 2), 3). Because the lexer already joined
    // "<=" into one token, at most one operator in ops can match.
    template <typename Next>
    ExprPtr leftAssoc(std::initializer_list<const char*> ops, Next sub)
    {
        ExprPtr left = (this->*sub)();
        while (true) {
            const char* found = nullptr;
            for (const char* o : ops)
                if (isOp(o))
                    found = o;
            if (!found)
                return left;
            int line = next().line;
            left = binary(found, std::move(left), (this->*sub)(), line);
        }
    }

    // Precedence from loosest to tightest: ||, &&, comparisons, additive (with ++),
    // multiplicative, unary. Comparisons chain left to right, so "a < b < c" is "(a < b) < c".
    ExprPtr logicalOr() { return leftAssoc({"||"}, &Parser::logicalAnd); }
    ExprPtr logicalAnd() { return leftAssoc({"&&"}, &Parser::comparison); }
    ExprPtr comparison() { return leftAssoc({"==", "!=", "<>", "<", ">", "<=", ">="}, &Parser::additive); }
    ExprPtr additive() { return leftAssoc({"+", "++", "-"}, &Parser::multiplicative); }
    ExprPtr multiplicative() { return leftAssoc({"*", "/", "%"}, &Parser::unary); }

    ExprPtr unary()
    {
        // Unary operators recurse, so "-!x" nests, and they bind looser than postfix calls: "-a.B"
        // is Unary(-, Call(b, a)).
        if (isOp("-") || isOp("+") || isOp("!")) {
            const Token& t = next();
            auto e = make(Expr::Kind::Unary, t.line, t.text);
            e->args.push_back(unary());
            return e;
        }
        return postfix();
    }

    void callArguments(Expr& call)
    {
        expectOp("(");
        while (!isOp(")")) {
            std::string name;
            // "name = value" marks a named argument; positional ones get an empty name so argNames
            // stays index-aligned with args. A trailing comma before ')' is accepted.
            if (peek().type == Token::Type::Ident && isOp("=", 1)) {
                name = lowerName(next().text);
                next();
            }
            call.argNames.push_back(name);
            call.args.push_back(expression());
            if (!isOp(","))
                break;
            next();
        }
        expectOp(")");
    }

    ExprPtr postfix()
    {
        ExprPtr e = primary();
        while (isOp(".")) {
            int line = next().line;
            std::string name = identifier("a function name after '.'");
            // The receiver becomes the first argument with an empty name, and parentheses are
            // optional, so "c.Trim" is Call(trim, c); chains apply left to right.
            auto call = make(Expr::Kind::Call, line, name);
            call->args.push_back(std::move(e));
            call->argNames.emplace_back();
            if (isOp("("))
                callArguments(*call);
            e = std::move(call);
        }
        return e;
    }

    ExprPtr primary()
    {
        // t stays valid after next(), which only moves the index and never changes the vector.
        const Token& t = peek();
        switch (t.type) {
        case Token::Type::Int: {
            next();
            auto e = make(Expr::Kind::Int, t.line);
            e->intValue = t.intValue;
            return e;
        }
        case Token::Type::Float: {
            next();
            auto e = make(Expr::Kind::Float, t.line);
            e->floatValue = t.floatValue;
            return e;
        }
        case Token::Type::String:
            next();
            return make(Expr::Kind::String, t.line, t.text);
        case Token::Type::Ident: {
            next();
            std::string name = lowerName(t.text);
            // true and false are recognised in any case, so they always yield Bool literals and
            // never names.
            if (name == "true" || name == "false") {
                auto e = make(Expr::Kind::Bool, t.line);
                e->intValue = name == "true";
                return e;
            }
            if (isOp("(")) {
                auto call = make(Expr::Kind::Call, t.line, name);
                callArguments(*call);
                return call;
            }
            return make(Expr::Kind::Name, t.line, name);
        }
        case Token::Type::Op:
            if (t.text == "(") {
                next();
                ExprPtr e = expression();
                expectOp(")");
                return e;
            }
            break;
        default:
            break;
        }
        // Reached for End, Newline and any operator other than '(' where a value must start.
        fail("expected a value but found " + describe(t));
    }

    std::vector<Token> t_;
    size_t p_ = 0;
};

}  // namespace

Block parseScript(const std::string& text, int firstLine)
{
    Lexer lexer(text, firstLine);
    // Lexing finishes over the whole text before parsing begins, so a lexical fault anywhere is
    // reported before any syntax fault.
    Parser parser(lexer.run());
    return parser.script();
}

}  // namespace avs
