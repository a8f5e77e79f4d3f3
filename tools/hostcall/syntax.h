// The statements of a procedure line and their expressions, as parsed from
// one line of UTF-8 text. Texts are held in code page 852 already.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/value.h"

namespace hostcall {

// A place in the source: the line from 1 and the byte offset within it; the
// column is worked out from the line only when an error is reported.
struct Pos {
    int line = 0;
    std::size_t offset = 0;
};

// Bad input: reported as FILE:LINE:COLUMN: message.
class BadInput : public std::runtime_error {
public:
    BadInput(Pos at, const std::string& message) : std::runtime_error(message), pos(at) {}
    Pos pos;
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Argument {
    enum class Kind { empty, value, reference };
    Kind kind = Kind::empty;
    Pos pos;
    ExprPtr value;     // Kind::value
    std::string name;  // Kind::reference: the variable
};

struct Expr {
    enum class Kind { literal, variable, call, join, array };
    Kind kind = Kind::literal;
    Pos pos;
    hostsim::Value literal;        // Kind::literal
    std::string name;              // variable or function, as written
    std::vector<Argument> args;    // Kind::call
    std::vector<ExprPtr> items;    // Kind::array items, Kind::join operands
};

struct Statement {
    enum class Kind { none, print, assign, evaluate };
    Kind kind = Kind::none;
    std::string name;  // Kind::assign: the variable
    std::vector<ExprPtr> exprs;
};

// Parses one line (without its line end). Throws BadInput.
Statement parse_line(std::string_view line, int line_number);

// Names of functions and variables compare case-insensitively.
std::string upper(std::string_view s);

// Column of a byte offset within a line: characters before it, plus 1.
int column_of(std::string_view line, std::size_t offset);

}  // namespace hostcall
