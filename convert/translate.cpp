// The byte translation kernels of the code-page conversion.
#include <cstdint>

#include "convert/cpx.h"

#if CONVERT_X86
#include <immintrin.h>
#endif

CpxLetters cpx_letters(const CpxTable& source)
{
    CpxLetters letters{};
    // From the last entry to the first, so that the first entry holding a
    // byte decides.
    for (std::size_t k = CPX_LETTERS; k-- > 0;) {
        letters[source[k]] = static_cast<unsigned char>(k + 1);
    }
    return letters;
}

CpxMap cpx_map(const CpxTable& source, const CpxTable& target)
{
    const CpxLetters letters = cpx_letters(source);
    CpxMap map{};
    map.changes = 0;
    for (std::size_t b = 0; b < map.to.size(); ++b) {
        const auto byte = static_cast<unsigned char>(b);
        map.to[b] = letters[b] == 0 ? byte : target[letters[b] - 1u];
        if (map.to[b] != byte) {
            map.changed_from[map.changes] = byte;
            map.changed_to[map.changes] = map.to[b];
            ++map.changes;
        }
    }
    return map;
}

namespace {

void translate_scalar(const unsigned char* in, std::size_t n, unsigned char* out, const CpxMap& map)
{
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = map.to[in[i]];
    }
}

#if CONVERT_X86

// Each 32 bytes are compared with every byte that changes and blended with
// its replacement; the bytes after the last whole 32 are done again in one
// last block that overlaps the one before.
__attribute__((target("avx2"))) inline void translate_block_avx2(const unsigned char* in, unsigned char* out,
                                                                 const __m256i* from, const __m256i* to,
                                                                 std::size_t changes)
{
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    __m256i r = x;
    for (std::size_t c = 0; c < changes; ++c) {
        r = _mm256_blendv_epi8(r, to[c], _mm256_cmpeq_epi8(x, from[c]));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), r);
}

__attribute__((target("avx2"))) void translate_avx2(const unsigned char* in, std::size_t n, unsigned char* out,
                                                    const CpxMap& map)
{
    if (n < 32) {
        translate_scalar(in, n, out, map);
        return;
    }
    __m256i from[CPX_LETTERS];
    __m256i to[CPX_LETTERS];
    const std::size_t changes = map.changes;
    for (std::size_t c = 0; c < changes; ++c) {
        from[c] = _mm256_set1_epi8(static_cast<char>(map.changed_from[c]));
        to[c] = _mm256_set1_epi8(static_cast<char>(map.changed_to[c]));
    }
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        translate_block_avx2(in + i, out + i, from, to, changes);
    }
    if (i < n) {
        translate_block_avx2(in + n - 32, out + n - 32, from, to, changes);
    }
}

// The 256-byte translation sits in four registers; two two-table byte
// permutes look up the low and high halves and the top bit of each byte
// picks between them. The last part block goes through masked loads and
// stores.
#define CPX_AVX512VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

CPX_AVX512VBMI inline __m512i lookup_avx512vbmi(__m512i x, const __m512i* t)
{
    const __m512i low = _mm512_permutex2var_epi8(t[0], x, t[1]);
    const __m512i high = _mm512_permutex2var_epi8(t[2], x, t[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high);
}

CPX_AVX512VBMI void translate_avx512vbmi(const unsigned char* in, std::size_t n, unsigned char* out,
                                         const CpxMap& map)
{
    const __m512i t[4] = {
        _mm512_loadu_si512(map.to.data()),
        _mm512_loadu_si512(map.to.data() + 64),
        _mm512_loadu_si512(map.to.data() + 128),
        _mm512_loadu_si512(map.to.data() + 192),
    };
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        _mm512_storeu_si512(out + i, lookup_avx512vbmi(_mm512_loadu_si512(in + i), t));
    }
    if (i < n) {
        const __mmask64 part = _cvtu64_mask64(~std::uint64_t{0} >> (64 - (n - i)));
        _mm512_mask_storeu_epi8(out + i, part, lookup_avx512vbmi(_mm512_maskz_loadu_epi8(part, in + i), t));
    }
}

#undef CPX_AVX512VBMI

#endif

}  // namespace

void cpx_translate(ConvertKernel kernel, const unsigned char* in, std::size_t n, unsigned char* out,
                   const CpxMap& map)
{
    switch (kernel) {
#if CONVERT_X86
    case ConvertKernel::avx512vbmi:
        translate_avx512vbmi(in, n, out, map);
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

std::size_t cpx_overstrike(const unsigned char* in, std::size_t n, unsigned char* out, const CpxLetters& letters)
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
