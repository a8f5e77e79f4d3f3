// The byte format of a fuzz_call input: which public function to call, the
// host's allocator and string-copy setting, the scripted shell's answers and
// the argument list. Every byte string decodes; reading past the end gives
// zero bytes. The format is described in fuzz/README.md; Writer builds inputs
// for the seed corpus and the tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/value.h"
#include "sim/testpeer/peer.h"

namespace fuzzin {

inline constexpr std::array<std::string_view, 13> NAMES{
    "IS_SHELL", "NEWPROGRAM", "SETPROGRAM", "SETDATA",    "SETCONT",   "SETKEYB",  "SETALT",
    "SETDISPLAY", "SETCLOCK", "SETSAVER",   "_CPXCHANGE", "_CPXSTRIP", "SETSHADOW",
};

inline constexpr std::uint8_t LOWER_CASE = 0x80;
inline constexpr std::uint8_t COPY_STRINGS = 0x01;
inline constexpr std::uint8_t FAIL_ALL = 0x02;
inline constexpr std::uint8_t BY_REF = 0x08;

enum Tag : std::uint8_t { NIL = 0, TEXT = 1, NUMBER = 2, LOGICAL = 3, DATE = 4, ARRAY = 5, BLOCK = 6 };

enum NumberForm : std::uint8_t { INT16 = 0, INT32 = 1, DOUBLE = 2, FRACTION = 3 };

struct ArgForm {
    hostsim::Value value;
    bool by_ref = false;
};

struct Case {
    std::string name;
    bool copy_strings = false;
    bool fail_all = false;
    unsigned fail_next = 0;
    std::vector<std::uint8_t> presence;
    std::uint8_t presence_default = 0;
    std::vector<testpeer::GetAnswer> gets;
    // Gets past the scripted ones are answered by byte index: the text's
    // bytes with end flag 0, then `closing` with `end` (0: never ends).
    std::string text;
    std::uint8_t closing = 0;
    std::uint8_t end = 0;
    std::vector<ArgForm> args;
};

Case decode(std::span<const std::uint8_t> input);

// Appends the fields of an input in the order decode reads them.
class Writer {
public:
    Writer& function(std::size_t index, bool lower_case = false);
    Writer& host(bool copy_strings, bool fail_all, std::uint8_t fail_next);
    Writer& presence(std::initializer_list<std::uint8_t> answers, std::uint8_t otherwise);
    Writer& gets(std::initializer_list<testpeer::GetAnswer> answers);
    Writer& served(std::uint16_t length, std::string_view pattern, std::uint8_t closing, std::uint8_t end);
    Writer& arg_count(std::uint8_t count);

    Writer& nil(bool by_ref = false);
    // A text of `length` bytes, `pattern` repeated (zero bytes when empty).
    Writer& text(std::uint16_t length, std::string_view pattern, bool by_ref = false);
    Writer& text(std::string_view bytes, bool by_ref = false);
    Writer& int16(std::int16_t n, bool by_ref = false);
    Writer& int32(std::int32_t n, bool by_ref = false);
    Writer& real(double n, bool by_ref = false);
    // whole + part / 128.
    Writer& fraction(std::int16_t whole, std::int8_t part, bool by_ref = false);
    Writer& logical(bool b, bool by_ref = false);
    Writer& date(std::uint16_t year, std::uint8_t month, std::uint8_t day, bool by_ref = false);
    Writer& array(std::initializer_list<std::int16_t> items, bool by_ref = false);
    Writer& block(bool by_ref = false);

    const std::vector<std::uint8_t>& bytes() const { return out_; }

private:
    Writer& byte(std::uint8_t b);
    Writer& u16(std::uint16_t v);
    Writer& tag(Tag t, bool by_ref, std::uint8_t extra = 0);
    Writer& payload(std::uint16_t length, std::string_view pattern);
    std::vector<std::uint8_t> out_;
};

}  // namespace fuzzin
