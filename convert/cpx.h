// Private to the code-page conversion: the letter search and count, and the
// byte translation that carries a conversion out.
#pragma once

#include <array>
#include <cstddef>

#include "convert/kernel.h"
#include "convert/tables.h"

// Position of the first of the bytes that equals any byte of the set, or -1;
// an empty text or an empty set gives -1.
std::ptrdiff_t CPXFINDANY(const unsigned char* bytes, std::size_t length, const unsigned char* set,
                          std::size_t set_length);

// Number of the bytes that equal some entry of the letter table; a byte
// counts once also where the table holds its value twice.
std::size_t CPXCOUNT(const unsigned char* bytes, std::size_t length, const CpxTable& table);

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

// Writes the overstrike form of the n bytes at in to out, which holds their
// whole result; returns the bytes written.
std::size_t cpx_overstrike(const unsigned char* in, std::size_t n, unsigned char* out, const CpxLetters& letters);
