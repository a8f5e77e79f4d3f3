// The fuzz oracle: the requests it expects of each function, and that it
// rejects logs with a wrong order, wrong framing, a read past its limit,
// extra requests or registers a request should not have loaded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/oracle.h"

namespace {

using oracle::ArgView;
using oracle::Call;
using Log = std::vector<wire::Request>;

// The AL answer that means a shell is there. The rows below treat 00h and 01h alike as no shell.
constexpr std::uint8_t FF = 0xFF;

// Function 0 of multiplex number F1h. The answer starts as a copy of what was sent, so AL is the
// one register that can differ.
wire::Request presence(std::uint8_t al)
{
    wire::Request r;
    r.sent.ax = 0xF100;
    r.answered = r.sent;
    r.answered.set_al(al);
    return r;
}

// The part that puts and gets share. BX and the whole answer stay at their defaults until the
// caller fills them in.
wire::Request request(std::uint8_t f, std::uint8_t item, std::uint16_t cx)
{
    wire::Request r;
    r.sent.set_ah(0xF1);
    r.sent.set_al(f);
    r.sent.set_dl(item);
    r.sent.cx = cx;
    return r;
}

// A put carries its value in BL and its end flag in BH on the way in, and the answer hands the
// same registers back.
wire::Request put(std::uint8_t f, std::uint8_t item, std::uint16_t cx, std::uint8_t bl, std::uint8_t bh)
{
    wire::Request r = request(f, item, cx);
    r.sent.set_bl(bl);
    r.sent.set_bh(bh);
    r.answered = r.sent;
    return r;
}

// The answer's value byte and end flag.
wire::Request get(std::uint8_t f, std::uint8_t item, std::uint16_t cx, std::uint8_t bl, std::uint8_t bh)
{
    // BX is set in the answer alone, because a get receives its value and end flag there and sends
    // nothing in them.
    wire::Request r = request(f, item, cx);
    r.answered = r.sent;
    r.answered.set_bl(bl);
    r.answered.set_bh(bh);
    return r;
}

// The first field tags the kind: 1 for a text, 2 for a number, 4 for a logical. Each kind fills
// its own field and leaves the others empty.
ArgView text(std::string bytes)
{
    return ArgView{1, 0, 0, std::move(bytes)};
}
// Keeps the full 16 bits, so the reduction to one byte is left to the plan: 300 has to come out as
// 2Ch.
ArgView number(std::int16_t n)
{
    return ArgView{2, n, 0, {}};
}
ArgView logical(bool b)
{
    return ArgView{4, 0, static_cast<std::int16_t>(b ? 1 : 0), {}};
}

struct Row {
    const char* label;
    Log log;
    bool accepted;
};

// The plan is made once from the call and every log is held against it. An empty verdict means the
// log was accepted; otherwise its text is printed with the failure.
void expect_rows(const Call& call, const std::vector<Row>& rows)
{
    const auto steps = oracle::plan(call);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string verdict = oracle::check(steps, row.log);
        EXPECT_EQ(verdict.empty(), row.accepted) << verdict;
    }
}

