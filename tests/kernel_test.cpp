// Every conversion kernel, forced in turn, against the letter-by-letter
// conversion, count, overstrike form and stripping and the byte-by-byte
// recolouring, over every byte value, texts of every length around the
// vector widths, and random texts.
#include <ostream>
#include <utility>
#include <random>
#include <string>
#include <vector>

#include "convert/cpx.h"
#include "convert/kernel.h"
#include "convert/shadow.h"
#include "support.h"

// Test names and messages show the kernel by name.
void PrintTo(ConvertKernel kernel, std::ostream* os)
{
    *os << convert_kernel_name(kernel);
}

namespace {

using namespace support;
using Bytes = std::vector<unsigned char>;

// The conversion as stated letter by letter: the first entry of the source
// table equal to the byte decides.
Bytes converted(const Bytes& text, const CpxTable& from, const CpxTable& to)
{
    Bytes out = text;
    for (unsigned char& b : out) {
        for (std::size_t k = 0; k < CPX_LETTERS; ++k) {
            if (from[k] == b) {
                b = to[k];
                // Without the break, a byte already replaced would be compared with the later
                // entries and could be converted a second time.
                break;
            }
        }
    }
    return out;
}

// The overstrike form as stated letter by letter.
Bytes overstruck(const Bytes& text, const CpxTable& from)
{
    Bytes out;
    for (unsigned char b : text) {
        std::size_t k = 0;
        while (k < CPX_LETTERS && from[k] != b) {
            ++k;
        }
        if (k == CPX_LETTERS) {
            out.push_back(b);
        } else {
            out.insert(out.end(), {CPX_TABLE_PLAIN[k], CPX_BACKSPACE, CPX_TABLE_MARK[k]});
        }
    }
    return out;
}

// The letters of a text counted by the search for the next one.
std::size_t found_letters(const Bytes& text, const CpxTable& table)
{
    std::size_t count = 0;
    for (std::size_t p = 0; p < text.size(); ++count) {
        const std::ptrdiff_t found = CPXFINDANY(text.data() + p, text.size() - p, table.data(), table.size());
        if (found < 0) {
            break;
        }
        p += static_cast<std::size_t>(found) + 1;
    }
    return count;
}

// Stripping as stated: a control byte in force goes with the byte after it.
Bytes stripped(const Bytes& text, bool backspace, bool escape)
{
    Bytes out;
    for (std::size_t p = 0; p < text.size(); ++p) {
        if ((backspace && text[p] == 0x08) || (escape && text[p] == 0x1B)) {
            ++p;
        } else {
            out.push_back(text[p]);
        }
    }
    return out;
}

// Random texts of every length up to past four blocks of 64 bytes, a few
// around the block limit, and the byte values of the pool at the given
// share (in 1,000ths), the rest from `other`.
std::vector<Bytes> random_texts(std::mt19937& random, const Bytes& pool, unsigned share, const Bytes& other)
{
    std::vector<Bytes> out;
    auto text = [&](std::size_t length) {
        Bytes t(length);
        for (unsigned char& b : t) {
            b = random() % 1000 < share ? pool[random() % pool.size()] : other[random() % other.size()];
        }
        return t;
    };
    for (std::size_t length = 0; length <= 300; ++length) {
        out.push_back(text(length));
    }
    for (std::size_t length : {4095u, 21501u, 64503u, 64504u}) {
        out.push_back(text(length));
    }
    return out;
}

Bytes every_byte()
{
    Bytes all(256);
    for (std::size_t b = 0; b < 256; ++b) {
        all[b] = static_cast<unsigned char>(b);
    }
    return all;
}

class Kernels : public HostTest, public testing::WithParamInterface<ConvertKernel> {
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running on a processor that cannot execute the
        // kernel. The checks after it make sure the forced choice really took effect, or the tests
        // would exercise another kernel unnoticed.
        if (!convert_kernel_supported(GetParam())) {
            GTEST_SKIP() << "this processor lacks " << convert_kernel_name(GetParam());
        }
        ASSERT_TRUE(convert_use_kernel(GetParam()));
        ASSERT_EQ(convert_kernel(), GetParam());
    }
    // The choice is global, so it must be put back for later tests. This also runs after a skip.
    void TearDown() override { convert_use_kernel(convert_kernel_best()); }

