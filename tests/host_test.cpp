// The stand-in host: type codes, the string-sharing rule, integer reading,
// stores by reference, string returns, the allocator and the symbol table.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

#include "support.h"

namespace {

using namespace support;

// A public function whose body each test supplies.
std::function<void()> g_probe_body;
// The symbol table holds plain function pointers, which a capturing lambda cannot become, so the
// body reaches this function through the global. Calling it with no body set throws
// std::bad_function_call.
void PROBE()
{
    g_probe_body();
}
// Both names lead to the same function. The second is exactly ten characters long, the most a
// table name may have.
constexpr std::array probe_table{HostSymbol{"PROBE", &PROBE}, HostSymbol{"LONGNAME10", &PROBE}};

class Host : public HostTest {
protected:
    Host() { host.install(probe_table); }
    // The stored body may capture a finished test's locals by reference, so it is dropped here and
    // cannot be called again later.
    ~Host() override { g_probe_body = nullptr; }

    // Sets the body first and then calls PROBE by name, so the body runs inside a real host call
    // and can use the ARG_, STORE_ and RETURN_ functions on args. The result is whatever the body
    // returned, or NIL.
    Value probe(std::function<void()> body, std::vector<Arg> args = {})
    {
        g_probe_body = std::move(body);
        return call("PROBE", std::move(args));
    }
};

TEST_F(Host, TypeCodesByKindWithAndWithoutReference)
{
    struct Row {
        const char* label;
        Value value;
        int code;
    };
    const Row rows[] = {
        {"character", str("ab"), 1},
        {"whole number", num(3), 2},
        {"fraction", num(-7.5), 2},
        {"logical", lgc(true), 4},
        {"date", Value::date({2026, 12, 26}), 8},
        {"array", Value::array({num(1), str("a")}), 512},
        {"NIL", Value{}, 0},
        {"code block", Value::block("{|| NIL}"), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // ref needs a variable to point at, so each row works on a copy of its own.
        Value variable = row.value;
        // No row expects -1, so a body that never ran cannot pass.
        int by_value = -1;
        int by_ref = -1;
        int count = -1;
        int beyond = -1;
        probe(
            [&] {
                by_value = ARG_TYPE(1);
                by_ref = ARG_TYPE(2);
                count = ARG_TYPE(0);
                beyond = ARG_TYPE(3);
            },
            {val(row.value), ref(variable)});
        EXPECT_EQ(by_value, row.code);
        // Passing by reference adds 32 to the code: a text goes from 1 to 33, and NIL from 0 to
        // 32.
        EXPECT_EQ(by_ref, row.code + 32);
        EXPECT_EQ(count, 2);
        // Two arguments are passed, so asking for the third gives 0, the same code as NIL.
        EXPECT_EQ(beyond, 0);
    }
}

TEST_F(Host, StringBytesAreFollowedByZeroAndKeepInnerZeros)
{
    const std::string text = bytes({'a', 0, 'b'});
    std::uint16_t length = 0;
    std::string seen;
    probe(
        [&] {
            length = ARG_LENGTH(1);
            const char* p = ARG_STRING(1);
            // Copies by count, not up to the first zero, and takes one byte more than the length:
            // 3 + 1 = 4 bytes, the last being the closing zero.
            seen.assign(p, length + 1u);
        },
        {val(str(text))});
    EXPECT_EQ(length, 3);
    EXPECT_EQ(seen, text + '\0');
}

TEST_F(Host, NonStringArgumentsReadAsNullEmptyAndZero)
{
    Value number = num(5);
    probe(
        [&] {
            // These four are a logical, NIL, a number by reference and an array. The fifth is the
            // text "1", which must read as integer 0 because texts are not parsed, and 9 lies past
            // the last argument.
            for (int n : {1, 2, 3, 4}) {
                SCOPED_TRACE(n);
                EXPECT_EQ(ARG_STRING(n), nullptr);
                EXPECT_EQ(ARG_LENGTH(n), 0);
            }
            EXPECT_EQ(ARG_INTEGER(1), 0);
            EXPECT_EQ(ARG_INTEGER(5), 0);
            EXPECT_EQ(ARG_LOGICAL(5), 0);
            EXPECT_EQ(ARG_LOGICAL(9), 0);
        },
        {val(lgc(true)), Arg::nil(), ref(number), val(Value::array({})), val(str("1"))});
}

// Writes through ARG_STRING reach every value that shares the storage of an
// argument passed by value, unless the host copies string arguments first.
TEST_F(Host, WritesThroughAStringPassedByValue)
{
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copying string arguments" : "sharing string arguments");
        host.set_copy_strings(copy);
        Value variable = str("abc");
        // The copy shares its bytes with variable, which is what lets the write below show up in
        // both.
        Value alias = variable;
        probe([] { ARG_STRING(1)[1] = 'X'; }, {val(variable)});
        const char* expected = copy ? "abc" : "aXc";
        EXPECT_EQ(variable.bytes(), expected);
        EXPECT_EQ(alias.bytes(), expected);
    }
}

// By reference, the variable gets a private copy first: it alone changes.
TEST_F(Host, WritesThroughAStringPassedByReference)
{
    Value variable = str("abc");
    Value alias = variable;
    probe([] { ARG_STRING(1)[0] = 'Z'; }, {ref(variable)});
    EXPECT_EQ(variable.bytes(), "Zbc");
    EXPECT_EQ(alias.bytes(), "abc");
    EXPECT_FALSE(variable.shares_storage_with(alias));
}

TEST_F(Host, IntegerArgumentsTruncateTowardZeroToLow16Bits)
{
    struct Row {
        double number;
        std::int16_t expected;
    };
    // Truncation comes first, then the low 16 bits are read as signed: 65580 - 65536 = 44, and
    // 32768 becomes -32768. 1e300 gives 0 because a double that large is a multiple of 65536.
    const Row rows[] = {
        {0, 0},          {7.9, 7},         {-7.9, -7},          {300, 300},
        {32767, 32767},  {32768, -32768},  {65535, -1},         {65536, 0},
        {65536 + 44, 44}, {-1, -1},         {-32769, 32767},     {-65536, 0},
        {4294967295.0, -1}, {1e300, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        Value variable = num(row.number);
        // Starts at 1, which no row expects, so a value that was never read shows up.
        std::int16_t by_value = 1;
        std::int16_t by_ref = 1;
        probe(
            [&] {
                by_value = ARG_INTEGER(1);
                by_ref = ARG_INTEGER(2);
            },
            {val(num(row.number)), ref(variable)});
        EXPECT_EQ(by_value, row.expected);
        EXPECT_EQ(by_ref, row.expected);
    }
}

TEST_F(Host, StoresReachOnlyArgumentsPassedByReference)
{
    // The counts above 32767 show that a stored number keeps its full value: 43002 must not come
    // back as -22534, its signed 16-bit reading.
    for (std::int32_t count : {0, 1, 32767, 32768, 43002, 64504}) {
        SCOPED_TRACE(count);
        Value number = Value{};
        Value flag = Value{};
        Value by_value = num(-1);
        Value array = Value::array({num(1)});
        probe(
            [&] {
                // The value comes first and the argument number second. Arguments 3, 4 and 9 are a
                // number by value, an array by reference and one that does not exist; these stores
                // must change nothing and do no harm. The 2 stored into argument 2 becomes plain
                // true.
                STORE_INTEGER(count, 1);
                STORE_LOGICAL(2, 2);
                STORE_INTEGER(count, 3);
                STORE_LOGICAL(1, 4);
                STORE_INTEGER(count, 9);
            },
            {ref(number), ref(flag), val(by_value), ref(array)});
        EXPECT_EQ(number, num(count));
        EXPECT_EQ(flag, lgc(true));
        EXPECT_EQ(by_value, num(-1));
        EXPECT_EQ(array, Value::array({num(1)}));
    }
}

TEST_F(Host, ResultIsNilUnlessReturned)
{
    EXPECT_EQ(probe([] {}), Value{});
    EXPECT_EQ(probe([] { RETURN_INTEGER(-56); }), num(-56));
    EXPECT_EQ(probe([] { RETURN_LOGICAL(2); }), lgc(true));
    EXPECT_EQ(probe([] { RETURN_LOGICAL(0); }), lgc(false));
}

// Both string returns copy: the buffer may be freed at once.
TEST_F(Host, StringReturnsCopy)
{
    const std::string text = bytes({'a', 0, 'b'});
    auto returned = [&](bool with_length) {
        // The block is one byte longer than the text so that the closing zero is copied too.
        // RETURN_STRING stops at the first zero and gives "a", while RETURN_STRING_LEN gives all 3
        // bytes.
        return probe([&] {
            auto* block = static_cast<char*>(BLOCK_ALLOC(text.size() + 1));
            std::memcpy(block, text.c_str(), text.size() + 1);
            if (with_length) {
                RETURN_STRING_LEN(block, 3);
            } else {
                RETURN_STRING(block);
            }
            // Overwritten while the block is still allocated: a host that had kept the pointer
            // would now return '#' bytes. After BLOCK_FREE this write would be invalid.
            std::memset(block, '#', text.size());
            BLOCK_FREE(block);
        });
    };
    EXPECT_EQ(returned(true), str(text));
    EXPECT_EQ(returned(false), str("a"));
    EXPECT_EQ(probe([] { RETURN_STRING(nullptr); }), str(""));
}

TEST_F(Host, StringsLongerThan65535BytesAreRefusedNotCut)
{
    // 65535 is the largest length that fits in the 16 bits ARG_LENGTH is read into here.
    EXPECT_EQ(str(std::string(65535, 'x')).length(), 65535u);
    EXPECT_THROW(str(std::string(65536, 'x')), hostsim::StringTooLong);
}

TEST_F(Host, AllocatorLimitFailuresAndLiveCount)
{
    auto& blocks = host.allocator();
    // 64504 is the largest size granted. A request for no bytes still gives a real block, which
    // counts as live and has to be freed.
    void* largest = BLOCK_ALLOC(64504);
    void* empty = BLOCK_ALLOC(0);
    EXPECT_NE(largest, nullptr);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(BLOCK_ALLOC(64505), nullptr);
    // Cut to 16 bits, 70000 would be 4464 and would succeed, so this shows that the whole size is
    // compared with the limit.
    EXPECT_EQ(BLOCK_ALLOC(70000), nullptr);
    EXPECT_EQ(blocks.live(), 2u);

    // The count is used up by requests: two fail and the third succeeds. fail_all, in contrast,
    // holds until it is switched off.
    blocks.fail_next(2);
    EXPECT_EQ(BLOCK_ALLOC(1), nullptr);
    EXPECT_EQ(BLOCK_ALLOC(1), nullptr);
    void* third = BLOCK_ALLOC(1);
    EXPECT_NE(third, nullptr);

    blocks.fail_all(true);
    EXPECT_EQ(BLOCK_ALLOC(1), nullptr);
    blocks.fail_all(false);

    // Freeing null is allowed and leaves the live count alone, so the three frees below bring it
    // to exactly 0.
    BLOCK_FREE(nullptr);
    for (void* b : {largest, empty, third}) {
        BLOCK_FREE(b);
    }
    EXPECT_EQ(blocks.live(), 0u);
}

TEST_F(Host, NamesResolveCaseInsensitivelyOnTenCharacters)
{
    EXPECT_EQ(host.resolve("probe"), &PROBE);
    // Only the first ten characters count, so this matches LONGNAME10. A shorter name is not
    // completed: "PROB" does not find PROBE.
    EXPECT_EQ(host.resolve("LongName10AndMore"), &PROBE);
    EXPECT_EQ(host.resolve("PROB"), nullptr);
    EXPECT_THROW(call("NOSUCHFUNC"), hostsim::UnknownFunction);
}

TEST_F(Host, SymbolTableRefusesBadAndRepeatedNames)
{
    // Table names must be in capitals, at most ten characters long and not yet installed. The
    // third table clashes with the PROBE that the fixture's constructor installed.
    const HostSymbol lower[] = {{"probe2", &PROBE}};
    const HostSymbol too_long[] = {{"ELEVENCHARS", &PROBE}};
    const HostSymbol repeated[] = {{"PROBE", &PROBE}};
    EXPECT_THROW(host.install(lower), std::invalid_argument);
    EXPECT_THROW(host.install(too_long), std::invalid_argument);
    EXPECT_THROW(host.install(repeated), std::invalid_argument);
}

}  // namespace
