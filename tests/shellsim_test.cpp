// The simulated resident shell, driven through the interrupt as a client
// drives it, register by register.
#include <cstdint>
#include <string>

#include "sim/shellsim/shell.h"
#include "support.h"

namespace {

using support::SENTINEL;

struct Answer {
    std::uint8_t value;
    std::uint8_t end;
};

// Clears the vector before the shell hooks it and after it unhooks.
struct CleanVector {
    CleanVector() { int2f::reset(); }
    ~CleanVector() { int2f::reset(); }
};

class Shellsim : public ::testing::Test {
protected:

    static Registers request(std::uint8_t f, std::uint8_t item, std::uint16_t index, std::uint8_t value,
                             std::uint8_t end)
    {
        Registers& r = cpu_registers();
        r = SENTINEL;
        r.set_ah(0xF1);
        r.set_al(f);
        r.set_dl(item);
        r.cx = index;
        r.set_bl(value);
        r.set_bh(end);
        interrupt_2f();
        return r;
    }
    static void put(std::uint8_t f, std::uint8_t item, std::uint8_t value, std::uint16_t index = 0,
                    std::uint8_t end = 0)
    {
        request(f, item, index, value, end);
    }
    static Answer get(std::uint8_t f, std::uint8_t item, std::uint16_t index = 0)
    {
        const Registers r = request(f, item, index, 0x5A, 0x5A);
        return {r.bl(), r.bh()};
    }
    static void put_text(std::uint8_t f, std::uint8_t item, const std::string& text)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            put(f, item, static_cast<std::uint8_t>(text[i]), static_cast<std::uint16_t>(i), 0);
        }
        put(f, item, 0, static_cast<std::uint16_t>(text.size()), 1);
    }
    // As a client reads: index 0, 1, ... until the end flag or the limit.
    static std::string get_text(std::uint8_t f, std::uint8_t item, std::uint16_t limit)
    {
        std::string text;
        for (std::uint16_t i = 0; i < limit; ++i) {
            const Answer a = get(f, item, i);
            if (a.end != 0) {
                break;
            }
            text.push_back(static_cast<char>(a.value));
        }
        return text;
    }

    CleanVector clean;
    shellsim::ResidentShell shell;
};

TEST_F(Shellsim, AnswersPresenceAndPassesOtherMultiplexNumbersOn)
{
    EXPECT_EQ(request(0, 0, 0, 0, 0).al(), 0xFF);

    Registers sent = SENTINEL;
    sent.ax = 0x1600;
    cpu_registers() = sent;
    interrupt_2f();
    EXPECT_EQ(cpu_registers(), sent);
}

// Every one-byte value starts 0, is written with its put and read back with
// its get, and no two of them share a byte.
TEST_F(Shellsim, OneByteValuesAreKeptApart)
{
    struct Row {
        std::uint8_t f, write_item, read_item;
    };
    const Row rows[] = {{3, 0, 1}, {6, 0, 1}, {7, 0, 1}, {8, 0, 1}, {9, 0, 1}};
    for (const Row& row : rows) {
        EXPECT_EQ(get(row.f, row.read_item).value, 0);
    }
    std::uint8_t value = 0x80;
    for (const Row& row : rows) {
        put(row.f, row.write_item, value++);
    }
    for (std::uint8_t item = 11; item <= 14; ++item) {
        put(9, item, value++);
    }
    value = 0x80;
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.f));
        EXPECT_EQ(get(row.f, row.read_item).value, value);
        EXPECT_EQ(shell.setting(row.f), value++);
    }
    for (std::uint8_t item = 11; item <= 14; ++item) {
        EXPECT_EQ(shell.clock_item(item), value++);
    }
}

