// The letter count and the overstrike form of the code-page conversion: the
// scalar kernels, plainly byte by byte, and the vector kernels tested against
// them.
#include <bit>
#include <cstdint>
#include <cstring>

#include "convert/cpx.h"

#if CONVERT_X86
#include <immintrin.h>
#endif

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
// lowest: the byte itself, or the letter's plain letter, backspace and mark;
// the highest byte holds the output's length, 1 or 3.
using CpxForms = std::array<std::uint32_t, 256>;

constexpr std::array<CpxForms, 6> FORMS = [] {
    std::array<CpxForms, 6> all{};
    for (std::size_t s = 0; s < all.size(); ++s) {
        for (std::size_t b = 0; b < 256; ++b) {
            all[s][b] = static_cast<std::uint32_t>(b) | std::uint32_t{1} << 24;
        }
        for (std::size_t k = CPX_LETTERS; k-- > 0;) {
            all[s][CPX_TABLES[s][k]] = CPX_TABLE_PLAIN[k] | std::uint32_t{CPX_BACKSPACE} << 8 |
                                       std::uint32_t{CPX_TABLE_MARK[k]} << 16 | std::uint32_t{3} << 24;
        }
    }
    return all;
}();

std::size_t count_scalar(const unsigned char* in, std::size_t n, const CpxSet& set)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        count += set.member[in[i]] ? 1 : 0;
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

#define CPX_AVX2 __attribute__((target("avx2,bmi,popcnt")))

// The members among 32 bytes, bit t for byte t: two byte shuffles look up the
// classes of the low and the high four bits.
struct MembersAvx2 {
    __m256i low;
    __m256i high;

    CPX_AVX2 explicit MembersAvx2(const CpxSet& set)
        : low(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(set.low.data())))),
          high(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(set.high.data()))))
    {
    }

    // All ones in the bytes that are members.
    CPX_AVX2 __m256i bytes(__m256i x) const
    {
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        const __m256i lows = _mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble));
        const __m256i highs = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
        const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(lows, highs), _mm256_setzero_si256());
        return _mm256_xor_si256(none, _mm256_set1_epi8(-1));
    }

    CPX_AVX2 std::uint32_t operator()(__m256i x) const
    {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes(x)));
    }
};

CPX_AVX2 inline __m256i load32(const unsigned char* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

CPX_AVX2 inline void store32(unsigned char* p, __m256i x)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x);
}

// Members add 1 to a byte counter in their lane, summed before it can
// overflow.
CPX_AVX2 std::size_t count_avx2(const unsigned char* in, std::size_t n, const CpxSet& set)
{
    const MembersAvx2 members(set);
    std::size_t count = 0;
    std::size_t i = 0;
    while (i + 32 <= n) {
        const std::size_t end = i + 255 * 32 < n ? i + 255 * 32 : n;
        __m256i counters = _mm256_setzero_si256();
        for (; i + 32 <= end; i += 32) {
            counters = _mm256_sub_epi8(counters, members.bytes(load32(in + i)));
        }
        const __m256i sums = _mm256_sad_epu8(counters, _mm256_setzero_si256());
        count += static_cast<std::size_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                                          _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
    }
    return count + count_scalar(in + i, n - i, set);
}

// Each block of 32 bytes is stored whole where it would stand without
// letters; then each letter, in order, gets its three bytes with one
// four-byte store, and the 32 bytes after it are stored again two places
// further on. Later stores overwrite what earlier ones put too far. A block
// of many letters goes byte by byte instead, each byte's form stored whole and
// the output advanced by its length. The stores run up to 128 bytes ahead of
// the output and 64 ahead of the input; the end goes byte by byte.
CPX_AVX2 std::size_t overstrike_avx2(const unsigned char* in, std::size_t n, unsigned char* out,
                                     std::size_t out_length, int source)
{
    constexpr int MANY = 12;
    const MembersAvx2 members(LETTER_SETS[static_cast<std::size_t>(source - 1)]);
    const CpxForms& forms = FORMS[static_cast<std::size_t>(source - 1)];
    std::size_t i = 0;
    std::size_t j = 0;
    for (; i + 64 <= n && j + 128 <= out_length; i += 32) {
        const __m256i x = load32(in + i);
        std::uint32_t letters = members(x);
        if (std::popcount(letters) > MANY) {
            for (std::size_t t = 0; t < 32; ++t) {
                const std::uint32_t form = forms[in[i + t]];
                std::memcpy(out + j, &form, 4);
                j += form >> 24;
            }
            continue;
        }
        store32(out + j, x);
        for (; letters != 0; letters &= letters - 1) {
            const auto p = static_cast<std::size_t>(std::countr_zero(letters));
            std::memcpy(out + j + p, &forms[in[i + p]], 4);
            store32(out + j + p + 3, load32(in + i + p + 1));
            j += 2;
        }
        j += 32;
    }
    return j + overstrike_scalar(in + i, n - i, out + j, cpx_letters(source));
}

#undef CPX_AVX2

#endif

}  // namespace

const CpxSet& cpx_letter_set(int source)
{
    return LETTER_SETS[static_cast<std::size_t>(source - 1)];
}

std::size_t cpx_count(ConvertKernel kernel, const unsigned char* bytes, std::size_t length, const CpxSet& set)
{
#if CONVERT_X86
    if (kernel != ConvertKernel::scalar && set.classes_exact) {
        return count_avx2(bytes, length, set);
    }
#endif
    (void)kernel;
    return count_scalar(bytes, length, set);
}

std::size_t cpx_overstrike(ConvertKernel kernel, const unsigned char* in, std::size_t n, unsigned char* out,
                           std::size_t out_length, int source)
{
#if CONVERT_X86
    if (kernel != ConvertKernel::scalar) {
        return overstrike_avx2(in, n, out, out_length, source);
    }
#endif
    (void)kernel;
    (void)out_length;
    return overstrike_scalar(in, n, out, cpx_letters(source));
}
