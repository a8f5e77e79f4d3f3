// Private to the code-page conversion: the letter search and count, and the
// byte translation that carries a conversion out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "convert/kernel.h"
#include "convert/tables.h"

// Membership of every byte value in a set of bytes, and the same as two
// tables of classes by four bits for kernels that test many bytes at once:
// byte b is a member when low[b & 15] & high[b >> 4] is not 0. One class bit
// stands for each high four bits of the set, so the test is exact while the
// set spans at most eight of them, as every letter table does.
struct CpxSet {
    std::array<bool, 256> member;
    std::array<unsigned char, 16> low;
    std::array<unsigned char, 16> high;
    bool classes_exact;
};

constexpr CpxSet cpx_set(const CpxTable& bytes)
{
    CpxSet set{};
    unsigned char classes = 0;
    set.classes_exact = true;
    for (unsigned char b : bytes) {
        set.member[b] = true;
        unsigned char& high = set.high[b >> 4];
        if (high == 0) {
            if (classes == 8) {
                set.classes_exact = false;
                continue;
            }
            high = static_cast<unsigned char>(1u << classes++);
        }
        set.low[b & 15] = static_cast<unsigned char>(set.low[b & 15] | high);
    }
    return set;
}

// Position of the first of the bytes that equals any byte of the set, or -1;
// an empty text or an empty set gives -1.
std::ptrdiff_t CPXFINDANY(const unsigned char* bytes, std::size_t length, const unsigned char* set,
                          std::size_t set_length);

// Where the members of a set stand in a text, bit t of word w for byte
// 64 w + t, as far as the text goes: the count marks them, so that the
// overstrike form need not look them up again. Enough for the longest text,
// 65,535 bytes.
using CpxPlaces = std::array<std::uint64_t, 1024>;

// Number of the bytes that are members of the set, at most 65,535 bytes; a
// byte counts once also where the letter table behind the set holds its
// value twice. Marks in places where they stand.
std::size_t CPXCOUNT(const unsigned char* bytes, std::size_t length, const CpxSet& letters, CpxPlaces& places);

// The letters of source code page number 1 to 6 as a set; constant data.
const CpxSet& cpx_letter_set(int source);

// The count of CPXCOUNT on the given kernel.
std::size_t cpx_count(ConvertKernel kernel, const unsigned char* bytes, std::size_t length, const CpxSet& set,
                      CpxPlaces& places);

// The letter of every byte value under a source table: 0 for none, else k + 1
// for the first entry k that holds it.
using CpxLetters = std::array<unsigned char, 256>;
// For source code page number 1 to 6.
const CpxLetters& cpx_letters(int source);

// A conversion between two letter tables: the translation of every byte
// value, and the same as the difference (translation XOR byte) in rows of 16
// by the byte's high four bits, with the rows that hold any difference, for
// kernels that look up four bits at a time.
struct CpxMap {
    std::array<unsigned char, 256> to;
    std::array<std::array<unsigned char, 16>, 16> delta;
    std::array<unsigned char, 16> rows;
    std::size_t row_count;
};
// For source and target code page numbers 1 to 6; constant data.
const CpxMap& cpx_map(int source, int target);

// Writes the translation of the n bytes at in to out; the two do not overlap.
void cpx_translate(ConvertKernel kernel, const unsigned char* in, std::size_t n, unsigned char* out,
                   const CpxMap& map);

// Writes the overstrike form of the n bytes at in, letters of source code
// page number 1 to 6 that stand where the count put them, to out, which
// holds exactly their whole result of out_length bytes; returns the bytes
// written.
std::size_t cpx_overstrike(ConvertKernel kernel, const unsigned char* in, std::size_t n, unsigned char* out,
                           std::size_t out_length, int source, const CpxPlaces& letters);

// Copies the n bytes at in to out without each backspace (when backspace is
// set) and each escape (when escape is set) and the byte after it; out holds
// n bytes. Returns the bytes copied.
std::size_t cpx_strip(ConvertKernel kernel, const unsigned char* in, std::size_t n, unsigned char* out,
                      bool backspace, bool escape);
