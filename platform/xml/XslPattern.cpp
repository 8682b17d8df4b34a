/*
 * Translates a selection pattern of the XSL dialect into XPath 1.0 text. The pattern is first
 * split into tokens as a whole; Translator then parses them by recursive descent, each method
 * consuming tokens from one shared position and returning XPath text. Errors in the pattern throw
 * DomError with BadPattern. The result may call functions whose names start with sv-, which XPath
 * itself lacks, so whatever evaluates it has to supply them. quoteLiteral stands apart and turns a
 * value into an XPath string for use in a selection.
 */
#include "platform/xml/XslPattern.h"

#include <vector>

#include "platform/xml/DomError.h"
#include "platform/xml/detail/Utf.h"

namespace xml {

namespace {

// Deeper nesting than any real pattern; keeps the recursive parser off the stack limit.
constexpr int kMaxNesting = 64;

enum class Tok { Literal, Number, Name, Star, Op, Dollar, LParen, RParen, LBrack, RBrack, At, Comma, Dot, DotDot, Slash, DSlash, Pipe, Axis, End };

struct Token {
    Tok kind;
    std::string text;
};

[[noreturn]] void fail(std::string_view pattern, const char* why) {
    throw DomError(DomErrorCode::BadPattern, std::string("bad selection pattern (") + why + "): " + std::string(pattern));
}

// Bytes from 0x80 up count as letters, so names in UTF-8 pass through whole without being decoded.
bool nameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
// A hyphen belongs to the name: "a-b" is one name, while "a - b" is a subtraction.
bool nameChar(unsigned char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

std::vector<Token> tokenize(std::string_view p) {
    std::vector<Token> out;
    size_t i = 0;
    auto push = [&out](Tok k, std::string t) { out.push_back({k, std::move(t)}); };
    while (i < p.size()) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '\'' || c == '"') {
            // The literal keeps its quotes, so its text can go into the XPath as it is. There is
            // no escape: the other kind of quote may stand inside, the same kind ends it.
            size_t e = p.find(static_cast<char>(c), i + 1);
            if (e == std::string_view::npos) fail(p, "unterminated literal");
            push(Tok::Literal, std::string(p.substr(i, e - i + 1)));
            i = e + 1;
        } else if (digit(c) || (c == '.' && i + 1 < p.size() && digit(static_cast<unsigned char>(p[i + 1])))) {
            size_t s = i;
            while (i < p.size() && digit(static_cast<unsigned char>(p[i]))) ++i;
            // Both ".5" and "5." are taken as one number. A minus sign is a token of its own,
            // handled by unaryExpr.
            if (i < p.size() && p[i] == '.') {
                ++i;
                while (i < p.size() && digit(static_cast<unsigned char>(p[i]))) ++i;
            }
            push(Tok::Number, std::string(p.substr(s, i - s)));
        } else if (nameStart(c)) {
            size_t s = i;
            while (i < p.size() && nameChar(static_cast<unsigned char>(p[i]))) ++i;
            // prefix:name or prefix:* (but not the axis separator "::")
            if (i + 1 < p.size() && p[i] == ':' && p[i + 1] != ':') {
                ++i;
                if (p[i] == '*') ++i;
                else while (i < p.size() && nameChar(static_cast<unsigned char>(p[i]))) ++i;
            }
            push(Tok::Name, std::string(p.substr(s, i - s)));
        } else if (c == '$') {
            // The dollar signs stay in the text because the parser compares against spellings such
            // as "$and$". Unknown ones are accepted here and rejected in cmpOp.
            size_t e = p.find('$', i + 1);
            if (e == std::string_view::npos) fail(p, "unterminated $operator$");
            push(Tok::Dollar, std::string(p.substr(i, e - i + 1)));
            i = e + 1;
        } else {
            // Two-character spellings have to be tried before single ones, or "<=" would split
            // into "<" and "=", and "||" into two unions. At the last byte substr gives one
            // character and no pair matches.
            auto two = p.substr(i, 2);
            if (two == "//") push(Tok::DSlash, "//"), i += 2;
            else if (two == "..") push(Tok::DotDot, ".."), i += 2;
            else if (two == "::") push(Tok::Axis, "::"), i += 2;
            else if (two == "||") push(Tok::Op, "or"), i += 2;
            else if (two == "&&") push(Tok::Op, "and"), i += 2;
            else if (two == "!=" || two == "<=" || two == ">=") push(Tok::Op, std::string(two)), i += 2;
            else {
                ++i;
                switch (c) {
                case '/': push(Tok::Slash, "/"); break;
                case '|': push(Tok::Pipe, "|"); break;
                case '(': push(Tok::LParen, "("); break;
                case ')': push(Tok::RParen, ")"); break;
                case '[': push(Tok::LBrack, "["); break;
                case ']': push(Tok::RBrack, "]"); break;
                case '@': push(Tok::At, "@"); break;
                case ',': push(Tok::Comma, ","); break;
                case '.': push(Tok::Dot, "."); break;
                case '*': push(Tok::Star, "*"); break;
                case '=': case '<': case '>': case '+': case '-':
                    push(Tok::Op, std::string(1, static_cast<char>(c)));
                    break;
                default: fail(p, "unexpected character");
                }
            }
        }
    }
    // The End token lets peek and next stop on a valid element instead of testing for the end of
    // the vector.
    out.push_back({Tok::End, {}});
    return out;
}

// Text already translated. Building a new Expr from text alone resets the flag, so a combined
// expression no longer counts as a string literal.
struct Expr {
    std::string text;
    bool stringLiteral = false;
};

// One table for every comparison the dialect spells: its XPath form, and whether it
// orders (and so must compare strings as text when a side is a literal).
struct CmpOp {
    // The xpath field may be null only where always is set, because cmpExpr then uses textFunction
    // and does not read it.
    const char* spelling;
    const char* xpath;
    const char* textFunction; // used when a side is a string literal, or always (ieq)
    bool always;
};
constexpr CmpOp kCmpOps[] = {
    {"=", "=", nullptr, false},         {"!=", "!=", nullptr, false},
    {"$eq$", "=", nullptr, false},      {"$ne$", "!=", nullptr, false},
    {"<", "<", "sv-lt", false},         {"<=", "<=", "sv-le", false},
    {">", ">", "sv-gt", false},         {">=", ">=", "sv-ge", false},
    {"$lt$", "<", "sv-lt", false},      {"$le$", "<=", "sv-le", false},
    {"$gt$", ">", "sv-gt", false},      {"$ge$", ">=", "sv-ge", false},
    {"$ieq$", nullptr, "sv-ieq", true}, {"$ine$", nullptr, "sv-ine", true},
};

// Functions of the dialect and their XPath text (called with no arguments).
struct FunctionMap {
    const char* name;
    const char* xpath;
};
// These replace calls with empty parentheses; with arguments the name passes through unchanged.
// The outer parentheses keep the value whole inside a larger expression: "index() * 2" becomes
// "(position()-1) * 2", and the first node has index 0.
constexpr FunctionMap kFunctions[] = {
    {"end", "(position()=last())"},
    {"index", "(position()-1)"},
    {"nodeName", "name()"},
    {"nodeType", "sv-node-type()"},
};

// Before "(" these names begin a node test, which belongs to a step, and not a function call. "pi"
// is the dialect's short form and is written out in step().
bool isNodeType(const std::string& n) { return n == "text" || n == "comment" || n == "node" || n == "processing-instruction" || n == "pi"; }

class Translator {
public:
    Translator(std::string_view pattern) : pattern_(pattern), toks_(tokenize(pattern)) {}

