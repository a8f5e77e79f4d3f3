// The program entry (shell function 1) and the new-program flag (function 2).
#include <array>

#include "host/extend.h"
#include "shell/exchange.h"
#include "shell/shell.h"
#include "shell/strings.h"

namespace {

constexpr std::uint8_t ENTRY = 1;
constexpr std::uint8_t NEW_PROGRAM = 2;

// One value of the entry after the first text: the argument that gives it,
// its kind, and the item it goes to. Listed in sending order: argument 8
// goes to item 10 before argument 9 goes to item 9.
struct EntryValue {
    int argument;
    int kind;
    std::uint8_t item;
};

constexpr std::array<EntryValue, 8> entry_values{{
    {2, HOST_CHARACTER, 3},
    {3, HOST_LOGICAL, 4},
    {4, HOST_LOGICAL, 5},
    {5, HOST_CHARACTER, 6},
    {6, HOST_CHARACTER, 7},
    {7, HOST_LOGICAL, 8},
    {8, HOST_LOGICAL, 10},
    {9, HOST_LOGICAL, 9},
}};

// A text that is not a character argument goes as the closing byte alone:
// the host gives it a null text of length 0. Whether the shell still
// answered the text's own presence check does not change the entry's result.
void send_text(std::uint8_t item, int argument)
{
    SHELLPUTSTR(ENTRY, item, ARG_STRING(argument), ARG_LENGTH(argument));
}

}  // namespace

void SETPROGRAM()
{
    if (SHELLPRESENT() == 0) {
        RETURN_LOGICAL(0);
        return;
    }
    send_text(2, 1);
    for (const EntryValue& v : entry_values) {
        if (ARG_TYPE(v.argument) != v.kind) {
            continue;
        }
        if (v.kind == HOST_CHARACTER) {
            send_text(v.item, v.argument);
        } else {
            // The entry's switches close their value: end flag 1.
            SHELLPUT(ENTRY, v.item, static_cast<std::uint8_t>(ARG_LOGICAL(v.argument)), 0, 1);
        }
    }
    RETURN_LOGICAL(1);
}

void NEWPROGRAM()
{
    // With no shell to ask, a new program is assumed.
    std::uint8_t flag = 1;
    if (SHELLPRESENT() != 0) {
        std::uint8_t end = 0;
        SHELLGET(NEW_PROGRAM, 1, &flag, 0, &end);
    }
    RETURN_LOGICAL(flag);
}
