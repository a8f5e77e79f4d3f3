// The shell's requests as a peer or a trace sees them: each interrupt 2Fh
// with multiplex number F1h, read back into presence check, put or get by its
// function and item numbers, and written as one line of text.
#pragma once

#include <cstdint>
#include <string>

#include "dos/int2f.h"

namespace wire {

inline constexpr std::uint8_t MULTIPLEX = 0xF1;
inline constexpr std::uint8_t PRESENT = 0xFF;

enum class Kind {
    presence,  // function 0
    put,       // a byte to the shell
    get,       // a byte and an end flag from the shell
    unknown,   // multiplex F1h, but no function and item the client uses
    foreign,   // another multiplex number
};

// Classifies by AH, AL (function) and DL (item) as the client sends them.
Kind classify(const Registers& sent);

struct Request {
    Registers sent;
    Registers answered;
};

// Short form, the one tests compare:
//   presence -> al=FF
//   put(1,2) cx=0 bl=41 bh=01
//   get(5,3) cx=7 -> bl=41 bh=00
//   request(al=0A,dl=01) cx=0
//   int2f ax=1600
std::string describe(const Request& request);

// The short form followed by the registers as sent and as answered.
std::string trace_line(const Request& request);

}  // namespace wire
