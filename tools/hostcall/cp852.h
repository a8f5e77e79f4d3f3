// Code page 852, the application's text encoding, against Unicode, and the
// UTF-8 that procedure files and printed output are written in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hostcall {

char32_t cp852_to_unicode(std::uint8_t byte);
// The byte of a character in code page 852; none when it has no code there.
std::optional<std::uint8_t> cp852_from_unicode(char32_t c);

void append_utf8(std::string& out, char32_t c);
// Decodes the character at pos and moves pos past it; none, with pos
// unchanged, for a malformed, overlong or surrogate sequence.
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& pos);

}  // namespace hostcall
