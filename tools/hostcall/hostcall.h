// hostcall: runs procedure lines against the library in a stand-in host,
// with the simulated resident shell loaded or not.
#pragma once

#include <cstdio>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/runtime.h"

namespace hostcall {

struct Options {
    enum class Shell { sim, none };
    Shell shell = Shell::sim;
    // Every interrupt 2Fh request to the error stream, one line each.
    bool trace = false;
    // Every host block request fails.
    bool fail_alloc = false;
    // The host copies string arguments before a call.
    bool copy_strings = false;
    // Runs after the library is installed; tests add tables of their own.
    std::function<void(hostsim::Runtime&)> install_extra;
};

struct Source {
    std::string_view text;
    std::string_view file_name;
};

// Exit statuses.
inline constexpr int OK = 0;
inline constexpr int INTERNAL_ERROR = 1;
inline constexpr int BAD_INPUT = 2;

// Runs the sources' statements in order in one host session: the host, the
// interrupt vector and the simulated shell are set up first and torn down at
// the end, so no hostsim::Runtime may exist around the call. Bad input stops
// the run with FILE:LINE:COLUMN: message on err and BAD_INPUT; statements
// before it have run and printed.
int run_sources(std::span<const Source> sources, const Options& options, std::ostream& out, std::ostream& err);
int run_program(std::string_view source, std::string_view file_name, const Options& options, std::ostream& out,
                std::ostream& err);

// The command line without the program name: options, -e statements, and a
// file or "-" for standard input, in (read when neither a file nor -e is
// given). A file or standard input that cannot be read stops the run before
// any statement with "hostcall: cannot read NAME: reason" and BAD_INPUT.
int run_command_line(const std::vector<std::string>& args, std::FILE* in, std::ostream& out, std::ostream& err);

}  // namespace hostcall
