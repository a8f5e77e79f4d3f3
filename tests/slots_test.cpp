// The data slots: read the slot's text, then replace it with a new text that
// fits, and report through the third argument whether the text went out.
#include <cstdint>
#include <string>
#include <vector>

#include "lines.h"
#include "support.h"

namespace {

using namespace support;
using lines::Lines;

class Slots : public HostTest {
protected:
    testpeer::ScriptedPeer shell;
    Value written = lgc(false);
};

TEST_F(Slots, ReadsThePreviousTextThenWritesTheNewOne)
{
    shell.serve_text(5, 3, bytes({'o', 0, 'd'}));
    EXPECT_EQ(call("SETDATA", {val(num(3)), val(str("ne")), ref(written)}), str(bytes({'o', 0, 'd'})));
    EXPECT_EQ(written, lgc(true));
    const Lines expected{
        "presence -> al=FF",
        "presence -> al=FF",
        "get(5,3) cx=0 -> bl=6F bh=00",
        "get(5,3) cx=1 -> bl=00 bh=00",
        "get(5,3) cx=2 -> bl=64 bh=00",
        "get(5,3) cx=3 -> bl=00 bh=01",
        "presence -> al=FF",
        "put(4,3) cx=0 bl=6E bh=00",
        "put(4,3) cx=1 bl=65 bh=00",
        "put(4,3) cx=2 bl=00 bh=01",
    };
    EXPECT_EQ(shell.requests(), expected);
}

// A shell that never sets the end flag shows the slot size: the read asks
// for exactly size bytes and returns size-1; a new text of size bytes is
// written, one of size+1 refused.
TEST_F(Slots, SlotNumberAndSize)
{
    shell.get_fallback = [](std::uint8_t, std::uint8_t, std::uint16_t) { return testpeer::GetAnswer{'s', 0}; };
    struct Row {
        const char* label;
        Arg slot;
        unsigned item;
        std::size_t size;
    };
    const Row rows[] = {
        {"0", val(num(0)), 0, 6000},       {"1", val(num(1)), 1, 6000},        {"2", val(num(2)), 2, 1024},
        {"3", val(num(3)), 3, 256},        {"12", val(num(12)), 12, 256},      {"13", val(num(13)), 13, 100},
        {"127", val(num(127)), 127, 100},  {"128", val(num(128)), 128, 6000},  {"255", val(num(255)), 255, 6000},
        {"-1", val(num(-1)), 255, 6000},   {"256", val(num(256)), 0, 6000},    {"258", val(num(258)), 2, 1024},
        {"absent", Arg::nil(), 0, 6000},   {"text", val(str("3")), 0, 6000},   {"logical", val(lgc(true)), 0, 6000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string get = "get(5," + std::to_string(row.item) + ") ";
        const std::string put = "put(4," + std::to_string(row.item) + ") ";
        const std::string last = "cx=" + std::to_string(row.size - 1) + " ";
        const std::string closing = "cx=" + std::to_string(row.size) + " bl=00 bh=01";

        shell.log.clear();
        written = lgc(false);
        EXPECT_EQ(call("SETDATA", {row.slot, val(str(std::string(row.size, 'n'))), ref(written)}),
                  str(std::string(row.size - 1, 's')));
        EXPECT_EQ(written, lgc(true));
        Lines log = shell.requests();
        ASSERT_EQ(log.size(), 3 + row.size + row.size + 1);
        EXPECT_EQ(lines::starting(log, get), row.size);
        EXPECT_EQ(log[1 + row.size], get + last + "-> bl=73 bh=00");
        EXPECT_EQ(log[2 + row.size], "presence -> al=FF");
        EXPECT_EQ(lines::starting(log, put), row.size + 1);
        EXPECT_EQ(log.back(), put + closing);

        shell.log.clear();
        EXPECT_EQ(call("SETDATA", {row.slot, val(str(std::string(row.size + 1, 'n'))), ref(written)}),
                  str(std::string(row.size - 1, 's')));
        EXPECT_EQ(written, lgc(false));
        log = shell.requests();
        EXPECT_EQ(log.size(), 2 + row.size);
        EXPECT_EQ(lines::starting(log, get), row.size);
    }
}

// Anything but a text passed by value that fits is not written; the previous
// text is returned all the same.
TEST_F(Slots, NewTextNotWritten)
{
    Value text = str("by reference");
    struct Row {
        const char* label;
        std::vector<Arg> rest;
    };
    const Row rows[] = {
        {"number", {val(num(1))}},
        {"logical", {val(lgc(true))}},
        {"absent", {Arg::nil()}},
        {"by reference", {ref(text)}},
        {"longer than 32,767 bytes", {val(str(std::string(40000, 'x')))}},
    };
    shell.serve_text(5, 3, "old");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        shell.log.clear();
        written = lgc(true);
        std::vector<Arg> args{val(num(3))};
        args.insert(args.end(), row.rest.begin(), row.rest.end());
        args.push_back(ref(written));
        EXPECT_EQ(call("SETDATA", args), str("old"));
        EXPECT_EQ(written, lgc(false));
        EXPECT_EQ(shell.requests().size(), 6u);
        EXPECT_EQ(lines::starting(shell.requests(), "put("), 0u);
    }
}

TEST_F(Slots, EmptySlotAndEmptyNewText)
{
    shell.serve_text(5, 7, "", 0x01, 'q');
    EXPECT_EQ(call("SETDATA", {val(num(7)), val(str("")), ref(written)}), str(""));
    EXPECT_EQ(written, lgc(true));
    const Lines expected{"presence -> al=FF", "presence -> al=FF", "get(5,7) cx=0 -> bl=71 bh=01", "presence -> al=FF",
                         "put(4,7) cx=0 bl=00 bh=01"};
    EXPECT_EQ(shell.requests(), expected);
}

// No arguments: slot 0 is read and nothing is sent to function 4.
TEST_F(Slots, NoArgumentsReadsSlotZero)
{
    shell.serve_text(5, 0, "z");
    EXPECT_EQ(call("SETDATA"), str("z"));
    EXPECT_EQ(shell.requests(),
              (Lines{"presence -> al=FF", "presence -> al=FF", "get(5,0) cx=0 -> bl=7A bh=00",
                     "get(5,0) cx=1 -> bl=00 bh=01"}));
}

// Without a work buffer the slot is not read and the caller receives NIL;
// the new text still goes.
TEST_F(Slots, FailedAllocation)
{
    host.allocator().fail_next(1);
    EXPECT_EQ(call("SETDATA", {val(num(3)), val(str("n")), ref(written)}), Value{});
    EXPECT_EQ(written, lgc(true));
    EXPECT_EQ(host.allocator().requests(), 1u);
    EXPECT_EQ(shell.requests(), (Lines{"presence -> al=FF", "presence -> al=FF", "put(4,3) cx=0 bl=6E bh=00",
                                       "put(4,3) cx=1 bl=00 bh=01"}));
}

// The shell stops answering between the call's check and a transfer's own.
TEST_F(Slots, ShellGoneBeforeATransfer)
{
    shell.serve_text(5, 3, "old");

    // Gone before the read: nothing fetched, the empty text returned.
    shell.presence = {0xFF, 0x00};
    EXPECT_EQ(call("SETDATA", {val(num(3)), val(str("n")), ref(written)}), str(""));
    EXPECT_EQ(written, lgc(true));
    EXPECT_EQ(shell.requests(), (Lines{"presence -> al=FF", "presence -> al=00", "presence -> al=FF",
                                       "put(4,3) cx=0 bl=6E bh=00", "put(4,3) cx=1 bl=00 bh=01"}));

    // Gone before the write: the text did not go out, so the flag is false.
    shell.log.clear();
    shell.presence = {0xFF, 0xFF, 0x00};
    EXPECT_EQ(call("SETDATA", {val(num(3)), val(str("n")), ref(written)}), str("old"));
    EXPECT_EQ(written, lgc(false));
    const Lines log = shell.requests();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log.back(), "presence -> al=00");
    EXPECT_EQ(lines::starting(log, "put("), 0u);
}

}  // namespace
