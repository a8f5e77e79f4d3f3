#include <array>

#include "convert/convert.h"

namespace {

constexpr std::array<HostSymbol, 0> symbols{};

}  // namespace

std::span<const HostSymbol> cpx_symbols()
{
    return symbols;
}