TEST(Oracle, SettingRequestsInTheirOrderOnly)
{
    // The first argument goes to item 0 and is sent last, after items 12, 11 and 13 for the other
    // three. The numbers are cut to their low byte: 300 is 012Ch and gives 2Ch, -1 gives FFh.
    const Call clock{"SETCLOCK", {logical(true), number(300), number(-1), logical(false)}, true};
    const Log ok{presence(FF), get(9, 1, 0, 1, 0), put(9, 12, 0, 0x2C, 0), put(9, 11, 0, 0xFF, 0),
                 put(9, 13, 0, 0, 0), put(9, 0, 0, 1, 0)};
    // Each variant below changes one thing in a copy of the good log, so a rejection can be put
    // down to that change. Positions: 0 presence, 1 get, 2 to 5 the puts of items 12, 11, 13 and
    // 0.
    Log swapped = ok;
    std::swap(swapped[2], swapped[5]);
    Log end_flag = ok;
    end_flag[2] = put(9, 12, 0, 0x2C, 1);
    Log value = ok;
    value[3] = put(9, 11, 0, 0x01, 0);
    Log index = ok;
    index[4] = put(9, 13, 1, 0, 0);
    Log extra = ok;
    // Every planned request is present and correct here, so the oracle must also notice what
    // follows the last step.
    extra.push_back(put(9, 14, 0, 5, 0));
    Log missing = ok;
    // Takes out the put of item 13, the false logical: a value of 0 still has to be sent.
    missing.erase(missing.begin() + 4);
    Log no_get = ok;
    no_get.erase(no_get.begin() + 1);
    // The rows without a shell show that the plan ends at the failed check: the log is complete
    // with that one request, and a get after it is rejected, also when AL came back as 01h.
    expect_rows(clock, {
                           {"all four in order", ok, true},
                           {"switch sent first", swapped, false},
                           {"end flag 1 on a setting", end_flag, false},
                           {"wrong value byte", value, false},
                           {"byte index 1", index, false},
                           {"an extra put", extra, false},
                           {"a put left out", missing, false},
                           {"no get before the puts", no_get, false},
                           {"shell absent", {presence(0x00)}, true},
                           {"shell absent, then a get", {presence(0x01), get(9, 1, 0, 0, 0)}, false},
                           {"no presence check", {get(9, 1, 0, 0, 0)}, false},
                       });

    // The first argument is a default ArgView, the second a number. The second makes the put
    // necessary but its 5 is not sent; item 0 receives 0.
    const Call display{"SETDISPLAY", {ArgView{}, number(5)}, true};
    expect_rows(display, {
                             {"any argument sends the first as 0", {presence(FF), get(8, 1, 0, 2, 0), put(8, 0, 0, 0, 0)},
                              true},
                             {"nothing sent", {presence(FF), get(8, 1, 0, 2, 0)}, false},
                         });
}

TEST(Oracle, TextFramingOfAProgramEntry)
{
    // The length is given because the zero byte would otherwise end the text at "a". The second
    // argument is a number where a text belongs, so item 3 gets neither a put nor a presence
    // check.
    const Call program{"SETPROGRAM", {text(std::string("a\0b", 3)), number(1), logical(true)}, true};
    // The first check belongs to the call, the second to the text. The three bytes go at indices 0
    // to 2 and the closing zero at index 3 with end flag 1, while the switch goes as a single byte
    // that carries the end flag itself.
    const Log ok{presence(FF),        presence(FF),      put(1, 2, 0, 'a', 0), put(1, 2, 1, 0, 0),
                 put(1, 2, 2, 'b', 0), put(1, 2, 3, 0, 1), put(1, 4, 0, 1, 1)};
    Log closing_flag = ok;
    closing_flag[5] = put(1, 2, 3, 0, 0);
    Log gap = ok;
    // The third byte is sent at index 3 instead of 2, with the right value, so the index alone is
    // wrong.
    gap[4] = put(1, 2, 3, 'b', 0);
    Log no_closing = ok;
    no_closing.erase(no_closing.begin() + 5);
    Log switch_flag = ok;
    switch_flag[6] = put(1, 4, 0, 1, 0);
    Log zero_ends = ok;
    // The zero inside the text is marked as the end. Only the end flag tells a data byte of zero
    // from the closing one.
    zero_ends[3] = put(1, 2, 1, 0, 1);
    // When the text's own check fails, its puts are left out and the switch still follows. The
    // last row sends a byte after such a check and is rejected.
    expect_rows(program, {
                             {"framed text then switch", ok, true},
                             {"closing byte without end flag", closing_flag, false},
                             {"byte index skips", gap, false},
                             {"closing byte missing", no_closing, false},
                             {"switch with end flag 0", switch_flag, false},
                             {"zero byte taken as the end", zero_ends, false},
                             {"text's own check unanswered", {presence(FF), presence(0x00), put(1, 4, 0, 1, 1)}, true},
                             {"text sent though unanswered",
                              {presence(FF), presence(0x00), put(1, 2, 0, 'a', 0)},
                              false},
                         });
}

