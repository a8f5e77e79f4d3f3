// The shell's one-byte settings. Each call reads the setting first, then
// sends the new values it was given, and returns what the shell held before.
#include <array>
#include <span>

#include "host/extend.h"
#include "shell/exchange.h"
#include "shell/shell.h"

namespace {

// When a put is made: its argument is a number, a logical, or (for the
// display) the call has any argument at all.
enum class Given { number, logical, any_argument };

struct SettingPut {
    int argument;
    Given given;
    std::uint8_t function;
    std::uint8_t item;
};

constexpr std::uint8_t READ = 1;
constexpr std::uint8_t WRITE = 0;

bool is_given(const SettingPut& put)
{
    switch (put.given) {
    case Given::number:
        return ARG_TYPE(put.argument) == HOST_NUMERIC;
    case Given::logical:
        return ARG_TYPE(put.argument) == HOST_LOGICAL;
    case Given::any_argument:
        return ARG_TYPE(0) != 0;
    }
    return false;
}

// A number travels as the low byte of its integer value, a logical as 01h or
// 00h. The display's untyped argument reads as 0 when it is not a number.
std::uint8_t value_byte(const SettingPut& put)
{
    const std::int16_t value = put.given == Given::logical ? ARG_LOGICAL(put.argument) : ARG_INTEGER(put.argument);
    return static_cast<std::uint8_t>(value);
}

// The previous byte of get_function, or 0 when no shell answers; then the
// puts that the call's arguments qualify for, in the order given.
std::uint8_t exchange(std::uint8_t get_function, std::span<const SettingPut> puts)
{
    std::uint8_t previous = 0;
    if (SHELLPRESENT() == 0) {
        return previous;
    }
    std::uint8_t end = 0;
    SHELLGET(get_function, READ, &previous, 0, &end);
    for (const SettingPut& put : puts) {
        if (is_given(put)) {
            SHELLPUT(put.function, put.item, value_byte(put), 0, 0);
        }
    }
    return previous;
}

// A previous byte returned as a number is signed: 80h to FFh give -128 to -1.
void return_number(std::uint8_t previous)
{
    RETURN_INTEGER(static_cast<std::int8_t>(previous));
}

constexpr std::uint8_t CONTINUATION = 3;
constexpr std::uint8_t KEYBOARD = 6;
constexpr std::uint8_t ALT_KEYS = 7;
constexpr std::uint8_t DISPLAY = 8;
constexpr std::uint8_t CLOCK = 9;

constexpr std::array cont_puts{SettingPut{1, Given::logical, CONTINUATION, WRITE}};
constexpr std::array keyb_puts{SettingPut{1, Given::number, KEYBOARD, WRITE}};
constexpr std::array alt_puts{SettingPut{1, Given::number, ALT_KEYS, WRITE}};
constexpr std::array display_puts{SettingPut{1, Given::any_argument, DISPLAY, WRITE}};
// The three further values go first, the on/off switch last.
constexpr std::array clock_puts{
    SettingPut{2, Given::number, CLOCK, 12},
    SettingPut{3, Given::number, CLOCK, 11},
    SettingPut{4, Given::logical, CLOCK, 13},
    SettingPut{1, Given::logical, CLOCK, WRITE},
};
// The saver's switch is the display function's byte; its value is item 14 of
// the clock function.
constexpr std::array saver_puts{
    SettingPut{1, Given::logical, DISPLAY, WRITE},
    SettingPut{2, Given::number, CLOCK, 14},
};

}  // namespace

void SETCONT()
{
    RETURN_LOGICAL(exchange(CONTINUATION, cont_puts));
}

void SETKEYB()
{
    return_number(exchange(KEYBOARD, keyb_puts));
}

void SETALT()
{
    return_number(exchange(ALT_KEYS, alt_puts));
}

void SETDISPLAY()
{
    return_number(exchange(DISPLAY, display_puts));
}

void SETCLOCK()
{
    RETURN_LOGICAL(exchange(CLOCK, clock_puts));
}

void SETSAVER()
{
    RETURN_LOGICAL(exchange(DISPLAY, saver_puts));
}
