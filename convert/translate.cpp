// The byte translation kernels of the code-page conversion.
#include <cstdint>
#include <utility>

#include "convert/cpx.h"
#include "convert/vector.h"

namespace {

constexpr CpxLetters letters_of(const CpxTable& source)
{
    CpxLetters letters{};
    // From the last entry to the first, so that the first entry holding a
    // byte decides.
    for (std::size_t k = CPX_LETTERS; k-- > 0;) {
        letters[source[k]] = static_cast<unsigned char>(k + 1);
    }
    return letters;
}

constexpr CpxMap map_of(const CpxTable& source, const CpxTable& target)
{
    const CpxLetters letters = letters_of(source);
    CpxMap map{};
    for (std::size_t b = 0; b < map.to.size(); ++b) {
        const auto byte = static_cast<unsigned char>(b);
        map.to[b] = letters[b] == 0 ? byte : target[letters[b] - 1u];
        map.delta[b >> 4][b & 15] = static_cast<unsigned char>(map.to[b] ^ byte);
    }
    for (std::size_t row = 0; row < map.delta.size(); ++row) {
        bool changes = false;
        for (unsigned char d : map.delta[row]) {
            changes = changes || d != 0;
        }
        if (changes) {
            map.rows[map.row_count++] = static_cast<unsigned char>(row);
        }
    }
    return map;
}

// Every source and target table's conversion, built when compiling.
constexpr std::array<CpxLetters, 6> LETTERS = [] {
    std::array<CpxLetters, 6> all{};
    for (std::size_t s = 0; s < all.size(); ++s) {
        all[s] = letters_of(CPX_TABLES[s]);
    }
    return all;
}();

constexpr std::array<std::array<CpxMap, 6>, 6> MAPS = [] {
    std::array<std::array<CpxMap, 6>, 6> all{};
    for (std::size_t s = 0; s < all.size(); ++s) {
        for (std::size_t t = 0; t < all[s].size(); ++t) {
            all[s][t] = map_of(CPX_TABLES[s], CPX_TABLES[t]);
        }
    }
    return all;
}();

// The most rows of differences that any conversion has.
constexpr std::size_t MAX_ROWS = [] {
    std::size_t most = 0;
    for (const auto& from : MAPS) {
        for (const CpxMap& map : from) {
            most = map.row_count > most ? map.row_count : most;
        }
    }
    return most;
}();

}  // namespace

const CpxLetters& cpx_letters(int source)
{
    return LETTERS[static_cast<std::size_t>(source - 1)];
}

const CpxMap& cpx_map(int source, int target)
{
    return MAPS[static_cast<std::size_t>(source - 1)][static_cast<std::size_t>(target - 1)];
}

namespace {

void translate_scalar(const unsigned char* in, std::size_t n, unsigned char* out, const CpxMap& map)
{
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = map.to[in[i]];
    }
}

#if CONVERT_X86

// Each 32 bytes are split into their low and high four bits; for every row
// of the difference that holds any, a byte shuffle looks up the low four
// bits and the bytes whose high four bits name the row keep what it found.
// The bytes after the last whole 32 are done again in one last block that
// overlaps the one before.
// With the number of rows fixed, the rows stay in registers.
template <std::size_t R>
CONVERT_AVX2 void translate_rows_avx2(const unsigned char* in, std::size_t n, unsigned char* out, const CpxMap& map)
{
    __m256i rows[R + 1];
    __m256i highs[R + 1];
    for (std::size_t r = 0; r < R; ++r) {
        const unsigned char row = map.rows[r];
        rows[r] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(map.delta[row].data())));
        highs[r] = _mm256_set1_epi8(static_cast<char>(row));
    }
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    auto block = [&](std::size_t i) CONVERT_AVX2 {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i low = _mm256_and_si256(x, nibble);
        const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
        __m256i delta = _mm256_setzero_si256();
#pragma GCC unroll 16
        for (std::size_t r = 0; r < R; ++r) {
            const __m256i found = _mm256_shuffle_epi8(rows[r], low);
            delta = _mm256_or_si256(delta, _mm256_and_si256(found, _mm256_cmpeq_epi8(high, highs[r])));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_xor_si256(x, delta));
    };
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        block(i);
    }
    if (i < n) {
        block(n - 32);
    }
}

template <std::size_t... R>
CONVERT_AVX2 void translate_avx2_with(std::index_sequence<R...>, const unsigned char* in, std::size_t n,
                                      unsigned char* out, const CpxMap& map)
{
    ((map.row_count == R ? translate_rows_avx2<R>(in, n, out, map) : void()), ...);
}

CONVERT_AVX2 void translate_avx2(const unsigned char* in, std::size_t n, unsigned char* out, const CpxMap& map)
{
    if (n < 32) {
        translate_scalar(in, n, out, map);
        return;
    }
    translate_avx2_with(std::make_index_sequence<MAX_ROWS + 1>{}, in, n, out, map);
}

// The 256-byte translation sits in four registers; the last part block goes
// through masked loads and stores.
CONVERT_AVX512 void translate_avx512(const unsigned char* in, std::size_t n, unsigned char* out, const CpxMap& map)
{
    __m512i t[4];
    load_table_avx512(map.to.data(), t);
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        _mm512_storeu_si512(out + i, lookup_avx512(_mm512_loadu_si512(in + i), t));
    }
    if (i < n) {
        const __mmask64 part = first_bits(n - i);
        _mm512_mask_storeu_epi8(out + i, part, lookup_avx512(_mm512_maskz_loadu_epi8(part, in + i), t));
    }
}

#endif

}  // namespace

void cpx_translate(ConvertKernel kernel, const unsigned char* in, std::size_t n, unsigned char* out,
                   const CpxMap& map)
{
    switch (kernel) {
#if CONVERT_X86
    case ConvertKernel::avx512vbmi:
        translate_avx512(in, n, out, map);
        return;
    case ConvertKernel::avx2:
        translate_avx2(in, n, out, map);
        return;
#endif
    default:
        translate_scalar(in, n, out, map);
        return;
    }
}
