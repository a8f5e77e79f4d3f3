#include <array>

#include "shell/shell.h"

namespace {

constexpr std::array symbols{
    HostSymbol{"IS_SHELL", &IS_SHELL},
};

}  // namespace

std::span<const HostSymbol> shell_symbols()
{
    return symbols;
}