TEST_F(Shellsim, DataSlotsHoldTextsInTheStringFraming)
{
    const std::string with_zero("a\0b", 3);
    put_text(4, 3, with_zero);
    put_text(4, 255, "last");
    EXPECT_EQ(shell.slot(3), with_zero);
    EXPECT_EQ(get_text(5, 3, 256), with_zero);
    EXPECT_EQ(get_text(5, 255, 6000), "last");
    EXPECT_EQ(get_text(5, 4, 256), "");

    // Past the text, every index answers the closing byte.
    const Answer past = get(5, 3, 100);
    EXPECT_EQ(past.value, 0);
    EXPECT_EQ(past.end, 1);

    put_text(4, 3, "");
    EXPECT_EQ(shell.slot(3), "");
}

TEST_F(Shellsim, SlotKeepsAtMostItsSize)
{
    struct Row {
        std::uint8_t slot;
        std::size_t size;
    };
    for (Row row : {Row{0, 6000}, Row{1, 6000}, Row{2, 1024}, Row{3, 256}, Row{12, 256}, Row{13, 100},
                    Row{127, 100}, Row{128, 6000}, Row{255, 6000}}) {
        SCOPED_TRACE(int(row.slot));
        EXPECT_EQ(shellsim::slot_size(row.slot), row.size);
        put_text(4, row.slot, std::string(row.size + 5, 'x'));
        EXPECT_EQ(shell.slot(row.slot), std::string(row.size, 'x'));
    }
}

// A text whose bytes come with a gap or a repeat is dropped; the slot keeps
// what it held until a whole text arrives.
TEST_F(Shellsim, TextOutOfOrderIsDropped)
{
    put_text(4, 3, "old");
    struct Row {
        const char* label;
        std::vector<std::uint16_t> indices;
    };
    for (const Row& row : {Row{"gap", {0, 2}}, Row{"repeat", {0, 1, 1}}, Row{"no start", {1, 2}}}) {
        SCOPED_TRACE(row.label);
        for (std::uint16_t i : row.indices) {
            put(4, 3, 'n', i, 0);
        }
        put(4, 3, 0, static_cast<std::uint16_t>(row.indices.size()), 1);
        EXPECT_EQ(shell.slot(3), "old");
    }
    put_text(4, 3, "new");
    EXPECT_EQ(shell.slot(3), "new");
}

TEST_F(Shellsim, ProgramEntrySetsTheFlagThatAReadClears)
{
    EXPECT_EQ(get(2, 1).value, 0);
    put_text(1, 2, "KSIEGA");
    put_text(1, 3, "C:\\FK");
    put(1, 4, 1, 0, 1);
    put(1, 10, 0, 0, 1);
    EXPECT_TRUE(shell.new_program());
    EXPECT_EQ(shell.entry(2), "KSIEGA");
    EXPECT_EQ(shell.entry(3), "C:\\FK");
    EXPECT_EQ(shell.entry(4), std::string(1, '\x01'));
    EXPECT_EQ(shell.entry(10), std::string(1, '\0'));

    EXPECT_EQ(get(2, 1).value, 1);
    EXPECT_EQ(get(2, 1).value, 0);
    // A later item alone is no new entry.
    put_text(1, 6, "Księga");
    EXPECT_FALSE(shell.new_program());
}

// A function or item no client request uses: taken, answered as an empty
// value with the end flag, and nothing changes.
TEST_F(Shellsim, UnservedRequestChangesNothing)
{
    put(3, 0, 7);
    for (auto [f, item] : {std::pair{3, 2}, {1, 0}, {1, 11}, {2, 0}, {9, 5}, {10, 0}, {255, 1}}) {
        SCOPED_TRACE(testing::Message() << f << "," << item);
        const Registers r = request(static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(item), 0, 9, 0);
        EXPECT_EQ(r.bl(), 0);
        EXPECT_EQ(r.bh(), 1);
        EXPECT_EQ(r.ax, 0xF100 | f);
    }
    EXPECT_EQ(shell.setting(3), 7);
    EXPECT_FALSE(shell.new_program());
}

}  // namespace
