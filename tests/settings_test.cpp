// The six one-byte settings: the read before any put, the value bytes, the
// arguments that qualify for a put, and the previous value as returned.
#include <cstdint>
#include <string>
#include <vector>

#include "lines.h"
#include "support.h"

namespace {

using namespace support;
using lines::Lines;

class Settings : public HostTest {
protected:
    testpeer::ScriptedPeer shell;
};

// Every row's get is answered 00h with end flag 01h (the peer's fallback);
// the lines after the presence check and the get are the puts.
TEST_F(Settings, ReadFirstThenPutWhatQualifies)
{
    // Shared by the by-reference rows. SETDISPLAY reads the 7 through the reference and sends it;
    // in the other rows a referenced argument leads to no put.
    Value number = num(7);
    Value flag = lgc(true);
    struct Row {
        const char* label;
        const char* name;
        std::vector<Arg> args;
        // The function number of the expected get. The puts are spelled out in full, because
        // SETSAVER reads function 8 but sends its number to item 14 of function 9.
        std::uint8_t function;
        Lines puts;
    };
    // Numbers lose their fraction first and then keep the low byte: 300 is 012Ch and sends 2Ch,
    // 256 sends 00h, and -7.9 becomes -7, which is F9h. SETDISPLAY sends 0 for a text, a logical
    // or a missing first argument followed by a second. In SETCLOCK and SETSAVER each argument is
    // judged by itself, so a number in the switch's place drops that put and leaves the others.
    const Row rows[] = {
        {"cont true", "SETCONT", {val(lgc(true))}, 3, {"put(3,0) cx=0 bl=01 bh=00"}},
        {"cont false", "SETCONT", {val(lgc(false))}, 3, {"put(3,0) cx=0 bl=00 bh=00"}},
        {"cont number", "SETCONT", {val(num(1))}, 3, {}},
        {"cont by reference", "SETCONT", {ref(flag)}, 3, {}},
        {"keyb 300", "SETKEYB", {val(num(300))}, 6, {"put(6,0) cx=0 bl=2C bh=00"}},
        {"keyb 256", "SETKEYB", {val(num(256))}, 6, {"put(6,0) cx=0 bl=00 bh=00"}},
        {"keyb -1", "SETKEYB", {val(num(-1))}, 6, {"put(6,0) cx=0 bl=FF bh=00"}},
        {"keyb fraction", "SETKEYB", {val(num(-7.9))}, 6, {"put(6,0) cx=0 bl=F9 bh=00"}},
        {"keyb text", "SETKEYB", {val(str("5"))}, 6, {}},
        {"keyb logical", "SETKEYB", {val(lgc(true))}, 6, {}},
        {"keyb by reference", "SETKEYB", {ref(number)}, 6, {}},
        {"alt 200", "SETALT", {val(num(200))}, 7, {"put(7,0) cx=0 bl=C8 bh=00"}},
        {"alt by reference", "SETALT", {ref(number)}, 7, {}},
        {"display number", "SETDISPLAY", {val(num(3))}, 8, {"put(8,0) cx=0 bl=03 bh=00"}},
        {"display text", "SETDISPLAY", {val(str("3"))}, 8, {"put(8,0) cx=0 bl=00 bh=00"}},
        {"display logical", "SETDISPLAY", {val(lgc(true))}, 8, {"put(8,0) cx=0 bl=00 bh=00"}},
        {"display absent first, second given", "SETDISPLAY", {Arg::nil(), val(num(4))}, 8,
         {"put(8,0) cx=0 bl=00 bh=00"}},
        {"display by reference", "SETDISPLAY", {ref(number)}, 8, {"put(8,0) cx=0 bl=07 bh=00"}},
        {"clock all four",
         "SETCLOCK",
         {val(lgc(false)), val(num(12)), val(num(300)), val(lgc(true))},
         9,
         {"put(9,12) cx=0 bl=0C bh=00", "put(9,11) cx=0 bl=2C bh=00", "put(9,13) cx=0 bl=01 bh=00",
          "put(9,0) cx=0 bl=00 bh=00"}},
        {"clock switch alone", "SETCLOCK", {val(lgc(true))}, 9, {"put(9,0) cx=0 bl=01 bh=00"}},
        {"clock number as switch",
         "SETCLOCK",
         {val(num(1)), val(num(2)), val(num(3)), val(lgc(false))},
         9,
         {"put(9,12) cx=0 bl=02 bh=00", "put(9,11) cx=0 bl=03 bh=00", "put(9,13) cx=0 bl=00 bh=00"}},
        {"clock by reference", "SETCLOCK", {ref(flag), ref(number), ref(number), ref(flag)}, 9, {}},
        {"saver both", "SETSAVER", {val(lgc(true)), val(num(5))}, 8,
         {"put(8,0) cx=0 bl=01 bh=00", "put(9,14) cx=0 bl=05 bh=00"}},
        {"saver number alone", "SETSAVER", {val(num(5))}, 8, {}},
        {"saver switch by reference", "SETSAVER", {ref(flag), val(num(-1))}, 8, {"put(9,14) cx=0 bl=FF bh=00"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        shell.log.clear();
        // The result is not looked at here; PreviousValueAsReturned covers it.
        call(row.name, row.args);
        Lines expected{"presence -> al=FF", "get(" + std::to_string(row.function) + ",1) cx=0 -> bl=00 bh=01"};
        // The expected puts are appended after the get, so a put sent before the read would fail
        // the comparison.
        expected.insert(expected.end(), row.puts.begin(), row.puts.end());
        EXPECT_EQ(shell.requests(), expected);
    }
    // Arguments passed by reference are inputs here, and no call may store into them.
    EXPECT_EQ(number, num(7));
    EXPECT_EQ(flag, lgc(true));
}

// Shell present, no argument: the get alone, for every member.
TEST_F(Settings, NoArgumentOnlyReads)
{
    struct Row {
        const char* name;
        const char* get;
    };
    // SETDISPLAY and SETSAVER read the same function, 8.
    for (Row row : {Row{"SETCONT", "get(3,1)"}, Row{"SETKEYB", "get(6,1)"}, Row{"SETALT", "get(7,1)"},
                    Row{"SETDISPLAY", "get(8,1)"}, Row{"SETCLOCK", "get(9,1)"}, Row{"SETSAVER", "get(8,1)"}}) {
        SCOPED_TRACE(row.name);
        shell.log.clear();
        call(row.name);
        // Comparing the whole log also proves that no put was sent, which for SETDISPLAY differs
        // from the 0 it sends once an argument is given.
        EXPECT_EQ(shell.requests(), (Lines{"presence -> al=FF", std::string(row.get) + " cx=0 -> bl=00 bh=01"}));
    }
}

// The previous byte comes back signed from the numeric members and as
// non-zero from the logical ones, whatever the answer's end flag.
TEST_F(Settings, PreviousValueAsReturned)
{
    struct Row {
        std::uint8_t answer;
        double number;
        bool logical;
    };
    // As a signed byte, FFh is -1, 80h is -128 and C8h is 200 - 256 = -56. 7Fh is the largest
    // value that stays positive. 02h and 80h show that the logical result does not depend on the
    // lowest bit.
    const Row rows[] = {{0xFF, -1, true}, {0x80, -128, true}, {0x00, 0, false}, {0xC8, -56, true},
                        {0x02, 2, true},  {0x7F, 127, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.answer));
        for (const char* name : {"SETKEYB", "SETALT", "SETDISPLAY"}) {
            // Scripted anew for each call, since one call takes one answer. The end flag is 80h
            // here and 00h in the loop below, and neither may alter the result.
            shell.gets = {{row.answer, 0x80}};
            // The new value 1 equals none of the answers in the table, so returning it in place of
            // the previous value would fail.
            EXPECT_EQ(call(name, {val(num(1))}), num(row.number)) << name;
        }
        for (const char* name : {"SETCONT", "SETCLOCK", "SETSAVER"}) {
            shell.gets = {{row.answer, 0x00}};
            // The call sends false, so the rows that expect true fail if the new value is returned
            // in place of the previous one.
            EXPECT_EQ(call(name, {val(lgc(false))}), lgc(row.logical)) << name;
        }
    }
}

}  // namespace
