#include "shell/slots.h"

#include "host/extend.h"
#include "shell/exchange.h"
#include "shell/shell.h"
#include "shell/strings.h"

namespace {

constexpr std::uint8_t SLOT_WRITE = 4;
constexpr std::uint8_t SLOT_READ = 5;

}  // namespace

std::uint16_t SHELLSLOTSIZE(std::uint8_t slot)
{
    const auto number = static_cast<std::int8_t>(slot);
    if (number < 2) {
        return 6000;
    }
    if (number == 2) {
        return 1024;
    }
    if (number <= 12) {
        return 256;
    }
    return 100;
}

// Returns the slot's text as it stood and then replaces it with argument 2
// when that is a text passed by value that fits the slot. A write takes up
// to size bytes, a read returns at most size-1. Argument 3 receives whether
// the new text went out.
void SETDATA()
{
    int written = 0;
    if (SHELLPRESENT() == 0) {
        RETURN_STRING("");
    } else {
        const auto slot = static_cast<std::uint8_t>(ARG_INTEGER(1));
        const std::uint16_t size = SHELLSLOTSIZE(slot);
        // Without a work buffer the slot is not read and no result is set:
        // the caller receives NIL, and the write below still goes.
        if (void* block = BLOCK_ALLOC(size); block != nullptr) {
            auto* buffer = static_cast<std::uint8_t*>(block);
            std::int32_t count = SHELLGETSTR(SLOT_READ, slot, buffer, size);
            if (count < 0) {
                count = 0;
            }
            RETURN_STRING_LEN(static_cast<const char*>(block), static_cast<std::uint16_t>(count));
            BLOCK_FREE(block);
        }
        if (ARG_TYPE(2) == HOST_CHARACTER) {
            const std::uint16_t length = ARG_LENGTH(2);
            if (length <= size) {
                written = SHELLPUTSTR(SLOT_WRITE, slot, ARG_STRING(2), length);
            }
        }
    }
    STORE_LOGICAL(written, 3);
}
