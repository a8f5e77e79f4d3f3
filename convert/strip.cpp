// The stripping of backspace and escape pairs: the scalar kernel, plainly
// byte by byte, and the vector kernels tested against it.
#include <array>
#include <bit>
#include <cstdint>

#include "convert/cpx.h"
#include "convert/vector.h"

namespace {

constexpr unsigned char ESCAPE = 0x1B;

std::size_t strip_scalar(const unsigned char* in, std::size_t n, unsigned char* out, bool backspace, bool escape)
{
    std::size_t copied = 0;
    // A control byte takes the byte after it along unseen; one in the last
    // place goes alone.
    for (std::size_t p = 0; p < n;) {
        const unsigned char b = in[p];
        if ((backspace && b == CPX_BACKSPACE) || (escape && b == ESCAPE)) {
            p += 2;
        } else {
            out[copied++] = b;
            ++p;
        }
    }
    return copied;
}

#if CONVERT_X86

// Of the control bytes of a block of 64, bit t for byte t, the bytes that go:
// every control byte that starts a pair and the byte after it. In a run of
// control bytes the first starts a pair, its partner goes with it, and the
// third starts the next: the starters stand at the run's start and every
// second byte after. `partner` is 1 when the block's first byte is the
// partner of the last block's last byte, and becomes the same for the next
// block.
constexpr std::uint64_t dropped(std::uint64_t controls, std::uint64_t& partner)
{
    constexpr std::uint64_t even = 0x5555555555555555;
    // A partner starts nothing, whatever it is.
    const std::uint64_t c = controls & ~partner;
    const std::uint64_t starts = c & ~(c << 1);
    // Adding each run's start bit to the run clears the run: so the runs that
    // start at an odd byte come apart from those that start at an even one.
    const std::uint64_t odd_runs = c & ~(c + (starts & ~even));
    const std::uint64_t starters = (c & ~odd_runs & even) | (odd_runs & ~even);
    const std::uint64_t gone = starters | starters << 1 | partner;
    partner = starters >> 63;
    return gone;
}

// For each eight bits, the byte shuffle that packs the bytes of the set bits
// to the front, in order.
constexpr std::array<std::uint64_t, 256> PACK = [] {
    std::array<std::uint64_t, 256> all{};
    for (std::size_t bits = 0; bits < all.size(); ++bits) {
        unsigned to = 0;
        for (unsigned from = 0; from < 8; ++from) {
            if ((bits >> from & 1) != 0) {
                all[bits] |= std::uint64_t{from} << (8 * to++);
            }
        }
    }
    return all;
}();

// The control bytes in force among 32 bytes, all 0xFF where one stands.
template <bool Backspace, bool Escape>
CONVERT_AVX2 inline __m256i controls_avx2(__m256i x)
{
    const __m256i bs = _mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(CPX_BACKSPACE)));
    const __m256i esc = _mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(ESCAPE)));
    if constexpr (Backspace && Escape) {
        return _mm256_or_si256(bs, esc);
    } else if constexpr (Backspace) {
        return bs;
    } else {
        return esc;
    }
}

// Blocks of 64 bytes: a block without a control byte, whose first byte is no
// partner, is stored whole; the others keep their bytes eight at a time
// through a byte shuffle. The output never runs ahead of the input, so the
// stores stay inside the n bytes of out; the end goes byte by byte.
template <bool Backspace, bool Escape>
CONVERT_AVX2 std::size_t strip_avx2(const unsigned char* in, std::size_t n, unsigned char* out)
{
    std::uint64_t partner = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    for (; i + 64 <= n; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 32));
        const __m256i ca = controls_avx2<Backspace, Escape>(a);
        const __m256i cb = controls_avx2<Backspace, Escape>(b);
        if (partner == 0 && _mm256_testz_si256(_mm256_or_si256(ca, cb), _mm256_or_si256(ca, cb)) != 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), a);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 32), b);
            j += 64;
            continue;
        }
        const std::uint64_t c = static_cast<std::uint32_t>(_mm256_movemask_epi8(ca)) |
                                std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(cb))} << 32;
        const std::uint64_t kept = ~dropped(c, partner);
        if (kept == 0) {
            continue;
        }
#pragma GCC unroll 8
        for (unsigned g = 0; g < 64; g += 8) {
            const auto bits = static_cast<unsigned>(kept >> g & 0xFF);
            const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i + g));
            const __m128i pack = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&PACK[bits]));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_shuffle_epi8(x, pack));
            j += static_cast<std::size_t>(std::popcount(bits));
        }
    }
    // A partner at the very end is the byte past the text: nothing to skip.
    const std::size_t from = i + partner < n ? i + partner : n;
    return j + strip_scalar(in + from, n - from, out + j, Backspace, Escape);
}

// Blocks of 64 bytes: a block without a control byte, whose first byte is no
// partner, is stored whole; the others keep their bytes through the
// compress. The last part block goes through masked loads and stores.
template <bool Backspace, bool Escape>
CONVERT_AVX512 std::size_t strip_avx512(const unsigned char* in, std::size_t n, unsigned char* out)
{
    const __m512i bs = _mm512_set1_epi8(static_cast<char>(CPX_BACKSPACE));
    const __m512i esc = _mm512_set1_epi8(static_cast<char>(ESCAPE));
    std::uint64_t partner = 0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < n; i += 64) {
        const bool whole = i + 64 <= n;
        const __mmask64 valid = whole ? ~__mmask64{0} : first_bits(n - i);
        const __m512i x = whole ? _mm512_loadu_si512(in + i) : _mm512_maskz_loadu_epi8(valid, in + i);
        std::uint64_t c = 0;
        if constexpr (Backspace) {
            c |= _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(valid, x, bs));
        }
        if constexpr (Escape) {
            c |= _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(valid, x, esc));
        }
        if ((c | partner) == 0 && whole) {
            _mm512_storeu_si512(out + j, x);
            j += 64;
            continue;
        }
        const std::uint64_t kept = ~dropped(c, partner) & _cvtmask64_u64(valid);
        const auto length = static_cast<std::size_t>(std::popcount(kept));
        _mm512_mask_storeu_epi8(out + j, first_bits(length), _mm512_maskz_compress_epi8(_cvtu64_mask64(kept), x));
        j += length;
    }
    return j;
}

#endif

}  // namespace

std::size_t cpx_strip(ConvertKernel kernel, const unsigned char* in, std::size_t n, unsigned char* out,
                      bool backspace, bool escape)
{
#if CONVERT_X86
    if (kernel == ConvertKernel::avx512vbmi && (backspace || escape)) {
        return backspace && escape ? strip_avx512<true, true>(in, n, out)
               : backspace         ? strip_avx512<true, false>(in, n, out)
                                   : strip_avx512<false, true>(in, n, out);
    }
    if (kernel == ConvertKernel::avx2 && (backspace || escape)) {
        return backspace && escape ? strip_avx2<true, true>(in, n, out)
               : backspace         ? strip_avx2<true, false>(in, n, out)
                                   : strip_avx2<false, true>(in, n, out);
    }
#endif
    (void)kernel;
    return strip_scalar(in, n, out, backspace, escape);
}
