// Every conversion kernel, forced in turn, against the letter-by-letter
// conversion and the byte-by-byte recolouring, over every byte value, texts
// of every length around the vector widths, and random texts.
#include <ostream>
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

    std::string image = in.substr(0, 4000);
    // Made before the loop, so the host receives the unpainted image while image becomes the
    // expected result.
    Value variable = str(image);
    for (std::size_t i = 1; i < image.size(); i += 2) {
        // 17h combines the two numbers passed below: 1 in the high four bits and 7 in the low
        // four.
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
