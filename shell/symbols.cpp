/*
 * Pairs each public name with its function in one constant table; the table has static storage, so
 * the returned span stays valid for the whole run.
 */
#include <array>

#include "shell/shell.h"

namespace {

constexpr std::array symbols{
    HostSymbol{"IS_SHELL", &IS_SHELL},
    HostSymbol{"NEWPROGRAM", &NEWPROGRAM},
    HostSymbol{"SETPROGRAM", &SETPROGRAM},
    HostSymbol{"SETDATA", &SETDATA},
    HostSymbol{"SETCONT", &SETCONT},
    HostSymbol{"SETKEYB", &SETKEYB},
    HostSymbol{"SETALT", &SETALT},
    HostSymbol{"SETDISPLAY", &SETDISPLAY},
    HostSymbol{"SETCLOCK", &SETCLOCK},
    HostSymbol{"SETSAVER", &SETSAVER},
};

}  // namespace

std::span<const HostSymbol> shell_symbols()
{
    return symbols;
}
