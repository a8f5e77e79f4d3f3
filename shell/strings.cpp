#include "shell/strings.h"

#include "shell/exchange.h"

std::int16_t SHELLPUTSTR(std::uint8_t function, std::uint8_t item, const char* text, std::uint16_t length)
{
    if (SHELLPRESENT() == 0) {
        return 0;
    }
    for (std::uint16_t i = 0; i < length; ++i) {
        SHELLPUT(function, item, static_cast<std::uint8_t>(text[i]), i, 0);
    }
    SHELLPUT(function, item, 0, length, 1);
    return 1;
}

std::int32_t SHELLGETSTR(std::uint8_t function, std::uint8_t item, std::uint8_t* buffer, std::uint16_t limit)
{
    // Signed and 32 bits wide, so that neither the start at -1 nor a limit
    // of 65,535 wraps in the comparison below.
    std::int32_t counter = -1;
    if (SHELLPRESENT() == 0) {
        return -1;
    }
    std::uint8_t end = 0;
    do {
        ++counter;
        SHELLGET(function, item, &buffer[counter], static_cast<std::uint16_t>(counter), &end);
    } while (end == 0 && counter + 1 < std::int32_t{limit});
    return counter;
}