    std::string run() {
        if (peek().kind == Tok::End) fail(pattern_, "empty");
        Expr e = expr();
        // Tokens left over mean the grammar stopped early, as in "a b", where nothing joins the
        // two names.
        if (peek().kind != Tok::End) fail(pattern_, "unexpected token");
        return e.text;
    }

private:
    const Token& peek(size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
    Token next() { return toks_[pos_ < toks_.size() - 1 ? pos_++ : pos_]; }
    // Steps without the bound that next() has, so it must not be asked for End. The bare
    // increments of pos_ elsewhere keep the same rule by matching another kind of token first.
    void expect(Tok k, const char* why) {
        if (peek().kind != k) fail(pattern_, why);
        ++pos_;
    }
    bool isOp(const char* op) const { return peek().kind == Tok::Op && peek().text == op; }
    // Words such as "or" arrive as plain names, and the position decides: "or or or" is an element
    // name, the operator, and an element name again.
    bool isWord(const char* w) const { return peek().kind == Tok::Name && peek().text == w; }

    // Counts the open levels of recursion for as long as the guard lives. Each method that can
    // start a deeper level needs one. A bracket usually costs two, one in predicate and one in
    // expr, so an expression inside 31 nested brackets stands at depth 63 and one bracket deeper
    // fails.
    struct Nest {
        Translator& t;
        explicit Nest(Translator& tr) : t(tr) {
            if (++t.depth_ > kMaxNesting) fail(t.pattern_, "nested too deeply");
        }
        ~Nest() { --t.depth_; }
    };

    // Top of the chain, loosest binding first: or, and, not, comparison, sum, product, minus,
    // union, path. Each level reads its operands through the next one and loops over its own
    // operators.
    Expr expr() {
        Nest guard(*this);
        Expr e = andExpr();
        while (isOp("or") || isWord("or") || (peek().kind == Tok::Dollar && peek().text == "$or$")) {
            ++pos_;
            e = {e.text + " or " + andExpr().text};
        }
        return e;
    }
    Expr andExpr() {
        Expr e = notExpr();
        while (isOp("and") || isWord("and") || (peek().kind == Tok::Dollar && peek().text == "$and$")) {
            ++pos_;
            e = {e.text + " and " + notExpr().text};
        }
        return e;
    }
    // The operand is a whole comparison but stops before "and": "$not$ a = 1 $and$ b" becomes
    // "not(a = 1) and b". The method calls itself without passing through expr, hence its own
    // guard.
    Expr notExpr() {
        if (peek().kind == Tok::Dollar && peek().text == "$not$") {
            ++pos_;
            Nest guard(*this);
            std::string inner = notExpr().text;
            return {std::string("not(").append(inner).append(")")};
        }
        return cmpExpr();
    }
    // Returns null for a token that is no comparison, leaving it to the callers. Each $operator$
    // that follows an operand comes past here, which makes it the place to reject unknown ones.
    const CmpOp* cmpOp() const {
        const Token& t = peek();
        if (t.kind != Tok::Op && t.kind != Tok::Dollar) return nullptr;
        for (const CmpOp& op : kCmpOps)
            if (t.text == op.spelling) return &op;
        if (t.kind == Tok::Dollar && t.text != "$and$" && t.text != "$or$" && t.text != "$not$")
            fail(pattern_, "unknown $operator$");
        return nullptr;
    }
    Expr cmpExpr() {
        Expr e = addExpr();
        while (const CmpOp* op = cmpOp()) {
            ++pos_;
            Expr rhs = addExpr();
            // XPath 1.0 orders with "<" by converting both sides to numbers, which fails for
            // words. So "@n < 'b'" becomes "sv-lt(@n,'b')", while "@n < 5" stays as it is.
            // Equality has no text function and keeps its operator even beside a literal.
            if (op->textFunction && (op->always || e.stringLiteral || rhs.stringLiteral))
                e = {std::string(op->textFunction) + "(" + e.text + "," + rhs.text + ")"};
            else
                e = {e.text + " " + op->xpath + " " + rhs.text};
        }
        return e;
    }
    Expr addExpr() {
        Expr e = mulExpr();
        while (isOp("+") || isOp("-")) {
            // The spaces around the operator matter: without them "a - b" would come out as the
            // single name "a-b".
            std::string op = next().text;
            e = {e.text + " " + op + " " + mulExpr().text};
        }
        return e;
    }
    Expr mulExpr() {
        Expr e = unaryExpr();
        // An operand has just been read, so a star here multiplies; a star where a step is
        // expected is the wildcard.
        while (peek().kind == Tok::Star || isWord("div") || isWord("mod")) {
            std::string op = next().text;
            e = {e.text + " " + op + " " + unaryExpr().text};
        }
        return e;
    }
    Expr unaryExpr() {
        if (isOp("-")) {
            ++pos_;
            Nest guard(*this);
            std::string inner = unaryExpr().text;
            return {std::string("-").append(inner)};
        }
        return unionExpr();
    }
    Expr unionExpr() {
        Expr e = pathExpr();
        while (peek().kind == Tok::Pipe) {
            ++pos_;
            e = {e.text + "|" + pathExpr().text};
        }
        return e;
    }

    bool startsPrimary() const {
        const Token& t = peek();
        if (t.kind == Tok::Literal || t.kind == Tok::Number || t.kind == Tok::LParen) return true;
        return t.kind == Tok::Name && peek(1).kind == Tok::LParen && !isNodeType(t.text);
    }

    Expr pathExpr() {
        std::string out;
        bool literal = false;
        if (startsPrimary()) {
            Expr p = primary();
            out = p.text;
            literal = p.stringLiteral;
            // A predicate or a further path selects nodes, so the literal flag is dropped. For
            // example "(a)[0]/b" is read as the primary "(a)", the predicate "[1]" and the rest
            // "/b".
            while (peek().kind == Tok::LBrack) {
                out += predicate();
                literal = false;
            }
            if (peek().kind != Tok::Slash && peek().kind != Tok::DSlash) return {out, literal};
            out += next().text;
            out += relativePath();
            return {out};
        }
        if (peek().kind == Tok::Slash) {
            out = next().text;
            // A lone "/" is the document root and complete in itself, whereas "//" must be
            // followed by a step.
            if (startsStep()) out += relativePath();
            return {out};
        }
        if (peek().kind == Tok::DSlash) {
            out = next().text;
            return {out + relativePath()};
        }
        return {relativePath()};
    }
    bool startsStep() const {
        Tok k = peek().kind;
        return k == Tok::Dot || k == Tok::DotDot || k == Tok::At || k == Tok::Star || k == Tok::Name;
    }
    std::string relativePath() {
        std::string out = step();
        while (peek().kind == Tok::Slash || peek().kind == Tok::DSlash) {
            out += next().text;
            out += step();
        }
        return out;
    }
    std::string step() {
        Token t = peek();
        // Returns before the predicate loop, since XPath 1.0 allows no predicate on an abbreviated
        // step; ".[0]" therefore ends as an unexpected token in run().
        if (t.kind == Tok::Dot || t.kind == Tok::DotDot) {
            ++pos_;
            return t.text;
        }
        std::string out;
        if (t.kind == Tok::At) {
            ++pos_;
            out = "@";
        } else if (t.kind == Tok::Name && peek(1).kind == Tok::Axis) {
            // The axis name is copied unchecked, so a wrong one comes to light when the XPath is
            // compiled.
            pos_ += 2;
            out = t.text + "::";
        }
        Token test = next();
        if (test.kind == Tok::Star) {
            out += "*";
        } else if (test.kind == Tok::Name && isNodeType(test.text) && peek().kind == Tok::LParen) {
            ++pos_;
            out += test.text == "pi" ? "processing-instruction(" : test.text + "(";
            if (peek().kind == Tok::Literal) out += next().text;
            expect(Tok::RParen, "node test without ')'");
            out += ")";
        } else if (test.kind == Tok::Name) {
            out += test.text;
        } else {
            fail(pattern_, "expected a step");
        }
        while (peek().kind == Tok::LBrack) out += predicate();
        return out;
    }
    std::string predicate() {
        expect(Tok::LBrack, "expected '['");
        Nest guard(*this);
        std::string out;
        // A bare number is a zero-based index in the dialect.
        if (peek().kind == Tok::Number && peek(1).kind == Tok::RBrack) {
            // Adds one because XPath counts from 1: "p[0]" becomes "p[1]". Up to eight digits fit
            // a 32-bit long even after the addition; longer or fractional numbers are left for
            // XPath to add, as in "[1.5+1]". A computed value is not shifted: "p[1+1]" becomes
            // "p[1 + 1]", the second p.
            std::string n = next().text;
            if (n.find('.') == std::string::npos && n.size() < 9)
                out = std::string("[").append(std::to_string(std::stol(n) + 1)).append("]");
            else
                out = std::string("[").append(n).append("+1]");
        } else {
            std::string inner = expr().text;
            out = std::string("[").append(inner).append("]");
        }
        expect(Tok::RBrack, "predicate without ']'");
        return out;
    }
    Expr primary() {
        Token t = next();
        switch (t.kind) {
        case Tok::Literal: return {t.text, true};
        case Tok::Number: return {t.text};
        case Tok::LParen: {
            Expr e = expr();
            expect(Tok::RParen, "'(' without ')'");
            // Parentheses keep the literal flag, so "('b')" is still compared as text.
            return {std::string("(").append(e.text).append(")"), e.stringLiteral};
        }
        case Tok::Name: {
            expect(Tok::LParen, "expected '('");
            for (const FunctionMap& f : kFunctions) {
                if (t.text == f.name && peek().kind == Tok::RParen) {
                    ++pos_;
                    return {f.xpath};
                }
            }
            // Function names outside the table go through as written, with each argument
            // translated as a full expression.
            std::string out = t.text + "(";
            if (peek().kind != Tok::RParen) {
                out += expr().text;
                while (peek().kind == Tok::Comma) {
                    ++pos_;
                    out += ',';
                    out += expr().text;
                }
            }
            expect(Tok::RParen, "call without ')'");
            return {out + ")"};
        }
        default: fail(pattern_, "expected a value");
        }
    }

    // A view used for error messages, so the caller's text has to outlive the translator.
    std::string_view pattern_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

std::string translateXslPattern(std::string_view pattern) { return Translator(pattern).run(); }

// XPath 1.0 strings have no escape character, so the value is wrapped in a quote it does not
// contain. With both kinds inside it is joined from pieces: a'b"c becomes
// concat('a',"'",'b"c','').
std::string quoteLiteral(std::string_view v) {
    if (v.find('\'') == std::string_view::npos) return "'" + std::string(v) + "'";
    if (v.find('"') == std::string_view::npos) return "\"" + std::string(v) + "\"";
    std::string out = "concat(";
    size_t start = 0;
    bool first = true;
    // The bound includes the size so that a value ending in an apostrophe gets a last pass, with
    // an empty part, and leaves through the break.
    while (start <= v.size()) {
        size_t q = v.find('\'', start);
        std::string_view part = v.substr(start, q == std::string_view::npos ? std::string_view::npos : q - start);
        if (!part.empty()) {
            out += (first ? "'" : ",'") + std::string(part) + "'";
            first = false;
        }
        if (q == std::string_view::npos) break;
        out += first ? "\"'\"" : ",\"'\"";
        first = false;
        start = q + 1;
    }
    // concat() needs two arguments at least.
    return out + ",'')";
}

std::string quoteLiteral(std::u16string_view value) { return quoteLiteral(detail::toU8(value)); }

}  // namespace xml
