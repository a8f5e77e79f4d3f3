// The letter count and the overstrike form of the code-page conversion: the
// scalar kernels, plainly byte by byte, and the vector kernels tested against
// them.
#include <bit>
#include <cstdint>
#include <cstring>

#include "convert/cpx.h"
#include "convert/vector.h"

namespace {

constexpr std::array<CpxSet, 6> LETTER_SETS = [] {
    std::array<CpxSet, 6> all{};
    for (std::size_t s = 0; s < all.size(); ++s) {
        all[s] = cpx_set(CPX_TABLES[s]);
    }
    return all;
}();

static_assert(
    [] {
        for (const CpxSet& set : LETTER_SETS) {
            if (!set.classes_exact) {
                return false;
            }
        }
        return true;
    }(),
    "every letter table spans at most eight high four bits");

// The output of every byte value under a source table, its bytes from the
// lowest: the byte itself, or the letter's plain letter, backspace and mark.
using CpxForms = std::array<std::uint32_t, 256>;

constexpr std::array<CpxForms, 6> FORMS = [] {
    std::array<CpxForms, 6> all{};
    for (std::size_t s = 0; s < all.size(); ++s) {
        for (std::size_t b = 0; b < 256; ++b) {
            all[s][b] = static_cast<std::uint32_t>(b);
        }
        for (std::size_t k = CPX_LETTERS; k-- > 0;) {
            all[s][CPX_TABLES[s][k]] = CPX_TABLE_PLAIN[k] | std::uint32_t{CPX_BACKSPACE} << 8 |
                                       std::uint32_t{CPX_TABLE_MARK[k]} << 16;
        }
    }
    return all;
}();

// Counts and marks the members a word of places at a time.
std::size_t count_scalar(const unsigned char* in, std::size_t n, const CpxSet& set, std::uint64_t* places)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; i += 64) {
        std::uint64_t bits = 0;
        for (std::size_t t = 0; t < 64 && i + t < n; ++t) {
            bits |= std::uint64_t{set.member[in[i + t]]} << t;
        }
        places[i / 64] = bits;
        count += static_cast<std::size_t>(std::popcount(bits));
    }
    return count;
}

std::size_t overstrike_scalar(const unsigned char* in, std::size_t n, unsigned char* out, const CpxLetters& letters)
{
    std::size_t j = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned letter = letters[in[i]];
        if (letter == 0) {
            out[j++] = in[i];
        } else {
            out[j] = CPX_TABLE_PLAIN[letter - 1];
            out[j + 1] = CPX_BACKSPACE;
            out[j + 2] = CPX_TABLE_MARK[letter - 1];
            j += 3;
        }
    }
    return j;
}

#if CONVERT_X86

// The first byte and the mark of every byte value's form, for the permutes:
// the mark is 0 where the byte is no letter.
struct FormBytes {
    alignas(64) std::array<unsigned char, 256> first;
    alignas(64) std::array<unsigned char, 256> mark;
};

constexpr std::array<FormBytes, 6> FORM_BYTES = [] {
    std::array<FormBytes, 6> all{};
    for (std::size_t s = 0; s < all.size(); ++s) {
        for (std::size_t b = 0; b < 256; ++b) {
            const std::uint32_t form = FORMS[s][b];
            all[s].first[b] = static_cast<unsigned char>(form);
            all[s].mark[b] = LETTER_SETS[s].member[b] ? static_cast<unsigned char>(form >> 16) : 0;
        }
    }
    return all;
}();

// The members among 32 bytes, bit t for byte t: two byte shuffles look up the
// classes of the low and the high four bits.
struct MembersAvx2 {
    __m256i low;
    __m256i high;

    CONVERT_AVX2 explicit MembersAvx2(const CpxSet& set)
        : low(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(set.low.data())))),
          high(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(set.high.data()))))
    {
    }

    CONVERT_AVX2 std::uint32_t operator()(__m256i x) const
    {
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        const __m256i lows = _mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble));
        const __m256i highs = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
        const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(lows, highs), _mm256_setzero_si256());
        return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(none));
    }
};

CONVERT_AVX2 inline __m256i load32(const unsigned char* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

CONVERT_AVX2 inline void store32(unsigned char* p, __m256i x)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x);
}

CONVERT_AVX2 std::size_t count_avx2(const unsigned char* in, std::size_t n, const CpxSet& set, CpxPlaces& places)
{
    const MembersAvx2 members(set);
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const std::uint64_t bits = members(load32(in + i)) | std::uint64_t{members(load32(in + i + 32))} << 32;
        places[i / 64] = bits;
        count += static_cast<std::size_t>(std::popcount(bits));
    }
    return count + count_scalar(in + i, n - i, set, places.data() + i / 64);
}

