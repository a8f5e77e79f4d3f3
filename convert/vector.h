// Private to the conversion modules' vector kernels: the instruction sets
// each kernel is built for, and the helpers that more than one kernel uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/kernel.h"

#if CONVERT_X86
#include <immintrin.h>

#define CONVERT_AVX2 __attribute__((target("avx2,bmi,popcnt")))
#define CONVERT_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

// The 256-byte table in four registers: two two-table byte permutes look up
// the low and high halves and the top bit of each byte picks between them.
CONVERT_AVX512 inline __m512i lookup_avx512(__m512i x, const __m512i* t)
{
    const __m512i low = _mm512_permutex2var_epi8(t[0], x, t[1]);
    const __m512i high = _mm512_permutex2var_epi8(t[2], x, t[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high);
}

CONVERT_AVX512 inline void load_table_avx512(const unsigned char* table, __m512i* t)
{
    for (int k = 0; k < 4; ++k) {
        t[k] = _mm512_loadu_si512(table + 64 * k);
    }
}

// Sixteen bytes in each quarter of a register.
CONVERT_AVX512 inline __m512i broadcast16_avx512(const unsigned char* bytes)
{
    // The zero-masked form: g++ 12 takes the plain one's undefined start for
    // an uninitialised read.
    return _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// The first n of 64 bits, for a block's last part.
CONVERT_AVX512 inline __mmask64 first_bits(std::size_t n)
{
    return _cvtu64_mask64(_bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(n)));
}

#endif
