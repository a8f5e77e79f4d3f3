// libFuzzer target: the runner's reading of procedure lines. Any input runs
// to a result (status 0) or a clear error (status 2, a FILE:LINE:COLUMN
// message); anything else aborts.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/hostcall/hostcall.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    std::ostringstream out;
    std::ostringstream err;
    const hostcall::Options options{};
    const int status = hostcall::run_program(source, "fuzz.prg", options, out, err);
    const std::string message = err.str();
    if (status == 0) {
        return 0;
    }
    if (status == 2 && message.find("fuzz.prg:") != std::string::npos) {
        return 0;
    }
    std::fprintf(stderr, "property broken: status %d, error output: %s\n", status, message.c_str());
    std::abort();
}
