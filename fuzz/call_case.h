// Runs one fuzz_call input: decodes it, calls the public function by name
// through the stand-in host against a scripted shell, and checks what the
// call did. Names the library does not register are skipped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fuzzcall {

// Every property the call broke, one line each; empty when none.
std::vector<std::string> run_case(std::span<const std::uint8_t> input);

}  // namespace fuzzcall