TEST(Oracle, SlotReadStopsAtEndFlagOrLimit)
{
    // Slot 13 holds 100 bytes: at most 100 gets, for indices 0 to 99.
    const Call slot{"SETDATA", {number(13)}, true};
    // One presence check for the call and one for the read. There is no second argument, so no
    // write follows.
    Log never_ends{presence(FF), presence(FF)};
    // With the end flag 0 in each answer, the limit alone stops the read.
    for (std::uint16_t i = 0; i < 100; ++i) {
        never_ends.push_back(get(5, 13, i, 'x', 0));
    }
    Log past_limit = never_ends;
    past_limit.push_back(get(5, 13, 100, 'x', 0));
    // Drops the get for index 99. No answer has set the end flag by then, so the read is not
    // finished.
    Log short_read = never_ends;
    short_read.pop_back();
    // The end flag counts as set when it is not zero, so 80h ends the read as 1 does. After a
    // failed check of the read itself, the log is complete without a get.
    expect_rows(slot, {
                          {"limit gets", never_ends, true},
                          {"asks for index limit", past_limit, false},
                          {"stops early", short_read, false},
                          {"end flag 80h ends it",
                           {presence(FF), presence(FF), get(5, 13, 0, 'x', 0), get(5, 13, 1, 0, 0x80)},
                           true},
                          {"reads past the end flag",
                           {presence(FF), presence(FF), get(5, 13, 0, 'x', 1), get(5, 13, 1, 0, 0)},
                           false},
                          {"read's own check unanswered", {presence(FF), presence(0x00)}, true},
                      });

    // With no buffer the slot is not read, but a fitting text is written.
    const Call no_buffer{"SETDATA", {number(3), text("")}, false};
    // An empty text still takes one put, the closing zero at index 0 with end flag 1. The second
    // presence check belongs to the write, as the read is left out together with its own check.
    expect_rows(no_buffer, {
                               {"write only", {presence(FF), presence(FF), put(4, 3, 0, 0, 1)}, true},
                               {"read without a buffer",
                                {presence(FF), presence(FF), get(5, 3, 0, 0, 1), presence(FF), put(4, 3, 0, 0, 1)},
                                false},
                           });
    // Slot 3 takes 256 bytes and the text has 257. It is refused before the write starts, so not
    // even the write's presence check appears.
    const Call too_long{"SETDATA", {number(3), text(std::string(257, 'n'))}, false};
    expect_rows(too_long, {{"text longer than the slot is not sent", {presence(FF)}, true}});
}

TEST(Oracle, RequestsLoadOnlyTheirRegisters)
{
    // No byte of these values is zero, so a register needlessly set to 0 differs from what it held
    // before.
    Registers initial{0x1111, 0x2233, 0x4455, 0x6677, 0x8899, 0xAABB, 0xCCDD};
    // Takes the registers by value and returns the changed copy, so each step can start from an
    // earlier state and leave that state as it was.
    auto after = [](Registers r, auto change) {
        change(r);
        return r;
    };
    wire::Request check{after(initial, [](Registers& r) { r.ax = 0xF100; }), {}};
    check.answered = after(check.sent, [](Registers& r) { r.set_al(0xFF); });
    // Built from the previous answer because registers carry over from one request to the next. A
    // get loads AX, CX and DL; BX must still hold what the check left there.
    wire::Request g{after(check.answered, [](Registers& r) { r.ax = 0xF109; r.cx = 0; r.set_dl(1); }), {}};
    g.answered = after(g.sent, [](Registers& r) { r.set_bl(1); r.set_bh(0); });
    // A put loads BX as well, with the value 5 in BL and the end flag 0 in BH. DH is not loaded
    // and keeps its starting value through all three requests.
    wire::Request p{after(g.answered, [](Registers& r) { r.ax = 0xF109; r.bx = 0x0005; r.cx = 0; r.set_dl(14); }), {}};
    p.answered = p.sent;

    struct Case {
        const char* label;
        Log log;
        bool accepted;
    };
    // Each variant clears one register in the sent half that its request has no reason to load.
    // The values that the request does need stay correct.
    wire::Request check_cx = check;
    check_cx.sent.cx = 0;
    wire::Request get_bx = g;
    get_bx.sent.bx = 0;
    wire::Request put_dh = p;
    put_dh.sent.set_dh(0);
    const Case cases[] = {
        {"as loaded", {check, g, p}, true},
        {"presence check loads CX", {check_cx}, false},
        {"get loads BX", {check, get_bx}, false},
        {"put loads DH", {check, g, put_dh}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The starting registers are passed in because the first request has no earlier answer to
        // be compared with.
        const std::string verdict = oracle::check_registers(initial, c.log);
        EXPECT_EQ(verdict.empty(), c.accepted) << verdict;
    }
}

}  // namespace
