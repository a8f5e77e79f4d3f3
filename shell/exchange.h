// The one-byte requests to the resident shell over interrupt 2Fh, multiplex
// number F1h. Private to the shell client.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t SHELL_MULTIPLEX = 0xF1;
inline constexpr std::uint8_t SHELL_INSTALLED = 0xFF;

// 1 when the shell answers the presence check with FFh in AL, else 0.
std::int16_t SHELLPRESENT();

// One byte to the shell; nothing is read back. Always 0.
std::int16_t SHELLPUT(std::uint8_t function, std::uint8_t item, std::uint8_t value, std::uint16_t index,
                      std::uint8_t end);

// One byte and its end flag from the shell, both always stored. Returns the
// value byte.
std::uint8_t SHELLGET(std::uint8_t function, std::uint8_t item, std::uint8_t* value, std::uint16_t index,
                      std::uint8_t* end);
