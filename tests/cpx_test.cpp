// _CPXCHANGE: the letter tables, conversion between them, the overstrike form
// and its counts, the block limit and failed allocations.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "convert/cpx.h"
#include "convert/tables.h"
#include "support.h"

namespace {

using namespace support;

// The 18 letters in table order, in code page 852.
const std::string LETTERS_852(CPX_TABLE_852.begin(), CPX_TABLE_852.end());

// Builds the string from the whole range, so its length is the number of table entries whatever
// the byte values.
std::string as_text(const CpxTable& table)
{
    return {table.begin(), table.end()};
}

// Drives _CPXCHANGE through the host's call interface, so argument reading, the returned string
// and the stored count are tested together. Tests that need odd argument lists use call directly.
class Change : public HostTest {
protected:
    // What one call leaves behind: the returned text, and the by-reference variable that receives
    // the number of bytes the overstrike form added.
    struct Outcome {
        std::string text;
        Value added;
    };

    // The count variable starts as a value the function never stores, so a
    // missing store shows.
    Outcome change(Value text, double source, double target)
    {
        Value added = num(-1);
        // The count goes in by reference because a value argument would not bring the store back.
        // Code page numbers are passed as doubles, which lets a test try fractions and numbers
        // beyond 16 bits.
        Value result = call("_CPXCHANGE", {val(std::move(text)), val(num(source)), val(num(target)), ref(added)});
        EXPECT_TRUE(result.is(Value::Kind::character));
        // EXPECT_TRUE does not end the function, so a result of another kind is turned into an
        // empty text here instead of being asked for its bytes.
        return {std::string(result.is(Value::Kind::character) ? result.bytes() : ""), added};
    }
    Outcome change(const std::string& text, double source, double target)
    {
        return change(str(text), source, target);
    }
};

// Entries as the letter table lists them, one row per letter, in the order
// of the code page numbers 1 to 6.
TEST(CpxTables, EntriesPerLetter)
{
    struct Row {
        const char* letter;
        std::array<int, 6> entries;
    };
    // A byte means a letter only together with its table: 86h is ą in the first column but ć in
    // the second. The third and fourth columns also repeat values within themselves, such as 7Ah
    // for both ź and ż, so reading back from them is ambiguous.
    const Row rows[] = {
        {"ą", {0x86, 0xA5, 0x2C, 0x61, 0xB1, 0xB9}}, {"ć", {0x8D, 0x86, 0x27, 0x63, 0xE6, 0xE6}},
        {"ę", {0x91, 0xA9, 0x2C, 0x65, 0xEA, 0xEA}}, {"ł", {0x92, 0x88, 0x2F, 0x6C, 0xB3, 0xB3}},
        {"ń", {0xA4, 0xE4, 0x27, 0x6E, 0xF1, 0xF1}}, {"ó", {0xA2, 0xA2, 0x27, 0x6F, 0xF3, 0xF3}},
        {"ś", {0x9E, 0x98, 0x27, 0x73, 0xB6, 0x9C}}, {"ź", {0xA6, 0xAB, 0x27, 0x7A, 0xBC, 0x9F}},
        {"ż", {0xA7, 0xBE, 0x27, 0x7A, 0xBF, 0xBF}}, {"Ą", {0x8F, 0xA4, 0x2C, 0x41, 0xA1, 0xA5}},
        {"Ć", {0x95, 0x8F, 0x27, 0x43, 0xC6, 0xC6}}, {"Ę", {0x90, 0xA8, 0x2C, 0x45, 0xCA, 0xCA}},
        {"Ł", {0x9C, 0x9D, 0x2F, 0x4C, 0xA3, 0xA3}}, {"Ń", {0xA5, 0xE3, 0x27, 0x4E, 0xD1, 0xD1}},
        {"Ó", {0xA3, 0xE0, 0x27, 0x4F, 0xD3, 0xD3}}, {"Ś", {0x98, 0x97, 0x27, 0x53, 0xA6, 0x8C}},
        {"Ź", {0xA0, 0x8D, 0x27, 0x5A, 0xAC, 0x8F}}, {"Ż", {0xA1, 0xBD, 0x27, 0x5A, 0xAF, 0xAF}},
    };
    for (std::size_t k = 0; k < CPX_LETTERS; ++k) {
        SCOPED_TRACE(rows[k].letter);
        // The index runs from 0 while code page numbers run from 1, so the table for number 2 is
        // CPX_TABLES[1].
        for (std::size_t page = 0; page < 6; ++page) {
            SCOPED_TRACE(testing::Message() << "code page number " << page + 1);
            EXPECT_EQ(CPX_TABLES[page][k], rows[k].entries[page]);
        }
    }
}

// Tables 2, 5 and 6 are the published code pages: iconv, given the letters
// in UTF-8, gives the same bytes.
TEST(CpxTables, PublishedCodePagesAgree)
{
    // These letters must stand in table order, because the converted string is compared with the
    // table byte by byte.
    const std::string letters = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
    struct Row {
        const char* charset;
        const CpxTable& table;
    };
    for (const Row& row : {Row{"CP852", CPX_TABLE_852}, Row{"ISO-8859-2", CPX_TABLE_ISO_8859_2},
                           Row{"CP1250", CPX_TABLE_WINDOWS_1250}}) {
        SCOPED_TRACE(row.charset);
        iconv_t cd = iconv_open(row.charset, "UTF-8");
        // A failed open leaves no descriptor to use or close, so the test has to stop here rather
        // than carry on as EXPECT would.
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
        // iconv takes a pointer to non-const input and moves it forward, so each round works on
        // its own copy of the letters.
        std::string in = letters;
        std::string out(64, '\0');
        char* ip = in.data();
        char* op = out.data();
        std::size_t in_left = in.size();
        std::size_t out_left = out.size();
        EXPECT_NE(iconv(cd, &ip, &in_left, &op, &out_left), static_cast<std::size_t>(-1));
        iconv_close(cd);
        // iconv lowers out_left by what it wrote. Eighteen one-byte letters leave 46 of the 64
        // bytes, and the resize cuts the string to 18.
        out.resize(out.size() - out_left);
        EXPECT_EQ(out, as_text(row.table));
    }
}

TEST_F(Change, FourLettersToEveryTarget)
{
    const std::string zolc = bytes({0xBD, 0xA2, 0x88, 0x86});
    struct Row {
        int target;
        std::string expected;
        double added;
    };
    // Target 3 writes each letter as its plain form, a backspace (08h) and its mark: BDh becomes
    // 5A 08 27. Four letters gain two bytes each, hence the count of 8. The other targets replace
    // byte for byte and add nothing.
    const Row rows[] = {
        {0, zolc, 0},
        {1, bytes({0xA1, 0xA2, 0x92, 0x8D}), 0},
        {2, zolc, 0},
        {3, bytes({0x5A, 0x08, 0x27, 0x6F, 0x08, 0x27, 0x6C, 0x08, 0x2F, 0x63, 0x08, 0x27}), 8},
        {4, "Zolc", 0},
        {5, bytes({0xAF, 0xF3, 0xB3, 0xE6}), 0},
        {6, bytes({0xAF, 0xF3, 0xB3, 0xE6}), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "to " << row.target);
        const Outcome out = change(zolc, 2, row.target);
        EXPECT_EQ(out.text, row.expected);
        EXPECT_EQ(out.added, num(row.added));
    }
}

// Every letter of every table converts to the same letter of every other
// table, text around it untouched; from table 3 or 4 a byte held twice
// converts as the first letter that holds it.
TEST_F(Change, EveryLetterBetweenEveryPairOfTables)
{
    for (int source = 1; source <= 6; ++source) {
        const CpxTable& from = CPX_TABLES[static_cast<std::size_t>(source - 1)];
        // Target 3 is left out because it writes three bytes per letter, while the expected text
        // here is built with one.
        for (int target : {1, 2, 4, 5, 6}) {
            SCOPED_TRACE(testing::Message() << source << " to " << target);
            std::string expected = "<";
            for (std::size_t k = 0; k < CPX_LETTERS; ++k) {
                // Finds the first letter holding the same byte. In table 3 the comma of ę (index
                // 2) is already held by ą (index 0), so ę's mark is expected to come out as ą. The
                // search needs no bound, since it stops at k at the latest.
                std::size_t first = 0;
                while (from[first] != from[k]) {
                    ++first;
                }
                expected.push_back(static_cast<char>(CPX_TABLES[static_cast<std::size_t>(target - 1)][first]));
            }
            expected += ">";
            // The angle brackets are in none of the tables, so they show that bytes before and
            // after the letters survive.
            const Outcome out = change("<" + as_text(from) + ">", source, target);
            EXPECT_EQ(out.text, expected);
            EXPECT_EQ(out.added, num(0));
        }
    }
}

// The overstrike form and its count, sources whose tables hold a byte twice,
// and conversion that does not chain.
TEST_F(Change, ConversionCases)
{
    struct Row {
        const char* label;
        std::string text;
        int source;
        int target;
        std::string expected;
        double added;
    };
    // Source 3 with target 3 is a real conversion, unlike equal numbers elsewhere: as a source the
    // table is matched by its marks, as a target it gives the three-byte form. So the three marks
    // in that row grow to nine bytes, a count of 6.
    const Row rows[] = {
        {"ą overstruck", bytes({0xA5}), 2, 3, bytes({0x61, 0x08, 0x2C}), 2},
        {"ł overstruck", bytes({0x88}), 2, 3, bytes({0x6C, 0x08, 0x2F}), 2},
        {"ź and ż share one form", bytes({0xAB, 0xBE}), 2, 3, bytes({0x7A, 0x08, 0x27, 0x7A, 0x08, 0x27}), 4},
        {"overstruck among other bytes, zero bytes kept", bytes({'x', 0xA5, 0, 0x9D, 'y'}), 2, 3,
         bytes({'x', 0x61, 0x08, 0x2C, 0, 0x4C, 0x08, 0x2F, 'y'}), 4},
        {"no letter to overstrike", bytes({'p', 'l', 0, 0xFF}), 2, 3, bytes({'p', 'l', 0, 0xFF}), 0},
        {"marks overstruck", ",'/", 3, 3, bytes({0x61, 0x08, 0x2C, 0x63, 0x08, 0x27, 0x6C, 0x08, 0x2F}), 6},
        {"plain z overstruck", "z", 4, 3, bytes({0x7A, 0x08, 0x27}), 2},
        {"z to ź, never ż", "zaz", 4, 2, bytes({0xAB, 0xA5, 0xAB}), 0},
        {"Z to Ź, never Ż", "Z", 4, 2, bytes({0x8D}), 0},
        {"plain letters both cases", "acelnoszACELNOSZ-xy", 4, 5,
         bytes({0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, '-',
                'x', 'y'}),
         0},
        {"marks to ą ć ł", ",'/", 3, 4, "acl", 0},
        {"marks to ą ć ł in 852", ",'/.", 3, 2, bytes({0xA5, 0x86, 0x88, '.'}), 0},
        // A5h is Ń and 86h is ą in table 1; the ą written for 86h (A5h) is
        // not converted again.
        {"replacements do not chain", bytes({0xA5, 0x86}), 1, 2, bytes({0xE3, 0xA5}), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const Outcome out = change(row.text, row.source, row.target);
        EXPECT_EQ(out.text, row.expected);
        EXPECT_EQ(out.added, num(row.added));
    }

    // All 18 letters grow from 18 to 54 bytes, which gives the count of 36 checked below.
    std::string tripled;
    for (std::size_t k = 0; k < CPX_LETTERS; ++k) {
        tripled += bytes({CPX_TABLE_PLAIN[k], 0x08, CPX_TABLE_MARK[k]});
    }
    const Outcome all = change(LETTERS_852, 2, 3);
    EXPECT_EQ(all.text, tripled);
    EXPECT_EQ(all.added, num(36));
}

// Every byte value, so that a code page number outside the tables that read
// a neighbouring map would change some byte.
TEST_F(Change, UnchangedTexts)
{
    std::string text;
    for (int b = 0; b < 256; ++b) {
        text.push_back(static_cast<char>(b));
    }
    // The numbers are doubles so that rows can hold 0.5, which loses its fraction, and 65,536,
    // whose low 16 bits are all zero.
    struct Row {
        const char* label;
        double source;
        double target;
    };
    const Row rows[] = {
        {"target 0", 2, 0},           {"target 0, source 0", 0, 0}, {"target 0, source 9", 9, 0},
        {"same table", 2, 2},         {"same table 4", 4, 4},       {"source 0", 0, 5},
        {"source 7", 7, 5},           {"source -1", -1, 3},         {"target 7", 2, 7},
        {"target -1", 2, -1},         {"target 65,536 reads as 0", 2, 65536}, {"source 0.5 reads as 0", 0.5, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const Outcome out = change(text, row.source, row.target);
        EXPECT_EQ(out.text, text);
        EXPECT_EQ(out.added, num(0));
    }
}

TEST_F(Change, EmptyAndNonStringTexts)
{
    // The range covers the six tables, 0, and one number outside on each side. An empty text must
    // store a count of 0 for every pair, not leave the starting -1.
    for (int source = -1; source <= 7; ++source) {
        for (int target = -1; target <= 7; ++target) {
            SCOPED_TRACE(testing::Message() << source << " to " << target);
            const Outcome out = change(std::string(), source, target);
            EXPECT_EQ(out.text, "");
            EXPECT_EQ(out.added, num(0));
        }
    }
    // 165 is A5h, the byte for ą in code page 852, and the array holds that byte as a string.
    // Treating either one as text would give a non-empty result or a count other than 0.
    for (const Value& text : {num(165), lgc(true), Value{}, Value::array({str("\xA5")})}) {
        const Outcome out = change(text, 2, 3);
        EXPECT_EQ(out.text, "");
        EXPECT_EQ(out.added, num(0));
    }
}

// Missing or non-numeric code page numbers read as 0: target 0 keeps the
// text, source 0 converts nothing.
TEST_F(Change, MissingArguments)
{
    const std::string text = LETTERS_852;
    // The first two calls lack a target, so it reads as 0. The third has the string "2" as its
    // source and the fourth a logical as its target; neither is taken as a number.
    EXPECT_EQ(call("_CPXCHANGE", {val(str(text))}), str(text));
    EXPECT_EQ(call("_CPXCHANGE", {val(str(text)), val(num(2))}), str(text));
    EXPECT_EQ(call("_CPXCHANGE", {val(str(text)), val(str("2")), val(num(5))}), str(text));
    EXPECT_EQ(call("_CPXCHANGE", {val(str(text)), val(num(2)), val(lgc(true))}), str(text));
    // The count reaches only a variable passed by reference.
    Value added = num(-1);
    // The conversion itself still happens: A5h becomes a, backspace, comma. Only the store of the
    // count is lost.
    EXPECT_EQ(call("_CPXCHANGE", {val(str(bytes({0xA5}))), val(num(2)), val(num(3)), val(added)}),
              str(bytes({'a', 8, ','})));
    EXPECT_EQ(added, num(-1));
}

// The text argument is only read, also when it shares storage with the
// caller's variable.
TEST_F(Change, TextArgumentStays)
{
    Value variable = str(LETTERS_852);
    Value by_ref = variable;
    // Replacing byte for byte keeps the length, so this is the case where writing into the
    // argument would fit. The call after it passes the text by reference and needs a longer
    // result.
    change(variable, 2, 5);
    Value added;
    call("_CPXCHANGE", {ref(by_ref), val(num(2)), val(num(3)), ref(added)});
    EXPECT_EQ(variable, str(LETTERS_852));
    EXPECT_EQ(by_ref, str(LETTERS_852));
}

// Letters spread over a text of plain bytes: positions every `gap` bytes.
std::string letters_every(std::size_t length, std::size_t count, std::size_t gap)
{
    std::string text(length, '.');
    for (std::size_t i = 0; i < count; ++i) {
        // The last position, (count - 1) * gap, must lie below length. Letters cycle through the
        // table, so large counts use all 18.
        text[i * gap] = static_cast<char>(CPX_TABLE_852[i % CPX_LETTERS]);
    }
    return text;
}

// The code page 852 text with each letter in the target's form.
std::string in_form(const std::string& text, int target)
{
    // Works out the expected text one byte at a time, apart from the function under test. It
    // assumes source 2 and a target from 1 to 6.
    std::string out;
    for (char c : text) {
        // The cast matters where char is signed: A5h would otherwise be negative and never equal
        // the unsigned table entry.
        const auto* k = std::find(CPX_TABLE_852.begin(), CPX_TABLE_852.end(), static_cast<unsigned char>(c));
        // For a byte that is no letter this is 18, one past the last entry, so it may be used only
        // after the end check below.
        const auto letter = static_cast<std::size_t>(k - CPX_TABLE_852.begin());
        if (k == CPX_TABLE_852.end()) {
            out.push_back(c);
        } else if (target == CPX_OVERSTRIKE) {
            out += bytes({CPX_TABLE_PLAIN[letter], 0x08, CPX_TABLE_MARK[letter]});
        } else {
            out.push_back(static_cast<char>(CPX_TABLES[static_cast<std::size_t>(target - 1)][letter]));
        }
    }
    return out;
}

TEST_F(Change, BlockLimit)
{
    struct Row {
        const char* label;
        std::string text;
        int target;
        bool converted;
        double added;
    };
    // 64504 / 12 gives 5375 letters, the last at position 64,488, so letters reach almost to the
    // end of the longest text that is converted.
    const std::string full = letters_every(64504, 64504 / 12, 12);
    // The limit applies to the result, not the input. 21,504 bytes with 21,500 letters give 21,504
    // + 43,000 = 64,504 and pass; one more plain byte gives 64,505 and fails. With letters alone,
    // 21,501 give 64,503 and 21,502 give 64,506. Past the limit the text comes back unchanged with
    // a count of 0.
    const Row rows[] = {
        {"64,504 bytes", full, 5, true, 0},
        {"40,000 bytes with 1,000 letters", letters_every(40000, 1000, 40), 3, true, 2000},
        {"overstrike of exactly 64,504 bytes", letters_every(21504, 21500, 1), 3, true, 43000},
        {"21,501 letters: the largest count", letters_every(21501, 21501, 1), 3, true, 43002},
        {"overstrike of 64,505 bytes", letters_every(21505, 21500, 1), 3, false, 0},
        {"21,502 letters", letters_every(21502, 21502, 1), 3, false, 0},
        {"a text of 65,535 letters", letters_every(65535, 65535, 1), 3, false, 0},
        {"64,505 bytes to 1", full + "x", 1, false, 0},
        {"64,505 bytes to 4", full + "x", 4, false, 0},
        {"64,505 bytes to 5", full + "x", 5, false, 0},
        {"64,505 bytes to 6", full + "x", 6, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const Outcome out = change(row.text, 2, row.target);
        // A refused conversion must return the whole input, with no part converted or cut off.
        EXPECT_EQ(out.text, row.converted ? in_form(row.text, row.target) : row.text);
        EXPECT_EQ(out.added, num(row.added));
    }
}

TEST_F(Change, FailedAllocationKeepsTheText)
{
    const std::string text = LETTERS_852 + "abc";
    for (int target : {1, 3, 4, 5, 6}) {
        SCOPED_TRACE(testing::Message() << "to " << target);
        // Armed anew for each target, because the single failure is used up by the call in that
        // round.
        host.allocator().fail_next(1);
        const std::size_t asked = host.allocator().requests();
        const Outcome out = change(text, 2, target);
        // The failed request counts too, so a rise of exactly one shows that the block was asked
        // for and that no second attempt followed.
        EXPECT_EQ(host.allocator().requests(), asked + 1);
        EXPECT_EQ(out.text, text);
        EXPECT_EQ(out.added, num(0));
    }
}

// One block per call, taken once: a conversion does not grow its result.
TEST_F(Change, OneBlockRequestPerCall)
{
    // Target 3 is the demanding case: 20 bytes become 56, so the final size has to be known before
    // the one block is requested.
    for (int target : {1, 3, 5}) {
        SCOPED_TRACE(target);
        const std::size_t before = host.allocator().requests();
        change(LETTERS_852 + "xy", 2, target);
        EXPECT_EQ(host.allocator().requests() - before, 1u);
    }
}

TEST(CpxSearch, FindAnyAndCount)
{
    // The pointer refers into the string passed in and is valid only while that string lives, so
    // callers hand over named strings.
    auto text = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    const std::string set = "xyz";
    struct Row {
        std::string bytes;
        std::ptrdiff_t found;
    };
    // The result is the earliest position in the text, whatever the order of the set: in "abzx"
    // the z at 2 wins over the x at 3. The last row shows that a zero byte does not end the
    // search, and -1 means nothing was found.
    for (const Row& row : {Row{"abzx", 2}, Row{"y", 0}, Row{"abc", -1}, Row{"", -1}, Row{bytes({0, 'x'}), 1}}) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(CPXFINDANY(text(row.bytes), row.bytes.size(), text(set), set.size()), row.found);
    }
    // An empty set matches nothing, even in a text that is not empty.
    EXPECT_EQ(CPXFINDANY(text(set), set.size(), text(set), 0), -1);

    // Counted once each, also where the table holds a byte twice.
    const std::string plain = "zzZ-a" + bytes({0xA5});
    CpxPlaces places;
    EXPECT_EQ(CPXCOUNT(text(plain), plain.size(), cpx_letter_set(CPX_PLAIN), places), 4u);
    // Bit i stands for text byte i. The letters z, z, Z and a sit at 0, 1, 2 and 4, giving 10111;
    // the hyphen at 3 leaves its bit clear.
    EXPECT_EQ(places[0], 0b10111u);
    EXPECT_EQ(CPXCOUNT(text(plain), plain.size(), cpx_letter_set(CPX_852), places), 1u);
    // The same places object is used again and only bit 5, for A5h, is set, so a count must clear
    // the marks of the one before it.
    EXPECT_EQ(places[0], 0b100000u);
    EXPECT_EQ(CPXCOUNT(text(plain), 0, cpx_letter_set(CPX_PLAIN), places), 0u);
}

}  // namespace
