// libFuzzer target: one public function called by name with a decoded
// argument list, allocator setting and scripted shell; aborts on a broken
// property.
#include <cstdio>
#include <cstdlib>

#include "fuzz/call_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> broken = fuzzcall::run_case({data, size});
    if (!broken.empty()) {
        for (const std::string& line : broken) {
            std::fprintf(stderr, "property broken: %s\n", line.c_str());
        }
        std::abort();
    }
    return 0;
}