// The letter rows of a source table, by high four bits, each with the
// first byte (as the difference from the byte) and the mark of every low four
// bits: a block of many letters looks its forms up a row at a time.
struct FormRows {
    std::size_t count;
    std::array<unsigned char, 8> high;
    std::array<std::array<unsigned char, 16>, 8> first;
    std::array<std::array<unsigned char, 16>, 8> mark;
};

constexpr std::array<FormRows, 6> FORM_ROWS = [] {
    std::array<FormRows, 6> all{};
    for (std::size_t s = 0; s < all.size(); ++s) {
        for (std::size_t h = 0; h < 16; ++h) {
            if (LETTER_SETS[s].high[h] == 0) {
                continue;
            }
            FormRows& rows = all[s];
            for (std::size_t l = 0; l < 16; ++l) {
                const std::size_t b = h << 4 | l;
                rows.first[rows.count][l] = static_cast<unsigned char>(FORM_BYTES[s].first[b] ^ b);
                rows.mark[rows.count][l] = FORM_BYTES[s].mark[b];
            }
            rows.high[rows.count++] = static_cast<unsigned char>(h);
        }
    }
    return all;
}();

// For each eight bits of letters among eight bytes, where each of the up to
// 24 bytes of their forms comes from: byte t's first byte at t, its mark at
// 8 + t, and a backspace where the index has its top bit set.
constexpr unsigned char FROM_BACKSPACE = 0x80;
constexpr std::array<std::array<unsigned char, 32>, 256> EXPANSIONS = [] {
    std::array<std::array<unsigned char, 32>, 256> all{};
    for (std::size_t bits = 0; bits < all.size(); ++bits) {
        std::size_t to = 0;
        for (unsigned char t = 0; t < 8; ++t) {
            all[bits][to++] = t;
            if ((bits >> t & 1) != 0) {
                all[bits][to++] = FROM_BACKSPACE;
                all[bits][to++] = static_cast<unsigned char>(8 + t);
            }
        }
        while (to < 32) {
            all[bits][to++] = FROM_BACKSPACE;
        }
    }
    return all;
}();

// The forms of 32 bytes of many letters: first bytes and marks looked up a
// row at a time, then each eight bytes' forms laid out by one byte shuffle.
// Writes 32 bytes past the forms' end; returns their length.
CONVERT_AVX2 std::size_t many_letters_avx2(__m256i x, std::uint32_t letters, const FormRows& rows, unsigned char* out)
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_and_si256(x, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
    __m256i first = x;
    __m256i mark = _mm256_setzero_si256();
    for (std::size_t r = 0; r < rows.count; ++r) {
        const __m256i in_row = _mm256_cmpeq_epi8(high, _mm256_set1_epi8(static_cast<char>(rows.high[r])));
        const __m256i f = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.first[r].data())));
        const __m256i m = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.mark[r].data())));
        first = _mm256_xor_si256(first, _mm256_and_si256(_mm256_shuffle_epi8(f, low), in_row));
        mark = _mm256_or_si256(mark, _mm256_and_si256(_mm256_shuffle_epi8(m, low), in_row));
    }
    // Eight first bytes and their eight marks in each 16: bytes 0 to 7 and
    // 16 to 23 in one register, 8 to 15 and 24 to 31 in the other.
    const __m256i evens = _mm256_unpacklo_epi64(first, mark);
    const __m256i odds = _mm256_unpackhi_epi64(first, mark);
    const __m256i sources[4] = {
        _mm256_permute2x128_si256(evens, evens, 0x00),
        _mm256_permute2x128_si256(odds, odds, 0x00),
        _mm256_permute2x128_si256(evens, evens, 0x11),
        _mm256_permute2x128_si256(odds, odds, 0x11),
    };
    const __m256i from_backspace = _mm256_set1_epi8(static_cast<char>(FROM_BACKSPACE));
    const __m256i backspace = _mm256_set1_epi8(static_cast<char>(CPX_BACKSPACE));
    std::size_t j = 0;
    for (std::size_t g = 0; g < 4; ++g) {
        const unsigned bits = letters >> (8 * g) & 0xFF;
        const __m256i from = load32(EXPANSIONS[bits].data());
        const __m256i forms = _mm256_shuffle_epi8(sources[g], from);
        store32(out + j, _mm256_or_si256(forms, _mm256_and_si256(_mm256_cmpeq_epi8(from, from_backspace), backspace)));
        j += 8 + 2 * static_cast<std::size_t>(std::popcount(bits));
    }
    return j;
}

