// Host values as `?` prints them: in the syntax of a procedure line, so that
// what is printed reads back as the same value.
#pragma once

#include <string>
#include <string_view>

#include "sim/host/value.h"

namespace hostcall {

// A text in double quotes, its bytes read as code page 852 and written in
// UTF-8; every control byte (00h-1Fh, 7Fh) and the double quote as CHR(n),
// joined by " + ". The empty text is "".
std::string format_text(std::string_view bytes);

std::string format_number(double n);

std::string format(const hostsim::Value& value);

}  // namespace hostcall
