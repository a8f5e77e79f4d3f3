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
CpxLetters cpx_letters(const CpxTable& source);

// A conversion between two letter tables as a translation of every byte
// value, and the same as the list of bytes that change (at most 18, each
// byte once), for kernels that compare rather than look up.
struct CpxMap {
    std::array<unsigned char, 256> to;
    std::array<unsigned char, CPX_LETTERS> changed_from;
    std::array<unsigned char, CPX_LETTERS> changed_to;
    std::size_t changes;
};
CpxMap cpx_map(const CpxTable& source, const CpxTable& target);

// Writes the translation of the n bytes at in to out; the two do not overlap.
void cpx_translate(ConvertKernel kernel, const unsigned char* in, std::size_t n, unsigned char* out,
                   const CpxMap& map);

// Writes the overstrike form of the n bytes at in to out, which holds their
// whole result; returns the bytes written.
std::size_t cpx_overstrike(const unsigned char* in, std::size_t n, unsigned char* out, const CpxLetters& letters);