// Each block of 64 bytes is stored whole where it would stand without
// letters; then each letter, in order, gets its three bytes with one
// four-byte store, and the 64 bytes after it are stored again two places
// further on. Later stores overwrite what earlier ones put too far. A block
// of many letters has its forms looked up and laid out by byte shuffles
// instead. The stores run up to 256 bytes ahead of the output and 128 ahead
// of the input; the end goes byte by byte.
CONVERT_AVX2 std::size_t overstrike_avx2(const unsigned char* in, std::size_t n, unsigned char* out,
                                         std::size_t out_length, int source, const CpxPlaces& places)
{
    constexpr int MANY = 8;
    const FormRows& rows = FORM_ROWS[static_cast<std::size_t>(source - 1)];
    const CpxForms& forms = FORMS[static_cast<std::size_t>(source - 1)];
    std::size_t i = 0;
    std::size_t j = 0;
    for (; i + 128 <= n && j + 256 <= out_length; i += 64) {
        const __m256i a = load32(in + i);
        const __m256i b = load32(in + i + 32);
        std::uint64_t letters = places[i / 64];
        if (std::popcount(letters) > MANY) {
            j += many_letters_avx2(a, static_cast<std::uint32_t>(letters), rows, out + j);
            j += many_letters_avx2(b, static_cast<std::uint32_t>(letters >> 32), rows, out + j);
            continue;
        }
        store32(out + j, a);
        store32(out + j + 32, b);
        for (; letters != 0; letters &= letters - 1) {
            const auto p = static_cast<std::size_t>(std::countr_zero(letters));
            std::memcpy(out + j + p, &forms[in[i + p]], 4);
            store32(out + j + p + 3, load32(in + i + p + 1));
            store32(out + j + p + 35, load32(in + i + p + 33));
            j += 2;
        }
        j += 64;
    }
    return j + overstrike_scalar(in + i, n - i, out + j, cpx_letters(source));
}

// The bytes of a quarter of a block, 16, each as three places: first byte,
// backspace and mark. Place s takes byte s / 3; its first byte from the
// first of two permuted registers, its mark from the second.
constexpr std::array<std::array<unsigned char, 64>, 4> PLACES = [] {
    std::array<std::array<unsigned char, 64>, 4> all{};
    for (std::size_t q = 0; q < all.size(); ++q) {
        for (std::size_t s = 0; s < 48; ++s) {
            const std::size_t byte = 16 * q + s / 3;
            all[q][s] = static_cast<unsigned char>(s % 3 == 2 ? 64 + byte : byte);
        }
    }
    return all;
}();

// The places of the 16 bytes' first bytes, and of their backspaces just
// after.
constexpr std::uint64_t FIRST_PLACES = 0x249249249249;
constexpr std::uint64_t BACKSPACE_PLACES = FIRST_PLACES << 1;

// The letters among 64 bytes, bit t for byte t, by the classes of their four
// bit halves.
struct MembersAvx512 {
    __m512i low;
    __m512i high;

    CONVERT_AVX512 explicit MembersAvx512(const CpxSet& set)
        : low(broadcast16_avx512(set.low.data())), high(broadcast16_avx512(set.high.data()))
    {
    }

    CONVERT_AVX512 std::uint64_t operator()(__m512i x, __mmask64 part = ~__mmask64{0}) const
    {
        const __m512i nibble = _mm512_set1_epi8(0x0F);
        const __m512i lows = _mm512_shuffle_epi8(low, _mm512_and_si512(x, nibble));
        const __m512i highs = _mm512_shuffle_epi8(high, _mm512_and_si512(_mm512_srli_epi16(x, 4), nibble));
        return _cvtmask64_u64(_mm512_mask_test_epi8_mask(part, lows, highs));
    }
};

CONVERT_AVX512 std::size_t count_avx512(const unsigned char* in, std::size_t n, const CpxSet& set, CpxPlaces& places)
{
    const MembersAvx512 members(set);
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const std::uint64_t bits = members(_mm512_loadu_si512(in + i));
        places[i / 64] = bits;
        count += static_cast<std::size_t>(std::popcount(bits));
    }
    if (i < n) {
        const __mmask64 part = first_bits(n - i);
        const std::uint64_t bits = members(_mm512_maskz_loadu_epi8(part, in + i), part);
        places[i / 64] = bits;
        count += static_cast<std::size_t>(std::popcount(bits));
    }
    return count;
}

// A block of 64 bytes of many letters, 16 at a time: each byte laid out as
// three places, first byte, backspace and mark, from which the places that a
// byte without a letter does not fill are compressed away.
struct ManyLettersAvx512 {
    __m512i firsts[4];
    __m512i marks[4];
    __m512i places[4];

    CONVERT_AVX512 explicit ManyLettersAvx512(const FormBytes& bytes)
    {
        load_table_avx512(bytes.first.data(), firsts);
        load_table_avx512(bytes.mark.data(), marks);
        for (std::size_t q = 0; q < 4; ++q) {
            places[q] = _mm512_loadu_si512(PLACES[q].data());
        }
    }

