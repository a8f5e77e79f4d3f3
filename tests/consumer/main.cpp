// Another program's host: it supplies the extension interface for one call
// at a time, finds _CPXCHANGE in the conversion module's table and converts
// "Żółć" from code page 852 to ISO 8859-2.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/convert.h"

namespace {

// One slot of the simulated call. The type may carry the HOST_BYREF bit beside the kind, and text
// or number counts only when the kind matches.
struct Argument {
    int type = HOST_OTHER;
    std::string text;
    std::int32_t number = 0;
};

// The interface functions below have no handle to a call, so its arguments live here. Slots past
// count are invisible to them.
Argument args[4];
int count = 0;
std::string result;

// Argument numbers start at 1: with a count of 4, n = 4 gives args[3], while 0 and 5 give null.
Argument* arg(int n)
{
    return n >= 1 && n <= count ? &args[n - 1] : nullptr;
}

int kind(int n)
{
    // Dropping the by-reference bit lets the fourth argument of main pass as plain numeric.
    return arg(n) != nullptr ? arg(n)->type & ~HOST_BYREF : HOST_OTHER;
}

}  // namespace

extern "C" {

int ARG_TYPE(int n)
{
    // Number 0 asks for how many arguments there are. Other numbers keep the by-reference bit,
    // unlike kind().
    return n == 0 ? count : arg(n) != nullptr ? arg(n)->type : HOST_OTHER;
}
char* ARG_STRING(int n)
{
    return kind(n) == HOST_CHARACTER ? arg(n)->text.data() : nullptr;
}
std::uint16_t ARG_LENGTH(int n)
{
    return kind(n) == HOST_CHARACTER ? static_cast<std::uint16_t>(arg(n)->text.size()) : 0;
}
std::int16_t ARG_INTEGER(int n)
{
    return kind(n) == HOST_NUMERIC ? static_cast<std::int16_t>(arg(n)->number) : 0;
}
std::int16_t ARG_LOGICAL(int)
{
    return 0;
}
void STORE_INTEGER(std::int32_t value, int n)
{
    // A value argument is left alone. The new type keeps HOST_BYREF, so a second store would still
    // land.
    if (arg(n) != nullptr && (arg(n)->type & HOST_BYREF) != 0) {
        arg(n)->type = HOST_NUMERIC | HOST_BYREF;
        arg(n)->number = value;
    }
}
void STORE_LOGICAL(int, int) {}
void RETURN_STRING_LEN(const char* bytes, std::uint16_t length)
{
    // The explicit length keeps zero bytes, and the copy outlives the caller's buffer.
    result.assign(bytes, length);
}
void RETURN_STRING(const char* bytes)
{
    result = bytes != nullptr ? bytes : "";
}
void RETURN_INTEGER(std::int16_t) {}
void RETURN_LOGICAL(int) {}
void* BLOCK_ALLOC(std::size_t size)
{
    // malloc may return null for size 0, so one byte is asked for and null is left to mean
    // failure.
    return size > HOST_BLOCK_MAX ? nullptr : std::malloc(size == 0 ? 1 : size);
}
void BLOCK_FREE(void* block)
{
    std::free(block);
}
}

int main()
{
    HostFunction change = nullptr;
    for (const HostSymbol& s : cpx_symbols()) {
        if (std::string_view(s.name) == "_CPXCHANGE") {
            change = s.function;
        }
    }
    if (change == nullptr) {
        std::printf("_CPXCHANGE is not in the table\n");
        return 1;
    }
    args[0] = {HOST_CHARACTER, "\xBD\xA2\x88\x86", 0};
    args[1] = {HOST_NUMERIC, "", 2};
    args[2] = {HOST_NUMERIC, "", 5};
    // Starting at -1 makes a missing store visible, since the expected count is 0.
    args[3] = {HOST_NUMERIC | HOST_BYREF, "", -1};
    count = 4;
    change();
    if (result != "\xAF\xF3\xB3\xE6" || args[3].number != 0) {
        std::printf("_CPXCHANGE gave %zu bytes and a count of %d\n", result.size(), static_cast<int>(args[3].number));
        return 1;
    }
    std::printf("converted\n");
    return 0;
}
