// _CPXSTRIP: backspace and escape pairs, control bytes in a row and at the
// end, and undoing the overstrike form.
#include <string>

#include "convert/tables.h"
#include "support.h"

namespace {

using namespace support;

class Strip : public HostTest {
protected:
    struct Outcome {
        std::string text;
        Value removed;
    };

    // Passes four arguments even when a test gives fewer switches: the gaps are filled with nil so
    // that the reference for the count stays fourth. A result that is not a text fails the check
    // and comes back as an empty text, because bytes() is asked only of a text.
    Outcome strip(Value text, std::vector<Arg> switches)
    {
        // No row expects -1, so a count that the call leaves unwritten shows up.
        Value removed = num(-1);
        std::vector<Arg> args{val(std::move(text))};
        for (Arg& a : switches) {
            args.push_back(std::move(a));
        }
        while (args.size() < 3) {
            args.push_back(Arg::nil());
        }
        args.push_back(ref(removed));
        Value result = call("_CPXSTRIP", std::move(args));
        EXPECT_TRUE(result.is(Value::Kind::character));
        return {std::string(result.is(Value::Kind::character) ? result.bytes() : ""), removed};
    }
    Outcome strip(const std::string& text, bool backspace, bool escape)
    {
        return strip(str(text), {val(lgc(backspace)), val(lgc(escape))});
    }
};

constexpr int BS = 0x08;
constexpr int ESC = 0x1B;

TEST_F(Strip, Pairs)
{
    struct Row {
        const char* label;
        std::string text;
        bool backspace;
        bool escape;
        std::string expected;
        double removed;
    };
    // A control byte whose switch is on takes the byte after it along, and both are counted. In BS
    // BS x the second backspace is the first one's partner, so 2 go and x stays. In ESC BS q with
    // the escape switch off, ESC is plain text and BS takes q. A control byte at the end has no
    // partner and counts 1.
    const Row rows[] = {
        {"backspace pair", bytes({'a', BS, ','}), true, false, "a", 2},
        {"backspace switch off", bytes({'a', BS, ','}), false, true, bytes({'a', BS, ','}), 0},
        {"escape pair", bytes({ESC, 'E', 'x'}), false, true, "x", 2},
        {"only the byte after the escape", bytes({ESC, 'W', '1', 'x'}), false, true, "1x", 2},
        {"escape switch off", bytes({ESC, 'E', 'x'}), true, false, bytes({ESC, 'E', 'x'}), 0},
        {"both off", bytes({'a', BS, ',', ESC, 'E'}), false, false, bytes({'a', BS, ',', ESC, 'E'}), 0},
        {"control byte last", bytes({'a', 'b', BS}), true, false, "ab", 1},
        {"two backspaces in a row", bytes({BS, BS, 'x'}), true, false, "x", 2},
        {"backspace then escape", bytes({BS, ESC, 'x'}), true, true, "x", 2},
        {"escape taken by the backspace", bytes({ESC, BS, 'q'}), true, false, bytes({ESC}), 2},
        {"pairs back to back", bytes({BS, 'a', BS, 'b'}), true, false, "", 4},
        {"zero bytes are data", bytes({'a', 0, 'b'}), true, true, bytes({'a', 0, 'b'}), 0},
        {"zero byte after a control byte", bytes({0, ESC, 0, 0}), true, true, bytes({0, 0}), 2},
        {"empty text", "", true, true, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const Outcome out = strip(row.text, row.backspace, row.escape);
        EXPECT_EQ(out.text, row.expected);
        EXPECT_EQ(out.removed, num(row.removed));
    }
}

TEST_F(Strip, ArgumentsOfOtherKinds)
{
    const std::string text = bytes({'a', BS, ',', ESC, 'E'});
    struct Row {
        const char* label;
        Value text;
        std::vector<Arg> switches;
        std::string expected;
        double removed;
    };
    // The last row's argument refers to this value, so it must live as long as rows.
    Value on = lgc(true);
    // A first argument that is not a text gives an empty text and 0, and nil switches act as off.
    // The array is not const because the loop moves each row's switches out, so a row can be used
    // once.
    Row rows[] = {
        {"a number as text", num(8), {val(lgc(true)), val(lgc(true))}, "", 0},
        {"no text", Value{}, {val(lgc(true)), val(lgc(true))}, "", 0},
        {"switches missing", str(text), {}, text, 0},
        {"switch passed by reference", str(text), {ref(on), val(lgc(false))}, bytes({'a', ESC, 'E'}), 2},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.label);
        const Outcome out = strip(row.text, std::move(row.switches));
        EXPECT_EQ(out.text, row.expected);
        EXPECT_EQ(out.removed, num(row.removed));
    }
}

// With the backspace switch on, the overstrike form comes back as the plain
// letters that conversion to table 4 gives.
TEST_F(Strip, UndoesTheOverstrikeForm)
{
    std::string text = "Za";
    text.append(CPX_TABLE_852.begin(), CPX_TABLE_852.end());
    text += bytes({0, 'q'});
    Value added;
    const Value overstrike = call("_CPXCHANGE", {val(str(text)), val(num(2)), val(num(3)), ref(added)});
    const Value plain = call("_CPXCHANGE", {val(str(text)), val(num(2)), val(num(4))});
    // Checked first and fatally: had the conversion added nothing, the strip below would have
    // nothing to undo. The 36 bytes added here are the 36 it must report as removed.
    ASSERT_EQ(added, num(36));

    const Outcome out = strip(overstrike, {val(lgc(true)), val(lgc(false))});
    EXPECT_EQ(str(out.text), plain);
    EXPECT_EQ(out.removed, num(36));
}

TEST_F(Strip, NoBlockKeepsTheText)
{
    const std::string text = bytes({'a', BS, ','});
    // One failed block request is enough: the text that gives "a" and 2 in the Pairs table comes
    // back whole, with 0.
    host.allocator().fail_next(1);
    Outcome out = strip(text, true, true);
    EXPECT_EQ(out.text, text);
    EXPECT_EQ(out.removed, num(0));

    // Above the block limit: never stripped, however many pairs.
    std::string longer(64505, static_cast<char>(BS));
    out = strip(longer, true, true);
    EXPECT_EQ(out.text, longer);
    EXPECT_EQ(out.removed, num(0));

    // At the limit, every byte a control byte: all removed.
    out = strip(std::string(64504, static_cast<char>(ESC)), false, true);
    EXPECT_EQ(out.text, "");
    // 64,504 escapes are 32,252 pairs with both bytes counted, a total above the 32,767 that a
    // signed 16-bit count can hold.
    EXPECT_EQ(out.removed, num(64504));
}

}  // namespace
