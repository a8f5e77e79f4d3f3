// The shell's numbered data slots. Private to the shell client.
#pragma once

#include <cstdint>

// Size in bytes of a slot, by its number read as a signed byte: below 2
// (128 to 255 included) 6000, 2 gives 1024, 3 to 12 give 256, 13 to 127 100.
std::uint16_t SHELLSLOTSIZE(std::uint8_t slot);
