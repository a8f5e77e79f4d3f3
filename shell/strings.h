// Whole texts over the one-byte requests: each byte goes at its own byte
// index from 0, and only the end flag marks where a text ends. Private to the
// shell client.
#pragma once

#include <cstdint>

// Sends bytes 0 to length-1 of text, each with end flag 0, then the closing
// byte (value 0, index length, end flag 1). The text is not read when length
// is 0, so it may then be null. Returns 1 when the shell answered the
// presence check and the text went out, 0 when nothing was sent.
std::int16_t SHELLPUTSTR(std::uint8_t function, std::uint8_t item, const char* text, std::uint16_t length);

// Reads a text into buffer bytes 0 to limit-1 until an answer carries the end
// flag or limit bytes have been asked for; limit must be at least 1. The byte
// of the last answer is stored but not counted. Returns the count, 0 to
// limit-1, or -1 when the shell did not answer the presence check and the
// buffer was left as it was. The count is 32 bits wide: a 16-bit count would
// turn reads of 32,768 bytes or more negative, which reads as nothing read.
std::int32_t SHELLGETSTR(std::uint8_t function, std::uint8_t item, std::uint8_t* buffer, std::uint16_t limit);
