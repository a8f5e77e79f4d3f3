// The screen-image recolouring module: SETSHADOW gives every cell of a saved
// screen image (character byte, then attribute byte) one attribute.
#include <array>
#include <cstdint>

#include "convert/convert.h"
#include "convert/shadow.h"

#if CONVERT_X86
#include <immintrin.h>
#endif

namespace {

void paint_scalar(unsigned char* image, std::size_t n, unsigned char attribute)
{
    for (std::size_t i = 1; i < n; i += 2) {
        image[i] = attribute;
    }
}

#if CONVERT_X86

// Each 32 bytes keep their even bytes and take the attribute in the odd ones;
// the rest goes byte by byte. Blocks start at even offsets.
__attribute__((target("avx2"))) void paint_avx2(unsigned char* image, std::size_t n, unsigned char attribute)
{
    const __m256i keep = _mm256_set1_epi16(0x00FF);
    const __m256i cells = _mm256_set1_epi16(static_cast<short>(attribute << 8));
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        auto* p = reinterpret_cast<__m256i*>(image + i);
        _mm256_storeu_si256(p, _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(p), keep), cells));
    }
    paint_scalar(image + i, n - i, attribute);
}

// The odd bytes of each 64 take the attribute through a masked store: the
// character bytes are neither read nor written.
__attribute__((target("avx512f,avx512bw"))) void paint_avx512(unsigned char* image, std::size_t n,
                                                               unsigned char attribute)
{
    const __m512i cells = _mm512_set1_epi8(static_cast<char>(attribute));
    const __mmask64 odd = _cvtu64_mask64(0xAAAAAAAAAAAAAAAAull);
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        _mm512_mask_storeu_epi8(image + i, odd, cells);
    }
    if (i < n) {
        const std::uint64_t part = ~std::uint64_t{0} >> (64 - (n - i));
        _mm512_mask_storeu_epi8(image + i, _kand_mask64(odd, _cvtu64_mask64(part)), cells);
    }
}

#endif

}  // namespace

void shadow_paint(ConvertKernel kernel, unsigned char* image, std::size_t n, unsigned char attribute)
{
    switch (kernel) {
#if CONVERT_X86
    case ConvertKernel::avx512vbmi:
        paint_avx512(image, n, attribute);
        return;
    case ConvertKernel::avx2:
        paint_avx2(image, n, attribute);
        return;
#endif
    default:
        paint_scalar(image, n, attribute);
        return;
    }
}

void SETSHADOW()
{
    char* image = ARG_STRING(1);
    const std::uint16_t n = ARG_LENGTH(1);
    const std::int16_t background = ARG_INTEGER(3);
    const std::int16_t foreground = ARG_INTEGER(2);
    // The low byte of foreground + 16 x background: a foreground of 16 or more
    // carries into the background half.
    const auto attribute = static_cast<unsigned char>(foreground + 16 * background);

    if (image == nullptr) {
        RETURN_STRING_LEN("", 0);
        return;
    }
    shadow_paint(convert_kernel(), reinterpret_cast<unsigned char*>(image), n, attribute);
    // The whole image, zero bytes included: a black-on-black shadow or a
    // NUL character must not cut it short.
    RETURN_STRING_LEN(image, n);
}

namespace {

constexpr std::array symbols{
    HostSymbol{"SETSHADOW", &SETSHADOW},
};

}  // namespace

std::span<const HostSymbol> shadow_symbols()
{
    return symbols;
}