    // Writes the part bytes' forms, exactly, and returns their length.
    CONVERT_AVX512 std::size_t operator()(__m512i x, std::size_t part, std::uint64_t letters, unsigned char* out) const
    {
        const __m512i first = lookup_avx512(x, firsts);
        const __m512i mark = lookup_avx512(x, marks);
        const __m512i backspace = _mm512_set1_epi8(static_cast<char>(CPX_BACKSPACE));
        std::size_t j = 0;
        for (std::size_t q = 0; q < 4 && 16 * q < part; ++q) {
            const std::uint64_t quarter = letters >> (16 * q) & 0xFFFF;
            const std::uint64_t lettered = _pdep_u64(quarter, FIRST_PLACES);
            const std::uint64_t kept = FIRST_PLACES | lettered << 1 | lettered << 2;
            __m512i formed = _mm512_permutex2var_epi8(first, places[q], mark);
            formed = _mm512_mask_mov_epi8(formed, _cvtu64_mask64(BACKSPACE_PLACES), backspace);
            const std::size_t bytes_in = part - 16 * q < 16 ? part - 16 * q : 16;
            const std::size_t length = bytes_in + 2 * static_cast<std::size_t>(std::popcount(quarter));
            _mm512_mask_storeu_epi8(out + j, first_bits(length),
                                    _mm512_maskz_compress_epi8(_cvtu64_mask64(kept), formed));
            j += length;
        }
        return j;
    }
};

// As the AVX2 kernel, with blocks of 64: each block stored whole, then each
// letter's three bytes and the 64 bytes after it. A block of many letters,
// and the last part block, goes through the compress instead. The stores run
// up to 192 bytes ahead of the output and 128 ahead of the input.
CONVERT_AVX512 std::size_t overstrike_avx512(const unsigned char* in, std::size_t n, unsigned char* out,
                                            std::size_t out_length, int source, const CpxPlaces& places)
{
    constexpr int MANY = 16;
    const ManyLettersAvx512 many(FORM_BYTES[static_cast<std::size_t>(source - 1)]);
    const CpxForms& forms = FORMS[static_cast<std::size_t>(source - 1)];
    std::size_t i = 0;
    std::size_t j = 0;
    for (; i + 128 <= n && j + 192 <= out_length; i += 64) {
        const __m512i x = _mm512_loadu_si512(in + i);
        std::uint64_t letters = places[i / 64];
        if (std::popcount(letters) > MANY) {
            j += many(x, 64, letters, out + j);
            continue;
        }
        _mm512_storeu_si512(out + j, x);
        for (; letters != 0; letters &= letters - 1) {
            const auto p = static_cast<std::size_t>(std::countr_zero(letters));
            std::memcpy(out + j + p, &forms[in[i + p]], 4);
            _mm512_storeu_si512(out + j + p + 3, _mm512_loadu_si512(in + i + p + 1));
            j += 2;
        }
        j += 64;
    }
    for (; i < n; i += 64) {
        const std::size_t part = n - i < 64 ? n - i : 64;
        const __m512i x = _mm512_maskz_loadu_epi8(first_bits(part), in + i);
        j += many(x, part, places[i / 64], out + j);
    }
    return j;
}

#endif

}  // namespace

const CpxSet& cpx_letter_set(int source)
{
    return LETTER_SETS[static_cast<std::size_t>(source - 1)];
}

std::size_t cpx_count(ConvertKernel kernel, const unsigned char* bytes, std::size_t length, const CpxSet& set,
                      CpxPlaces& places)
{
#if CONVERT_X86
    if (set.classes_exact) {
        switch (kernel) {
        case ConvertKernel::avx512vbmi:
            return count_avx512(bytes, length, set, places);
        case ConvertKernel::avx2:
            return count_avx2(bytes, length, set, places);
        case ConvertKernel::scalar:
            break;
        }
    }
#endif
    (void)kernel;
    return count_scalar(bytes, length, set, places.data());
}

std::size_t cpx_overstrike(ConvertKernel kernel, const unsigned char* in, std::size_t n, unsigned char* out,
                           std::size_t out_length, int source, const CpxPlaces& letters)
{
    switch (kernel) {
#if CONVERT_X86
    case ConvertKernel::avx512vbmi:
        return overstrike_avx512(in, n, out, out_length, source, letters);
    case ConvertKernel::avx2:
        return overstrike_avx2(in, n, out, out_length, source, letters);
#endif
    default:
        (void)out_length;
        (void)letters;
        return overstrike_scalar(in, n, out, cpx_letters(source));
    }
}