    // Texts in exact-size buffers: every byte value in order, every length
    // up to past two vector blocks, and random texts with many letters.
    std::vector<Bytes> texts()
    {
        std::vector<Bytes> out;
        Bytes all(256);
        for (std::size_t b = 0; b < 256; ++b) {
            all[b] = static_cast<unsigned char>(b);
        }
        out.push_back(all);
        // The fixed seed gives every kernel the same texts on every run.
        std::mt19937 random(1234);
        auto text = [&](std::size_t length) {
            Bytes t(length);
            for (unsigned char& b : t) {
                // About one byte in three is drawn from the letter tables, so that conversions are
                // frequent; the rest can be any byte value.
                b = random() % 3 == 0 ? CPX_TABLES[random() % 6][random() % CPX_LETTERS]
                                      : static_cast<unsigned char>(random());
            }
            return t;
        };
        for (std::size_t length = 0; length <= 160; ++length) {
            out.push_back(text(length));
        }
        // 64504 must stay last, because ThroughTheHost takes the final text as its large input. It
        // is also the largest block the host's allocator grants.
        for (std::size_t length : {1000u, 4095u, 64504u}) {
            out.push_back(text(length));
        }
        return out;
    }
};

TEST_P(Kernels, TranslateMatchesLetterByLetter)
{
    const std::vector<Bytes> inputs = texts();
    for (int source = 1; source <= 6; ++source) {
        // 3 is used as a source but not as a target. The numbers count from 1, so the table index
        // is one less.
        for (int target : {1, 2, 4, 5, 6}) {
            SCOPED_TRACE(testing::Message() << source << " to " << target);
            const CpxTable& from = CPX_TABLES[static_cast<std::size_t>(source - 1)];
            const CpxTable& to = CPX_TABLES[static_cast<std::size_t>(target - 1)];
            const CpxMap& map = cpx_map(source, target);
            for (const Bytes& text : inputs) {
                // Exactly as long as the input, so that a memory checker can notice a kernel
                // writing past the end.
                Bytes out(text.size());
                cpx_translate(GetParam(), text.data(), text.size(), out.data(), map);
                ASSERT_EQ(out, converted(text, from, to)) << "length " << text.size();
            }
        }
    }
}

// Letters alone, one byte in three a letter, and one in twenty, among bytes
// of every value; the longest texts cross the block limit in overstrike form.
TEST_P(Kernels, CountAndOverstrikeMatchLetterByLetter)
{
    std::mt19937 random(3);
    for (int source = 1; source <= 6; ++source) {
        SCOPED_TRACE(testing::Message() << "source " << source);
        const CpxTable& from = CPX_TABLES[static_cast<std::size_t>(source - 1)];
        const Bytes letters(from.begin(), from.end());
        for (unsigned share : {1000u, 333u, 50u}) {
            SCOPED_TRACE(testing::Message() << "letters in 1000: " << share);
            std::vector<Bytes> inputs = random_texts(random, letters, share, every_byte());
            inputs.push_back(every_byte());
            for (const Bytes& text : inputs) {
                const std::size_t count = found_letters(text, from);
                CpxPlaces places;
                ASSERT_EQ(cpx_count(GetParam(), text.data(), text.size(), cpx_letter_set(source), places), count)
                    << "length " << text.size();
                for (std::size_t i = 0; i < text.size(); ++i) {
                    ASSERT_EQ(places[i / 64] >> (i % 64) & 1, found_letters({text[i]}, from)) << "byte " << i;
                }
                if (text.size() % 64 != 0) {
                    ASSERT_EQ(places[text.size() / 64] >> (text.size() % 64), 0u) << "marks past the text";
                }
                const Bytes want = overstruck(text, from);
                ASSERT_EQ(want.size(), text.size() + 2 * count);
                Bytes out(want.size());
                EXPECT_EQ(
                    cpx_overstrike(GetParam(), text.data(), text.size(), out.data(), out.size(), source, places),
                    out.size());
                ASSERT_EQ(out, want) << "length " << text.size();
            }
        }
    }
}

