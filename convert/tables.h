// The six letter tables of the code-page conversion: the bytes of the 18
// Polish letters in each code page, in one fixed letter order. Constant data.
#pragma once

#include <array>
#include <cstddef>

using CpxTable = std::array<unsigned char, 18>;

inline constexpr std::size_t CPX_LETTERS = 18;

// Code page numbers; 0 as a target leaves the text unchanged.
inline constexpr int CPX_UNCHANGED = 0;
inline constexpr int CPX_MAZOVIA = 1;
inline constexpr int CPX_852 = 2;
inline constexpr int CPX_OVERSTRIKE = 3;
inline constexpr int CPX_PLAIN = 4;
inline constexpr int CPX_ISO_8859_2 = 5;
inline constexpr int CPX_WINDOWS_1250 = 6;

// The byte between plain letter and mark in the overstrike form.
inline constexpr unsigned char CPX_BACKSPACE = 0x08;

inline constexpr CpxTable CPX_TABLE_MAZOVIA{
    // ą     ć     ę     ł     ń     ó     ś     ź     ż
    0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7,
    // Ą     Ć     Ę     Ł     Ń     Ó     Ś     Ź     Ż
    0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1,
};

inline constexpr CpxTable CPX_TABLE_852{
    // ą     ć     ę     ł     ń     ó     ś     ź     ż
    0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE,
    // Ą     Ć     Ę     Ł     Ń     Ó     Ś     Ź     Ż
    0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD,
};

// The mark that the overstrike form writes after a backspace: comma,
// apostrophe or slash.
inline constexpr CpxTable CPX_TABLE_MARK{
    // ą     ć     ę     ł     ń     ó     ś     ź     ż
    0x2C, 0x27, 0x2C, 0x2F, 0x27, 0x27, 0x27, 0x27, 0x27,
    // Ą     Ć     Ę     Ł     Ń     Ó     Ś     Ź     Ż
    0x2C, 0x27, 0x2C, 0x2F, 0x27, 0x27, 0x27, 0x27, 0x27,
};

inline constexpr CpxTable CPX_TABLE_PLAIN{
    // a     c     e     l     n     o     s     z     z
    0x61, 0x63, 0x65, 0x6C, 0x6E, 0x6F, 0x73, 0x7A, 0x7A,
    // A     C     E     L     N     O     S     Z     Z
    0x41, 0x43, 0x45, 0x4C, 0x4E, 0x4F, 0x53, 0x5A, 0x5A,
};

inline constexpr CpxTable CPX_TABLE_ISO_8859_2{
    // ą     ć     ę     ł     ń     ó     ś     ź     ż
    0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF,
    // Ą     Ć     Ę     Ł     Ń     Ó     Ś     Ź     Ż
    0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF,
};

inline constexpr CpxTable CPX_TABLE_WINDOWS_1250{
    // ą     ć     ę     ł     ń     ó     ś     ź     ż
    0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF,
    // Ą     Ć     Ę     Ł     Ń     Ó     Ś     Ź     Ż
    0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF,
};

// Letter table of code page number 1 to 6, at index number - 1.
inline constexpr std::array<CpxTable, 6> CPX_TABLES{
    CPX_TABLE_MAZOVIA, CPX_TABLE_852,          CPX_TABLE_MARK,
    CPX_TABLE_PLAIN,   CPX_TABLE_ISO_8859_2, CPX_TABLE_WINDOWS_1250,
};

namespace cpx_detail {

constexpr std::size_t distinct_bytes(const CpxTable& t)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j) {
            seen = seen || t[j] == t[i];
        }
        count += seen ? 0 : 1;
    }
    return count;
}

constexpr bool same_byte(const CpxTable& t, std::size_t i, std::size_t j)
{
    return t[i] == t[j];
}

constexpr bool marks_as_documented(const CpxTable& t)
{
    for (std::size_t k = 0; k < t.size(); ++k) {
        const std::size_t letter = k % 9;
        const unsigned char want = letter == 0 || letter == 2 ? 0x2C : letter == 3 ? 0x2F : 0x27;
        if (t[k] != want) {
            return false;
        }
    }
    return true;
}

}  // namespace cpx_detail

static_assert(cpx_detail::distinct_bytes(CPX_TABLE_MAZOVIA) == 18);
static_assert(cpx_detail::distinct_bytes(CPX_TABLE_852) == 18);
static_assert(cpx_detail::distinct_bytes(CPX_TABLE_ISO_8859_2) == 18);
static_assert(cpx_detail::distinct_bytes(CPX_TABLE_WINDOWS_1250) == 18);
// Comma for ą ę Ą Ę, slash for ł Ł, apostrophe for the other twelve.
static_assert(cpx_detail::distinct_bytes(CPX_TABLE_MARK) == 3);
static_assert(cpx_detail::marks_as_documented(CPX_TABLE_MARK));
// z for both ź and ż, Z for both Ź and Ż; every other letter once.
static_assert(cpx_detail::distinct_bytes(CPX_TABLE_PLAIN) == 16);
static_assert(cpx_detail::same_byte(CPX_TABLE_PLAIN, 7, 8) && cpx_detail::same_byte(CPX_TABLE_PLAIN, 16, 17));
