// The program entry and the new-program flag.
#include <cstdint>
#include <string>
#include <vector>

#include "lines.h"
#include "support.h"

namespace {

using namespace support;
using lines::Lines;

class Program : public HostTest {
protected:
    // Unless a test scripts otherwise, this peer answers a presence check with FFh.
    testpeer::ScriptedPeer shell;
};

TEST_F(Program, FullEntryGoesInItemOrderWithItem10BeforeItem9)
{
    // Arguments one to seven fill items 2 to 8, the eighth fills item 10 and the ninth item 9. The
    // last two have different values, so an exchange of their items would show in the log.
    const Value result = call("SETPROGRAM", {val(str("AB")), val(str("")), val(lgc(true)), val(lgc(false)),
                                             val(str("C")), val(str(bytes({'D', 0}))), val(lgc(true)),
                                             val(lgc(false)), val(lgc(true))});
    EXPECT_EQ(result, lgc(true));
    // Each of the four texts is preceded by its own presence check, and the first line is the
    // call's. Switches go without a check, as one byte with end flag 01h. The zero byte inside the
    // sixth argument is sent at index 1 as data, and the closing byte follows at index 2.
    const Lines expected{
        "presence -> al=FF",
        "presence -> al=FF",
        "put(1,2) cx=0 bl=41 bh=00",
        "put(1,2) cx=1 bl=42 bh=00",
        "put(1,2) cx=2 bl=00 bh=01",
        "presence -> al=FF",
        "put(1,3) cx=0 bl=00 bh=01",
        "put(1,4) cx=0 bl=01 bh=01",
        "put(1,5) cx=0 bl=00 bh=01",
        "presence -> al=FF",
        "put(1,6) cx=0 bl=43 bh=00",
        "put(1,6) cx=1 bl=00 bh=01",
        "presence -> al=FF",
        "put(1,7) cx=0 bl=44 bh=00",
        "put(1,7) cx=1 bl=00 bh=00",
        "put(1,7) cx=2 bl=00 bh=01",
        "put(1,8) cx=0 bl=01 bh=01",
        "put(1,10) cx=0 bl=00 bh=01",
        "put(1,9) cx=0 bl=01 bh=01",
    };
    EXPECT_EQ(shell.requests(), expected);
}

// The first text goes whatever it is; the other values only when of their
// own kind and passed by value.
TEST_F(Program, ArgumentKinds)
{
    Value text = str("R");
    Value flag = lgc(true);
    // What an empty first text looks like: the call's check, the text's check and a closing byte
    // at index 0.
    const Lines empty_first{"presence -> al=FF", "presence -> al=FF", "put(1,2) cx=0 bl=00 bh=01"};
    const Lines first_a{"presence -> al=FF", "presence -> al=FF", "put(1,2) cx=0 bl=41 bh=00",
                        "put(1,2) cx=1 bl=00 bh=01"};
    struct Row {
        const char* label;
        std::vector<Arg> args;
        Lines expected;
    };
    // A first argument that is missing or not a text is sent as the empty text, so item 2 is
    // always put. Later arguments of the wrong kind leave no trace, not even a presence check. The
    // nine-argument rows therefore expect nothing after the first text, except where the ninth is
    // a logical by value and reaches item 9.
    const Row rows[] = {
        {"no arguments", {}, empty_first},
        {"first a number", {val(num(5))}, empty_first},
        {"first a logical", {val(lgc(true))}, empty_first},
        {"first a date", {val(Value::date({2026, 1, 2}))}, empty_first},
        {"first an array", {val(Value::array({str("A")}))}, empty_first},
        {"first NIL", {Arg::nil()}, empty_first},
        {"first by reference",
         {ref(text)},
         {"presence -> al=FF", "presence -> al=FF", "put(1,2) cx=0 bl=52 bh=00", "put(1,2) cx=1 bl=00 bh=01"}},
        {"texts and switches of the wrong kinds",
         {val(str("A")), val(num(1)), val(num(1)), val(str("1")), val(lgc(true)), val(num(0)), val(str("x")),
          val(num(1)), Arg::nil()},
         first_a},
        {"texts and switches by reference",
         {val(str("A")), ref(text), ref(flag), ref(flag), ref(text), ref(text), ref(flag), ref(flag), ref(flag)},
         first_a},
        {"one switch among absent ones",
         {val(str("A")), Arg::nil(), Arg::nil(), Arg::nil(), Arg::nil(), Arg::nil(), Arg::nil(), Arg::nil(),
          val(lgc(false))},
         {"presence -> al=FF", "presence -> al=FF", "put(1,2) cx=0 bl=41 bh=00", "put(1,2) cx=1 bl=00 bh=01",
          "put(1,9) cx=0 bl=00 bh=01"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        shell.log.clear();
        EXPECT_EQ(call("SETPROGRAM", row.args), lgc(true));
        EXPECT_EQ(shell.requests(), row.expected);
    }
    // The variable was passed by reference in several rows and must come back unchanged.
    EXPECT_EQ(text, str("R"));
}

// A text whose own check finds no shell is left out; the entry goes on and
// still succeeds.
TEST_F(Program, TextWhoseCheckFindsNoShellIsSkipped)
{
    // The answers are used up one per check: the call's, the first text's, then the second text's.
    // The switch makes no check of its own, so it still goes out after the 00h.
    shell.presence = {0xFF, 0xFF, 0x00};
    EXPECT_EQ(call("SETPROGRAM", {val(str("A")), val(str("B")), val(lgc(true))}), lgc(true));
    const Lines expected{"presence -> al=FF",         "presence -> al=FF",         "put(1,2) cx=0 bl=41 bh=00",
                         "put(1,2) cx=1 bl=00 bh=01", "presence -> al=00",         "put(1,4) cx=0 bl=01 bh=01"};
    EXPECT_EQ(shell.requests(), expected);
}

TEST_F(Program, NewProgramFlagIsAnyNonZeroByte)
{
    struct Row {
        std::uint8_t answer;
        bool flag;
    };
    // 80h has its lowest bit clear and must still give true, so the byte is tested as a whole and
    // not by one bit.
    for (Row row : {Row{0x00, false}, Row{0x01, true}, Row{0x80, true}, Row{0xFF, true}}) {
        SCOPED_TRACE(int(row.answer));
        shell.log.clear();
        // The end flag of the answer is not looked at.
        shell.gets = {{row.answer, 0x00}};
        EXPECT_EQ(call("NEWPROGRAM"), lgc(row.flag));
        const Lines log = shell.requests();
        // Stops here if the count is wrong, since the next lines index into the log.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], "presence -> al=FF");
        // Only the start of the line is compared, because the rest of it holds the answer, which
        // changes from row to row.
        EXPECT_TRUE(log[1].starts_with("get(2,1) cx=0 ")) << log[1];
    }
}

TEST_F(Program, NewProgramIgnoresItsArguments)
{
    // The answer 00h makes the expected result false, which also differs from the true that the
    // function returns when no shell is found.
    shell.gets = {{0x00, 0x01}};
    EXPECT_EQ(call("NEWPROGRAM", {val(lgc(true)), val(num(1)), val(str("x"))}), lgc(false));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(shell.requests(), (Lines{"presence -> al=FF", "get(2,1) cx=0 -> bl=00 bh=01"}));
}

}  // namespace
