// Whole texts over the one-byte requests: the framing of a sent text and the
// end of a read, by end flag or by limit.
#include <cstdint>
#include <string>
#include <vector>

#include "lines.h"
#include "shell/strings.h"
#include "support.h"

namespace {

using namespace support;
using lines::Lines;

// The peer belongs to the derived class, so it is built after HostTest's constructor has reset the
// interrupt state and destroyed before HostTest's destructor resets it again.
class Strings : public HostTest {
protected:
    testpeer::ScriptedPeer shell;
};

TEST_F(Strings, PutSendsEveryByteThenTheClosingByte)
{
    struct Row {
        const char* label;
        const char* text;
        std::uint16_t length;
        Lines expected;
    };
    // Built from numbers because a string made from a literal would stop at the zero byte. It must
    // outlive rows, which keeps only the pointer from data().
    const std::string inner_zero = bytes({0x41, 0x00, 0xC8});
    // A text of n bytes takes n + 2 lines: the presence check, one put for each byte with bh=00,
    // and a closing put at cx=n with bl=00 bh=01. For 41h 00h C8h the text takes cx 0 to 2 and the
    // close cx=3, five lines in all.
    const Row rows[] = {
        {"empty, null text", nullptr, 0, {"presence -> al=FF", "put(4,3) cx=0 bl=00 bh=01"}},
        {"zero byte inside",
         inner_zero.data(),
         3,
         {"presence -> al=FF", "put(4,3) cx=0 bl=41 bh=00", "put(4,3) cx=1 bl=00 bh=00", "put(4,3) cx=2 bl=C8 bh=00",
          "put(4,3) cx=3 bl=00 bh=01"}},
        // The length, not the zero byte after the text, says how many go.
        {"length shorter than the text", "abc", 1,
         {"presence -> al=FF", "put(4,3) cx=0 bl=61 bh=00", "put(4,3) cx=1 bl=00 bh=01"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        shell.log.clear();
        EXPECT_EQ(SHELLPUTSTR(4, 3, row.text, row.length), 1);
        EXPECT_EQ(shell.requests(), row.expected);
    }
}

TEST_F(Strings, PutOfTheLongestTextEndsAtIndex65535)
{
    // 65,535 is the largest length the 16-bit parameter can carry, and the closing byte then takes
    // the last 16-bit index. One presence line, 65,535 text bytes and the close make 65,537 lines.
    const std::string text(65535, 'x');
    EXPECT_EQ(SHELLPUTSTR(1, 7, text.data(), 65535), 1);
    const Lines log = shell.requests();
    ASSERT_EQ(log.size(), 65537u);
    EXPECT_EQ(log[0], "presence -> al=FF");
    EXPECT_EQ(log[1], "put(1,7) cx=0 bl=78 bh=00");
    EXPECT_EQ(log[65535], "put(1,7) cx=65534 bl=78 bh=00");
    EXPECT_EQ(log[65536], "put(1,7) cx=65535 bl=00 bh=01");
    EXPECT_EQ(lines::starting(log, "put(1,7) "), 65536u);
    EXPECT_EQ(lines::starting(log, "put(1,7) cx=65535 "), 1u);
}

TEST_F(Strings, PutWithoutTheShellSendsNothingAndSaysSo)
{
    shell.presence_default = 0x00;
    EXPECT_EQ(SHELLPUTSTR(4, 3, "abc", 3), 0);
    EXPECT_EQ(shell.requests(), Lines{"presence -> al=00"});
}

constexpr std::uint8_t FILL = 0xA5;
constexpr std::size_t GUARD = 16;

// A read into limit bytes followed by guard bytes, all preset to FILL.
class Reads : public Strings {
protected:
    std::int32_t read(std::uint16_t limit)
    {
        // assign replaces the whole buffer, so nothing of an earlier read is left. The sum is
        // taken in size_t: for limit 65535 it is 65,551, which 16 bits cannot hold.
        buffer.assign(std::size_t{limit} + GUARD, FILL);
        return SHELLGETSTR(5, 3, buffer.data(), limit);
    }

    // Bytes from `from` on still hold FILL.
    bool untouched_from(std::size_t from) const
    {
        for (std::size_t i = from; i < buffer.size(); ++i) {
            if (buffer[i] != FILL) {
                return false;
            }
        }
        return true;
    }

    std::vector<std::uint8_t> buffer;
};

TEST_F(Reads, EndByEndFlagOrByLimit)
{
    struct Row {
        const char* label;
        std::string text;
        std::uint8_t end;
        std::uint8_t closing;
        std::uint16_t limit;
        std::int32_t count;
        Lines expected;
        // Buffer bytes 0 to count: the text, then the last answer's byte.
        std::string stored;
    };
    // The nonzero bh values tried, 01h, 80h and FFh, each end the read. The count is the index of
    // the last byte stored: "ab" with limit 3 ends by flag at cx=2 and gives 2, while "abc" with
    // limit 3 runs out at cx=2 and gives 2 as well.
    const Row rows[] = {
        {"end flag on the first answer", "", 0x01, 0x5A, 4, 0,
         {"presence -> al=FF", "get(5,3) cx=0 -> bl=5A bh=01"}, "\x5A"},
        {"end flag 80h; a zero byte is a text byte", bytes({'a', 0}), 0x80, 0x7E, 8, 2,
         {"presence -> al=FF", "get(5,3) cx=0 -> bl=61 bh=00", "get(5,3) cx=1 -> bl=00 bh=00",
          "get(5,3) cx=2 -> bl=7E bh=80"},
         bytes({'a', 0, 0x7E})},
        {"end flag FFh", "b", 0xFF, 0x00, 8, 1,
         {"presence -> al=FF", "get(5,3) cx=0 -> bl=62 bh=00", "get(5,3) cx=1 -> bl=00 bh=FF"}, bytes({'b', 0})},
        {"text of limit-1 bytes", "ab", 0x01, 0x33, 3, 2,
         {"presence -> al=FF", "get(5,3) cx=0 -> bl=61 bh=00", "get(5,3) cx=1 -> bl=62 bh=00",
          "get(5,3) cx=2 -> bl=33 bh=01"},
         "ab\x33"},
        // Index limit is never asked for: the last byte asked is stored but
        // not counted.
        {"text of exactly limit bytes", "abc", 0x01, 0x00, 3, 2,
         {"presence -> al=FF", "get(5,3) cx=0 -> bl=61 bh=00", "get(5,3) cx=1 -> bl=62 bh=00",
          "get(5,3) cx=2 -> bl=63 bh=00"},
         "abc"},
        {"limit 1, no end flag", "abc", 0x01, 0x00, 1, 0, {"presence -> al=FF", "get(5,3) cx=0 -> bl=61 bh=00"},
         "a"},
        {"limit 1, end flag", "", 0x01, 0x44, 1, 0, {"presence -> al=FF", "get(5,3) cx=0 -> bl=44 bh=01"}, "\x44"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        shell.log.clear();
        shell.serve_text(5, 3, row.text, row.end, row.closing);
        EXPECT_EQ(read(row.limit), row.count);
        EXPECT_EQ(shell.requests(), row.expected);
        const std::string stored(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(row.stored.size()));
        EXPECT_EQ(stored, row.stored);
        // The unused part of limit must be untouched as well as the guard: with limit 8 and 3
        // bytes stored, 21 of the 24 bytes still hold FILL.
        EXPECT_TRUE(untouched_from(row.stored.size()));
    }
}

TEST_F(Reads, WithoutTheShellNothingIsReadOrWritten)
{
    shell.presence_default = 0x00;
    // -1 keeps a missing shell apart from an empty text, whose count is 0.
    EXPECT_EQ(read(8), -1);
    EXPECT_EQ(shell.requests(), Lines{"presence -> al=00"});
    EXPECT_TRUE(untouched_from(0));
}

// With the largest limit and no end flag the comparison must not wrap, and a
// count above 32,767 must not come back negative.
TEST_F(Reads, LargestLimitAsksEveryIndexBelowIt)
{
    // Answers each index with its own low byte and bh=0, so the read can stop only at the limit.
    // Index 65534 is FFFEh, hence the FEh in the last line.
    shell.get_fallback = [](std::uint8_t, std::uint8_t, std::uint16_t index) {
        return testpeer::GetAnswer{static_cast<std::uint8_t>(index), 0};
    };
    EXPECT_EQ(read(65535), 65534);
    const Lines log = shell.requests();
    ASSERT_EQ(log.size(), 65536u);
    EXPECT_EQ(log[1], "get(5,3) cx=0 -> bl=00 bh=00");
    EXPECT_EQ(log[65535], "get(5,3) cx=65534 -> bl=FE bh=00");
    for (std::size_t i = 0; i < 65535; ++i) {
        ASSERT_EQ(buffer[i], static_cast<std::uint8_t>(i)) << "byte " << i;
    }
    EXPECT_TRUE(untouched_from(65535));
}

}  // namespace
