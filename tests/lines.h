// Reading a peer's request log in short form, for sequences too long to spell
// out line by line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lines {

using Lines = std::vector<std::string>;

inline std::size_t starting(const Lines& log, std::string_view prefix)
{
    return static_cast<std::size_t>(
        std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
}

}  // namespace lines
