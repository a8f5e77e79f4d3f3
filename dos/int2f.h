// The DOS multiplex interrupt as the library issues it: the caller loads the
// machine's registers, issues interrupt 2Fh, and reads the answer from the
// same registers. Registers a request does not load keep what they held.
#pragma once

#include <cstdint>

struct Registers {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    std::uint16_t si = 0;
    std::uint16_t di = 0;
    std::uint16_t bp = 0;

    constexpr std::uint8_t al() const { return low(ax); }
    constexpr std::uint8_t ah() const { return high(ax); }
    constexpr std::uint8_t bl() const { return low(bx); }
    constexpr std::uint8_t bh() const { return high(bx); }
    constexpr std::uint8_t cl() const { return low(cx); }
    constexpr std::uint8_t ch() const { return high(cx); }
    constexpr std::uint8_t dl() const { return low(dx); }
    constexpr std::uint8_t dh() const { return high(dx); }

    constexpr void set_al(std::uint8_t v) { set_low(ax, v); }
    constexpr void set_ah(std::uint8_t v) { set_high(ax, v); }
    constexpr void set_bl(std::uint8_t v) { set_low(bx, v); }
    constexpr void set_bh(std::uint8_t v) { set_high(bx, v); }
    constexpr void set_cl(std::uint8_t v) { set_low(cx, v); }
    constexpr void set_ch(std::uint8_t v) { set_high(cx, v); }
    constexpr void set_dl(std::uint8_t v) { set_low(dx, v); }
    constexpr void set_dh(std::uint8_t v) { set_high(dx, v); }

    friend constexpr bool operator==(const Registers&, const Registers&) = default;

private:
    static constexpr std::uint8_t low(std::uint16_t r) { return static_cast<std::uint8_t>(r & 0xFFu); }
    static constexpr std::uint8_t high(std::uint16_t r) { return static_cast<std::uint8_t>(r >> 8); }
    static constexpr void set_low(std::uint16_t& r, std::uint8_t v)
    {
        r = static_cast<std::uint16_t>((r & 0xFF00u) | v);
    }
    static constexpr void set_high(std::uint16_t& r, std::uint8_t v)
    {
        r = static_cast<std::uint16_t>((r & 0x00FFu) | (static_cast<unsigned>(v) << 8u));
    }
};

// The machine's general registers, shared by every request.
Registers& cpu_registers();

// Issues interrupt 2Fh on cpu_registers(); returns when the handler that took
// the request returns, or at once when none did.
void interrupt_2f();
