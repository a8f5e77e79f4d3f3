/*
 * Trades single bytes with the resident shell by loading the shared registers and raising the
 * interrupt. AL carries the function, DL the item and CX the byte index; BL and BH hold the value
 * and its end flag, in either direction. SHELLPUT and SHELLGET do not check for the shell, so
 * callers ask SHELLPRESENT first.
 */
#include "shell/exchange.h"

#include "dos/int2f.h"
#include "host/extend.h"
#include "shell/shell.h"

// Each request loads only the registers it names: the rest keep whatever
// they held, and the shell reads no meaning into them.

std::int16_t SHELLPRESENT()
{
    Registers& r = cpu_registers();
    r.set_ah(SHELL_MULTIPLEX);
    r.set_al(0x00);
    interrupt_2f();
    return r.al() == SHELL_INSTALLED ? 1 : 0;
}

std::int16_t SHELLPUT(std::uint8_t function, std::uint8_t item, std::uint8_t value, std::uint16_t index,
                      std::uint8_t end)
{
    Registers& r = cpu_registers();
    r.set_ah(SHELL_MULTIPLEX);
    r.set_al(function);
    r.set_bl(value);
    r.cx = index;
    r.set_bh(end);
    r.set_dl(item);
    interrupt_2f();
    return 0;
}

std::uint8_t SHELLGET(std::uint8_t function, std::uint8_t item, std::uint8_t* value, std::uint16_t index,
                      std::uint8_t* end)
{
    Registers& r = cpu_registers();
    r.set_ah(SHELL_MULTIPLEX);
    r.set_al(function);
    r.cx = index;
    r.set_dl(item);
    interrupt_2f();
    // Valid only after the interrupt; before it BX holds leftovers.
    const std::uint8_t byte = r.bl();
    const std::uint8_t flag = r.bh();
    *value = byte;
    *end = flag;
    return byte;
}

void IS_SHELL()
{
    RETURN_LOGICAL(SHELLPRESENT());
}
