// The code-page conversion module: _CPXCHANGE converts the Polish letters of
// a text between the letter tables, _CPXSTRIP drops backspace and escape
// pairs from a text.
#include <array>
#include <cstdint>

#include "convert/convert.h"
#include "convert/cpx.h"

std::ptrdiff_t CPXFINDANY(const unsigned char* bytes, std::size_t length, const unsigned char* set,
                          std::size_t set_length)
{
    // One membership flag per byte value, so each text byte costs one test
    // however long the set.
    std::array<bool, 256> member{};
    for (std::size_t i = 0; i < set_length; ++i) {
        member[set[i]] = true;
    }
    for (std::size_t p = 0; p < length; ++p) {
        if (member[bytes[p]]) {
            return static_cast<std::ptrdiff_t>(p);
        }
    }
    return -1;
}

std::size_t CPXCOUNT(const unsigned char* bytes, std::size_t length, const CpxSet& letters, CpxPlaces& places)
{
    return cpx_count(convert_kernel(), bytes, length, letters, places);
}

namespace {

const char* text_or_empty(const char* text)
{
    return text == nullptr ? "" : text;
}

const unsigned char* as_bytes(const char* text)
{
    return reinterpret_cast<const unsigned char*>(text);
}

// The unchanged result of _CPXCHANGE, with nothing added.
void return_unchanged(const char* text, std::uint16_t length)
{
    RETURN_STRING_LEN(text, length);
    STORE_INTEGER(0, 4);
}

}  // namespace

void CPXCHANGE()
{
    const char* text = text_or_empty(ARG_STRING(1));
    const std::uint16_t n = ARG_LENGTH(1);
    const std::int16_t source = ARG_INTEGER(2);
    const std::int16_t target = ARG_INTEGER(3);

    // A source or target outside the tables selects none: the text stays.
    if (target == CPX_UNCHANGED || source < 1 || source > 6 || target < 0 || target > 6) {
        return_unchanged(text, n);
        return;
    }

    // The overstrike form takes two more bytes for each letter; the block
    // limit refuses a result that outgrows it.
    std::size_t m = n;
    CpxPlaces letters;
    if (target == CPX_OVERSTRIKE) {
        m += 2 * CPXCOUNT(as_bytes(text), n, cpx_letter_set(source), letters);
    }
    auto* block = static_cast<unsigned char*>(BLOCK_ALLOC(m));
    if (block == nullptr) {
        return_unchanged(text, n);
        return;
    }
    if (target == CPX_OVERSTRIKE) {
        cpx_overstrike(convert_kernel(), as_bytes(text), n, block, m, source, letters);
    } else {
        cpx_translate(convert_kernel(), as_bytes(text), n, block, cpx_map(source, target));
    }
    RETURN_STRING_LEN(reinterpret_cast<const char*>(block), static_cast<std::uint16_t>(m));
    STORE_INTEGER(static_cast<std::int32_t>(m - n), 4);
    BLOCK_FREE(block);
}

void CPXSTRIP()
{
    const char* text = text_or_empty(ARG_STRING(1));
    const std::uint16_t n = ARG_LENGTH(1);
    const bool backspace = ARG_LOGICAL(2) != 0;
    const bool escape = ARG_LOGICAL(3) != 0;

    auto* block = static_cast<unsigned char*>(BLOCK_ALLOC(n));
    std::size_t copied = n;
    if (block == nullptr) {
        RETURN_STRING_LEN(text, n);
    } else {
        copied = cpx_strip(convert_kernel(), as_bytes(text), n, block, backspace, escape);
        RETURN_STRING_LEN(reinterpret_cast<const char*>(block), static_cast<std::uint16_t>(copied));
        BLOCK_FREE(block);
    }
    STORE_INTEGER(static_cast<std::int32_t>(n - copied), 4);
}

namespace {

constexpr std::array symbols{
    HostSymbol{"_CPXCHANGE", &CPXCHANGE},
    HostSymbol{"_CPXSTRIP", &CPXSTRIP},
};

}  // namespace

std::span<const HostSymbol> cpx_symbols()
{
    return symbols;
}
