#include "tools/hostcall/syntax.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "tools/hostcall/cp852.h"

namespace hostcall {
namespace {

// Arrays, calls and code blocks nest at most this deep on one line.
constexpr int NESTING_MAX = 64;

// The cast is needed because isalpha is undefined for negative values other than EOF, which bytes
// of UTF-8 characters can be.
bool ident_start(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool ident_char(char c)
{
    return ident_start(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool digit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Pads to four hex digits: 41h gives U+0041, while 1F600h keeps its five.
std::string code_point(char32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// The all-zero date must pass before the range checks, which refuse year 0. The month is checked
// before it indexes days. 29 February passes in 2000, a leap year by the 400 rule, but not in
// 1900.
bool valid_date(int y, int m, int d)
{
    if (y == 0 && m == 0 && d == 0) {
        return true;  // the empty date
    }
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1) {
        return false;
    }
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// offset and length mark the spelling within line_. An end token has length 0 and stands where the
// text stopped, which may be the start of a trailing comment.
struct Token {
    enum class Kind { end, ident, literal, question, assign, lparen, rparen, lbrace, rbrace, comma, plus, at, bar };
    Kind kind = Kind::end;
    std::size_t offset = 0;
    std::size_t length = 0;
    hostsim::Value value;  // Kind::literal
};

class Parser {
public:
    // The comment check has to come first, since advance() scans at once and would refuse the '*'.
    Parser(std::string_view line, int line_number) : line_(line), line_number_(line_number)
    {
        skip_line_comment();
        advance();
    }

    // A blank line gives Kind::none. A leading identifier means an assignment only when :=
    // follows, which takes the lookahead: x := 1 assigns, while x + 1 is evaluated. Tokens left
    // over after the statement are an error.
    Statement statement()
    {
        Statement s;
        if (tok_.kind == Token::Kind::end) {
            return s;
        }
        if (tok_.kind == Token::Kind::question) {
            s.kind = Statement::Kind::print;
            advance();
            // A bare ? is valid and gives a print statement with no expressions.
            if (tok_.kind != Token::Kind::end) {
                s.exprs.push_back(expression());
                while (tok_.kind == Token::Kind::comma) {
                    advance();
                    s.exprs.push_back(expression());
                }
            }
        } else if (tok_.kind == Token::Kind::ident && peek().kind == Token::Kind::assign) {
            s.kind = Statement::Kind::assign;
            s.name = std::string(spelling(tok_));
            if (upper(s.name) == "NIL") {
                fail(tok_, "NIL cannot be assigned");
            }
            // The first call moves from the name to the peeked :=, the second to the first token
            // of the value.
            advance();
            advance();
            s.exprs.push_back(expression());
        } else {
            s.kind = Statement::Kind::evaluate;
            s.exprs.push_back(expression());
        }
        if (tok_.kind != Token::Kind::end) {
            fail(tok_, "syntax error: expected the end of the statement, found " + describe(tok_));
        }
        return s;
    }

private:
    [[noreturn]] void fail_at(std::size_t offset, const std::string& message) const
    {
        throw BadInput(Pos{line_number_, offset}, message);
    }
    [[noreturn]] void fail(const Token& t, const std::string& message) const { fail_at(t.offset, message); }

    Pos pos(const Token& t) const { return Pos{line_number_, t.offset}; }
    std::string_view spelling(const Token& t) const { return line_.substr(t.offset, t.length); }

    std::string describe(const Token& t) const
    {
        if (t.kind == Token::Kind::end) {
            return "the end of the line";
        }
        std::string quoted(1, '\'');
        quoted += spelling(t);
        quoted += '\'';
        return quoted;
    }

    // A '*' as the first thing on a line makes the whole line a comment.
    void skip_line_comment()
    {
        std::size_t i = line_.find_first_not_of(" \t");
        if (i != std::string_view::npos && line_[i] == '*') {
            // Only the leading blanks remain, so the first scan() returns the end token.
            line_ = line_.substr(0, i);
        }
    }

    void advance()
    {
        // A peeked token has to be used up before scanning again, because at_ already stands
        // behind it.
        if (have_peek_) {
            tok_ = std::move(peek_);
            have_peek_ = false;
            return;
        }
        tok_ = scan();
    }

    // Looks one token past tok_ without changing it. The reference is to peek_, which the next
    // advance() moves from.
    const Token& peek()
    {
        if (!have_peek_) {
            peek_ = scan();
            have_peek_ = true;
        }
        return peek_;
    }

    Token scan()
    {
        while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t')) {
            ++at_;
        }
        Token t;
        t.offset = at_;
        // Comment marks inside a text do not get here, as text() consumes the quoted characters
        // itself. Moving at_ to the end makes later scans return the end token again.
        if (at_ >= line_.size() || line_.substr(at_, 2) == "//" || line_.substr(at_, 2) == "&&") {
            at_ = line_.size();
            return t;
        }
        const char c = line_[at_];
        auto single = [&](Token::Kind k) {
            t.kind = k;
            t.length = 1;
            ++at_;
            return t;
        };
        switch (c) {
        case '?':
            return single(Token::Kind::question);
        case '(':
            return single(Token::Kind::lparen);
        case ')':
            return single(Token::Kind::rparen);
        case '{':
            return single(Token::Kind::lbrace);
        case '}':
            return single(Token::Kind::rbrace);
        case ',':
            return single(Token::Kind::comma);
        case '+':
            return single(Token::Kind::plus);
        case '@':
            return single(Token::Kind::at);
        case '|':
            return single(Token::Kind::bar);
        case ':':
            if (line_.substr(at_, 2) == ":=") {
                t.kind = Token::Kind::assign;
                t.length = 2;
                at_ += 2;
                return t;
            }
            break;
        case '"':
        case '\'':
            return text(t);
        case '.':
            return logical(t);
        default:
            // A minus belongs to a number only when a digit follows directly. There is no
            // subtraction: 1 -2 scans as two literals, and statement() refuses the second.
            if (digit(c) || (c == '-' && at_ + 1 < line_.size() && digit(line_[at_ + 1]))) {
                return number(t);
            }
            if (ident_start(c)) {
                std::size_t end = at_;
                while (end < line_.size() && ident_char(line_[end])) {
                    ++end;
                }
                t.kind = Token::Kind::ident;
                t.length = end - at_;
                at_ = end;
                // As a literal token, NIL in any letter case cannot serve as the name of a
                // variable or function.
                if (upper(spelling(t)) == "NIL") {
                    t.kind = Token::Kind::literal;
                }
                return t;
            }
            break;
        }
        unexpected();
    }

    // Needs a character at at_. It decodes a copy of the position, so that a multi-byte character
    // is named whole and the error still points to its first byte.
    [[noreturn]] void unexpected() const
    {
        std::size_t p = at_;
        const std::optional<char32_t> ch = next_utf8(line_, p);
        if (!ch) {
            fail_at(at_, "invalid UTF-8");
        }
        if (*ch >= 0x21 && *ch < 0x7F) {
            fail_at(at_, std::string("syntax error: unexpected '") + static_cast<char>(*ch) + "'");
        }
        fail_at(at_, "syntax error: unexpected character " + code_point(*ch));
    }

    // There are no escapes: the text runs to the next quote of the same kind, so an apostrophe can
    // stand inside double quotes. Each character becomes one byte, and the length limit counts
    // those bytes, not the UTF-8 ones.
    Token text(Token& t)
    {
        const char quote = line_[at_];
        std::string bytes;
        std::size_t p = at_ + 1;
        while (true) {
            if (p >= line_.size()) {
                // Reported at the opening quote, not at the end of the line.
                fail_at(at_, "syntax error: text without its closing quote");
            }
            if (line_[p] == quote) {
                break;
            }
            const std::size_t start = p;
            // Moves p past the character; this is the loop's only step forward.
            const std::optional<char32_t> ch = next_utf8(line_, p);
            if (!ch) {
                fail_at(start, "invalid UTF-8");
            }
            const std::optional<std::uint8_t> code = cp852_from_unicode(*ch);
            if (!code) {
                fail_at(start, "character " + code_point(*ch) + " is not in code page 852");
            }
            bytes.push_back(static_cast<char>(*code));
        }
        if (bytes.size() > hostsim::STRING_MAX) {
            fail_at(at_, "text longer than 65,535 bytes");
        }
        t.kind = Token::Kind::literal;
        t.value = hostsim::Value::string(bytes);
        t.length = p + 1 - at_;
        at_ = p + 1;
        return t;
    }

    // Takes either letter case. Near the end of the line substr yields fewer than three
    // characters, and the comparison then fails.
    Token logical(Token& t)
    {
        const std::string word = upper(line_.substr(at_, 3));
        if (word != ".T." && word != ".F.") {
            unexpected();
        }
        t.kind = Token::Kind::literal;
        t.value = hostsim::Value::logical(word == ".T.");
        t.length = 3;
        at_ += 3;
        return t;
    }

    // Accepts an optional minus, digits, and a point with digits behind it. There is no exponent
    // form, so 1e5 is malformed.
    Token number(Token& t)
    {
        std::size_t end = at_ + (line_[at_] == '-' ? 1 : 0);
        const bool date = line_[end] == '0' && end + 1 < line_.size() && (line_[end + 1] | 0x20) == 'd';
        // A date takes no sign: -0d20240101 goes on as a number and is refused at the d.
        if (date && end == at_) {
            return date_literal(t);
        }
        while (end < line_.size() && digit(line_[end])) {
            ++end;
        }
        // The point is taken only before a digit, so 1. stops ahead of it and is refused below, as
        // is 1.2.3 at its second point.
        if (end + 1 < line_.size() && line_[end] == '.' && digit(line_[end + 1])) {
            ++end;
            while (end < line_.size() && digit(line_[end])) {
                ++end;
            }
        }
        if (end < line_.size() && (ident_char(line_[end]) || line_[end] == '.')) {
            fail_at(at_, "syntax error: malformed number");
        }
        double n = 0;
        const auto [ptr, ec] = std::from_chars(line_.data() + at_, line_.data() + end, n);
        if (ec != std::errc() || ptr != line_.data() + end) {
            fail_at(at_, "number out of range");
        }
        t.kind = Token::Kind::literal;
        // Turns negative zero into plain zero, so -0 and 0 give the same value.
        t.value = hostsim::Value::number(n == 0 ? 0.0 : n);
        t.length = end - at_;
        at_ = end;
        return t;
    }

    // 0dYYYYMMDD
    Token date_literal(Token& t)
    {
        const std::size_t first = at_ + 2;
        std::size_t end = first;
        // Takes the whole run of identifier characters, so a ninth digit or a stray letter spoils
        // the date instead of starting another token.
        while (end < line_.size() && ident_char(line_[end])) {
            ++end;
        }
        const std::string_view digits = line_.substr(first, end - first);
        bool all_digits = digits.size() == 8;
        for (char c : digits) {
            all_digits = all_digits && digit(c);
        }
        if (!all_digits) {
            fail_at(at_, "syntax error: a date is written 0dYYYYMMDD");
        }
        // For 20240315, field(4, 2) reads 0 and then 0 * 10 + 3, giving month 3.
        auto field = [&](std::size_t from, std::size_t count) {
            int v = 0;
            for (std::size_t i = from; i < from + count; ++i) {
                v = v * 10 + (digits[i] - '0');
            }
            return v;
        };
        const hostsim::Date d{field(0, 4), field(4, 2), field(6, 2)};
        if (!valid_date(d.year, d.month, d.day)) {
            fail_at(at_, "no such date");
        }
        t.kind = Token::Kind::literal;
        t.value = hostsim::Value::date(d);
        t.length = end - at_;
        at_ = end;
        return t;
    }

    // Steps past the token if it has the wanted kind, and otherwise throws; what is the wording
    // for the message.
    void expect(Token::Kind kind, const char* what)
    {
        if (tok_.kind != kind) {
            fail(tok_, std::string("syntax error: expected ") + what + ", found " + describe(tok_));
        }
        advance();
    }

    // Counts one level of nesting in depth_ for as long as it lives, which bounds the recursion.
    // Each call and each brace takes one, so f({1}) reaches 2. Level 64 is accepted and level 65
    // refused.
    struct Nest {
        explicit Nest(Parser& p, const Token& t) : parser(p)
        {
            if (++parser.depth_ > NESTING_MAX) {
                parser.fail(t, "syntax error: nested too deep");
            }
        }
        ~Nest() { --parser.depth_; }
        Parser& parser;
    };

    // Joins are kept flat, one node for a whole run of '+', so that a long
    // run costs no depth.
    ExprPtr expression()
    {
        // A lone operand is returned as it is; 1 + 2 + 3 becomes one join with three items.
        ExprPtr first = primary();
        if (tok_.kind != Token::Kind::plus) {
            return first;
        }
        auto join = std::make_unique<Expr>();
        join->kind = Expr::Kind::join;
        // Has to be read before first is moved into items on the next line.
        join->pos = first->pos;
        join->items.push_back(std::move(first));
        while (tok_.kind == Token::Kind::plus) {
            advance();
            join->items.push_back(primary());
        }
        return join;
    }

    // Parses one operand and leaves tok_ on the token behind it. Parentheses appear only after a
    // function name, so (1) is refused here.
    ExprPtr primary()
    {
        auto e = std::make_unique<Expr>();
        e->pos = pos(tok_);
        switch (tok_.kind) {
        case Token::Kind::literal:
            e->literal = tok_.value;
            advance();
            return e;
        case Token::Kind::ident:
            e->name = std::string(spelling(tok_));
            advance();
            if (tok_.kind == Token::Kind::lparen) {
                e->kind = Expr::Kind::call;
                // Made while tok_ is still the parenthesis, so that too deep nesting is reported
                // there.
                Nest nest(*this, tok_);
                advance();
                arguments(*e);
            } else {
                e->kind = Expr::Kind::variable;
            }
            return e;
        case Token::Kind::lbrace: {
            Nest nest(*this, tok_);
            const std::size_t start = tok_.offset;
            advance();
            if (tok_.kind == Token::Kind::bar) {
                block(*e, start);
            } else {
                array(*e);
            }
            return e;
        }
        default:
            fail(tok_, "syntax error: expected an expression, found " + describe(tok_));
        }
    }

    // Starts behind the opening parenthesis and consumes the closing one. f() has no arguments,
    // but a place left blank beside a comma counts as Kind::empty: f(,1) has an empty one and a
    // value, f(1,) a value and an empty one.
    void arguments(Expr& call)
    {
        if (tok_.kind == Token::Kind::rparen) {
            advance();
            return;
        }
        while (true) {
            Argument a;
            a.pos = pos(tok_);
            if (tok_.kind == Token::Kind::at) {
                advance();
                if (tok_.kind != Token::Kind::ident) {
                    fail(tok_, "syntax error: expected a variable after '@', found " + describe(tok_));
                }
                a.kind = Argument::Kind::reference;
                a.name = std::string(spelling(tok_));
                advance();
            } else if (tok_.kind != Token::Kind::comma && tok_.kind != Token::Kind::rparen) {
                a.kind = Argument::Kind::value;
                a.value = expression();
            }
            call.args.push_back(std::move(a));
            if (tok_.kind == Token::Kind::rparen) {
                advance();
                return;
            }
            expect(Token::Kind::comma, "',' or ')'");
        }
    }

    // Items cannot be left out as arguments can: {} is an empty array, but in {1,} expression()
    // meets the brace and fails.
    void array(Expr& e)
    {
        e.kind = Expr::Kind::array;
        if (tok_.kind == Token::Kind::rbrace) {
            advance();
            return;
        }
        e.items.push_back(expression());
        while (tok_.kind == Token::Kind::comma) {
            advance();
            e.items.push_back(expression());
        }
        expect(Token::Kind::rbrace, "',' or '}'");
    }

    // {|params| expression}: checked for its syntax and kept as source text.
    void block(Expr& e, std::size_t start)
    {
        // Skips the first bar. With no parameters the second follows directly, so {|| 1} scans as
        // two bar tokens.
        advance();
        if (tok_.kind == Token::Kind::ident) {
            advance();
            while (tok_.kind == Token::Kind::comma) {
                advance();
                expect(Token::Kind::ident, "a parameter name");
            }
        }
        expect(Token::Kind::bar, "'|'");
        // The resulting tree is dropped; the call checks the syntax and brings tok_ to the closing
        // brace.
        expression();
        if (tok_.kind != Token::Kind::rbrace) {
            fail(tok_, "syntax error: expected '}', found " + describe(tok_));
        }
        // The + 1 takes in the closing brace, whose offset must be read before advance() replaces
        // tok_. The node keeps its default kind, literal.
        e.literal = hostsim::Value::block(std::string(line_.substr(start, tok_.offset + 1 - start)));
        advance();
    }

    // A view of the caller's text, which has to outlive the parser; token offsets count from its
    // start.
    std::string_view line_;
    int line_number_;
    // The next byte to scan, behind peek_ while one is held and otherwise behind tok_.
    std::size_t at_ = 0;
    Token tok_;
    Token peek_;
    bool have_peek_ = false;
    int depth_ = 0;
};

}  // namespace

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. After one two-byte
// character, offset 2 gives column 2. An offset past the end counts as the end.
int column_of(std::string_view line, std::size_t offset)
{
    int column = 1;
    for (std::size_t i = 0; i < offset && i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return column;
}

// Each line gets a fresh Parser, so no state carries over from one line to the next.
Statement parse_line(std::string_view line, int line_number)
{
    return Parser(line, line_number).statement();
}

}  // namespace hostcall
