// What the resident shell may see of one call of a public function: the
// requests each function makes after its opening presence check, worked out
// from the host's reading of the arguments alone, and a checker that walks a
// recorded request log against them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/int2f.h"
#include "sim/wire/request.h"

namespace oracle {

// One argument as the host operations read it.
struct ArgView {
    int type = 0;
    std::int16_t integer = 0;
    std::int16_t logical = 0;
    // The bytes of a text, by value or by reference; empty for other kinds.
    std::string text;
};

struct Call {
    // The public name in upper case.
    std::string name;
    std::vector<ArgView> args;
    // Whether the first block the call asks for is granted.
    bool block_granted = true;

    // Argument n from 1; an absent one beyond the count.
    const ArgView& arg(std::size_t n) const;
};

enum class StepKind {
    put,       // one byte, index 0
    get,       // one byte, index 0
    put_text,  // presence check, data bytes, closing byte
    get_text,  // presence check, gets from index 0 up to the end flag or limit
};

struct Step {
    StepKind kind;
    std::uint8_t function;
    std::uint8_t item;
    std::uint8_t value = 0;
    std::string text;
    std::uint16_t limit = 0;
};

bool is_shell_function(std::string_view name);

// The requests a shell function makes after an answered presence check, in
// order, each one whose condition holds for these arguments.
std::vector<Step> plan(const Call& call);

// Empty when the log is the opening presence check followed, if the shell
// answered it, by exactly the steps; otherwise what is wrong.
std::string check(const std::vector<Step>& steps, const std::vector<wire::Request>& log);

// Empty when every request loaded only the registers it names and left the
// others as the previous answer (or `initial`) had them.
std::string check_registers(const Registers& initial, const std::vector<wire::Request>& log);

}  // namespace oracle