// Runs of control bytes of both kinds, and single ones among other bytes:
// pairs cross every block boundary and control bytes stand last.
TEST_P(Kernels, StripMatchesPairByPair)
{
    std::mt19937 random(4);
    const Bytes controls{0x08, 0x1B};
    std::vector<Bytes> inputs;
    for (unsigned share : {1000u, 700u, 100u}) {
        for (Bytes& text : random_texts(random, controls, share, {'a', 0x00, 0x08, 0xFF})) {
            inputs.push_back(std::move(text));
        }
    }
    inputs.push_back(every_byte());
    // A pair, and a run of three, whose control byte stands last in a block
    // of 64: its partner is the next block's first byte.
    for (std::size_t at : {62u, 63u, 64u, 127u}) {
        Bytes text(200, 'x');
        text[at] = 0x08;
        inputs.push_back(text);
        text[at - 1] = 0x1B;
        text[at - 2] = 0x08;
        inputs.push_back(text);
    }
    for (const auto& [backspace, escape] : {std::pair{true, false}, {false, true}, {true, true}, {false, false}}) {
        SCOPED_TRACE(testing::Message() << "backspace " << backspace << ", escape " << escape);
        for (const Bytes& text : inputs) {
            Bytes out(text.size());
            const std::size_t copied = cpx_strip(GetParam(), text.data(), text.size(), out.data(), backspace, escape);
            out.resize(copied);
            ASSERT_EQ(out, stripped(text, backspace, escape)) << "length " << text.size();
        }
    }
}

TEST_P(Kernels, PaintMatchesByteByByte)
{
    for (const Bytes& image : texts()) {
        for (int attribute : {0x00, 0x17, 0xFF}) {
            Bytes out = image;
            shadow_paint(GetParam(), out.data(), out.size(), static_cast<unsigned char>(attribute));
            Bytes expected = image;
            // Bytes at odd offsets take the attribute and those at even offsets stay. An odd
            // length ends on an untouched byte: of 3 bytes only the middle one changes, and of 1
            // byte none.
            for (std::size_t i = 1; i < expected.size(); i += 2) {
                expected[i] = static_cast<unsigned char>(attribute);
            }
            ASSERT_EQ(out, expected) << "length " << image.size();
        }
    }
}

// The public functions run on the forced kernel.
TEST_P(Kernels, ThroughTheHost)
{
    const Bytes text = texts().back();
    const std::string in(text.begin(), text.end());
    const Bytes want = converted(text, CPX_TABLE_852, CPX_TABLE_ISO_8859_2);
    Value added;
    EXPECT_EQ(call("_CPXCHANGE", {val(str(in)), val(num(2)), val(num(5)), ref(added)}),
              str(std::string(want.begin(), want.end())));
    EXPECT_EQ(added, num(0));

    // The overstrike form of a text that fits one block, and back.
    const Bytes part(text.begin(), text.begin() + 20000);
    const Bytes overstrike = overstruck(part, CPX_TABLE_852);
    const Value formed = call("_CPXCHANGE", {val(str(std::string(part.begin(), part.end()))), val(num(2)),
                                             val(num(3)), ref(added)});
    EXPECT_EQ(formed, str(std::string(overstrike.begin(), overstrike.end())));
    EXPECT_EQ(added, num(static_cast<double>(overstrike.size() - part.size())));
    const Bytes plain = stripped(overstrike, true, false);
    Value removed;
    EXPECT_EQ(call("_CPXSTRIP", {val(formed), val(lgc(true)), val(lgc(false)), ref(removed)}),
              str(std::string(plain.begin(), plain.end())));
    EXPECT_EQ(removed, num(static_cast<double>(overstrike.size() - plain.size())));

    std::string image = in.substr(0, 4000);
    Value variable = str(image);
    for (std::size_t i = 1; i < image.size(); i += 2) {
        image[i] = 0x17;
    }
    EXPECT_EQ(call("SETSHADOW", {ref(variable), val(num(7)), val(num(1))}), str(image));
}

// All three kernels are listed whatever the processor; an unsupported one shows up as skipped
// instead of silently missing.
INSTANTIATE_TEST_SUITE_P(Forced, Kernels,
                         testing::Values(ConvertKernel::scalar, ConvertKernel::avx2, ConvertKernel::avx512vbmi),
                         [](const testing::TestParamInfo<ConvertKernel>& param) {
                             return std::string(convert_kernel_name(param.param));
                         });

TEST(KernelChoice, BestIsSupportedAndScalarAlwaysIs)
{
    EXPECT_TRUE(convert_kernel_supported(ConvertKernel::scalar));
    EXPECT_TRUE(convert_kernel_supported(convert_kernel_best()));
    // Holds after the forced tests only because their TearDown restores the best kernel.
    EXPECT_EQ(convert_kernel(), convert_kernel_best());
    for (ConvertKernel k : {ConvertKernel::avx2, ConvertKernel::avx512vbmi}) {
        if (!convert_kernel_supported(k)) {
            // A refused request must leave the current choice as it was.
            EXPECT_FALSE(convert_use_kernel(k));
            EXPECT_EQ(convert_kernel(), convert_kernel_best());
        }
    }
}

}  // namespace
