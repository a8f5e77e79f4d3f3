// SETSHADOW: the attribute arithmetic, odd lengths, the image's own storage
// by reference and by value, and the whole image as the result.
#include <string>

#include "support.h"

namespace {

using namespace support;

class Shadow : public HostTest {};

// The image with the attribute at every odd offset.
std::string painted(std::string image, int attribute)
{
    // Starts at the first attribute and steps over the characters. With an odd length the last
    // byte is a character without an attribute and stays as it is; lengths 0 and 1 are not changed
    // at all.
    for (std::size_t i = 1; i < image.size(); i += 2) {
        image[i] = static_cast<char>(attribute);
    }
    return image;
}

// Four cells of character and attribute. The attributes differ from each other and from every
// result in the table below, so a cell that was not painted cannot pass by chance.
const std::string SCREEN = bytes({'A', 0x1F, 'b', 0x70, ' ', 0x07, 0xDB, 0x4E});

TEST_F(Shadow, AttributeArithmetic)
{
    struct Row {
        const char* label;
        std::vector<Arg> colours;
        int attribute;
    };
    // The attribute is the low byte of foreground + 16 * background. 20 on 1 gives 20 + 16 = 24h,
    // 7 on 17 gives 279 = 117h and so 17h, and 0 on -1 gives -16, which is F0h. 65539 wraps to 3
    // in 16 bits, and 3 + 32 = 23h. A missing or non-numeric colour counts as 0.
    const Row rows[] = {
        {"7 on 1", {val(num(7)), val(num(1))}, 0x17},
        {"only the low four bits of the background", {val(num(7)), val(num(17))}, 0x17},
        {"a foreground of 16 or more carries", {val(num(20)), val(num(1))}, 0x24},
        {"fractions truncate", {val(num(7.9)), val(num(1.9))}, 0x17},
        {"missing background", {val(num(8))}, 0x08},
        {"missing colours", {}, 0x00},
        {"non-numeric colours", {val(str("7")), val(lgc(true))}, 0x00},
        {"negative foreground", {val(num(-1)), val(num(0))}, 0xFF},
        {"negative background", {val(num(0)), val(num(-1))}, 0xF0},
        {"16-bit wrap", {val(num(65536 + 3)), val(num(2))}, 0x23},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Made anew for each row, because the call paints the variable itself.
        Value image = str(SCREEN);
        std::vector<Arg> args{ref(image)};
        // The colours are appended after the image, so a row with fewer of them makes a shorter
        // argument list.
        args.insert(args.end(), row.colours.begin(), row.colours.end());
        const Value result = call("SETSHADOW", args);
        EXPECT_EQ(result, str(painted(SCREEN, row.attribute)));
        EXPECT_EQ(image, result);
    }
}

TEST_F(Shadow, LengthsOddAndShort)
{
    // Even lengths end on an attribute and odd ones on a lone character; both kinds are tried
    // short and long.
    for (std::size_t length : {0u, 1u, 2u, 3u, 5u, 63u, 64u, 65u, 127u, 4000u, 4001u}) {
        SCOPED_TRACE(length);
        std::string image;
        for (std::size_t i = 0; i < length; ++i) {
            // The running alphabet makes a shifted or lost character show up in the comparison.
            image.push_back(static_cast<char>('a' + i % 26));
        }
        Value variable = str(image);
        const Value result = call("SETSHADOW", {ref(variable), val(num(7)), val(num(1))});
        EXPECT_EQ(result, str(painted(image, 0x17)));
        EXPECT_EQ(variable, result);
        // The last byte of an odd length sits at an even offset and must survive. An empty image
        // does not get here, so back() has a byte to return.
        if (length % 2 == 1) {
            EXPECT_EQ(result.bytes().back(), image.back());
        }
    }
}

// Zero bytes do not cut the result: a black-on-black shadow and a NUL
// character both come back at the image's full length.
TEST_F(Shadow, WholeImageWithZeroBytes)
{
    struct Row {
        const char* label;
        std::string image;
        int foreground;
        int background;
    };
    // Background 16 gives 0 + 256, whose low byte is 0 again. The single zero byte has no
    // attribute after it and must come back as a text of length 1, not as an empty one.
    const Row rows[] = {
        {"attribute 0", SCREEN, 0, 0},
        {"attribute 0 from background 16", SCREEN, 0, 16},
        {"first character 0", bytes({0, 0x07, 'x', 0x07}), 7, 1},
        {"single zero byte", bytes({0}), 7, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Value variable = str(row.image);
        const Value result = call("SETSHADOW", {ref(variable), val(num(row.foreground)), val(num(row.background))});
        const std::string expected = painted(row.image, (row.foreground + 16 * row.background) & 0xFF);
        EXPECT_EQ(result, str(expected));
        EXPECT_EQ(variable, str(expected));
    }
}

// The image is changed where it lies: by reference the caller's variable
// alone, by value every value sharing its storage, unless the host copies
// string arguments first.
TEST_F(Shadow, ImageStorage)
{
    const std::string expected = painted(SCREEN, 0x17);
    {
        SCOPED_TRACE("by reference");
        Value variable = str(SCREEN);
        // Shares the storage of variable until one of them is changed, which makes it the witness
        // for where the painting happened.
        Value alias = variable;
        EXPECT_EQ(call("SETSHADOW", {ref(variable), val(num(7)), val(num(1))}), str(expected));
        EXPECT_EQ(variable, str(expected));
        // By reference the variable gets storage of its own before it is painted, so the alias
        // keeps the old image.
        EXPECT_EQ(alias, str(SCREEN));
    }
    // The result is the painted image in both rounds. The setting decides only whether the
    // caller's values are painted too.
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "by value, strings copied" : "by value, storage shared");
        host.set_copy_strings(copy);
        Value variable = str(SCREEN);
        Value alias = variable;
        EXPECT_EQ(call("SETSHADOW", {val(variable), val(num(7)), val(num(1))}), str(expected));
        // With shared storage the call paints the very bytes that variable and alias hold; with
        // copied strings it paints the copy and both keep the old image. Either way the two stay
        // equal, as the next line checks.
        EXPECT_EQ(variable, str(copy ? SCREEN : expected));
        EXPECT_EQ(alias, variable);
    }
}

TEST_F(Shadow, NonStringImage)
{
    // An array is refused even though it holds a text, since its elements are not looked into.
    for (const Value& image : {Value{}, num(7), lgc(true), Value::array({str(SCREEN)})}) {
        EXPECT_EQ(call("SETSHADOW", {val(image), val(num(7)), val(num(1))}), str(""));
    }
    EXPECT_EQ(call("SETSHADOW"), str(""));
    // Giving the empty text for these arguments must not ask the host for memory.
    EXPECT_EQ(host.allocator().requests(), 0u);
}

}  // namespace
