// A simulated resident menu shell. It hooks the interrupt 2Fh stand-in as a
// memory-resident program would and answers multiplex number F1h: the
// presence check, the one-byte settings, the program entry with its
// new-program flag, and the numbered data slots. It starts with every byte 0,
// no program entry and every slot empty.
//
// What it does with requests it does not serve:
// - another multiplex number: passed on to the next older hook, untouched;
// - multiplex F1h with a function or item number that no client request
//   uses: taken, no state changes, and answered with BL = 00h and BH = 01h,
//   an empty value with the end flag set, so a stray read stops at once;
// - a byte of a text that arrives out of order (a gap or a repeat in the
//   byte index): the text in progress for that function and item is dropped
//   and nothing is kept until a new text starts at byte index 0;
// - data bytes past a slot's size: dropped, so a slot keeps at most its
//   size in bytes (the closing byte still ends the text).
// A get of a byte index past a stored text is answered with the closing
// byte: value 00h, end flag 01h.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "sim/int2f/chain.h"

namespace shellsim {

// The client's slot size for a slot number read as a signed byte.
std::uint16_t slot_size(std::uint8_t slot);

class ResidentShell {
public:
    // Hooks the interrupt vector for the shell's lifetime.
    ResidentShell();
    ~ResidentShell();
    ResidentShell(const ResidentShell&) = delete;
    ResidentShell& operator=(const ResidentShell&) = delete;

    // The byte of a one-byte function (3, 6, 7, 8, 9), read with item 1.
    std::uint8_t setting(std::uint8_t function) const;
    // Items 11 to 14 of function 9.
    std::uint8_t clock_item(std::uint8_t item) const;
    // Items 2 to 10 of function 1: the texts of items 2, 3, 6 and 7 and the
    // switches of items 4, 5, 8, 9 and 10 (as one byte).
    const std::string& entry(std::uint8_t item) const;
    bool new_program() const { return new_program_ != 0; }
    const std::string& slot(std::uint8_t number) const;

private:
    // A text arriving byte by byte under one function and item.
    struct Incoming {
        std::string bytes;
        std::uint32_t next = 0;  // the byte index expected next
        bool broken = false;
    };

    static int2f::Answer handle(Registers& regs, void* self);
    void put(const Registers& regs);
    void get(Registers& regs);
    // Takes one byte of a text; true when its closing byte completed it
    // into target.
    bool receive_text(std::uint8_t function, std::uint8_t item, const Registers& regs, std::size_t capacity,
                      std::string& target);

    std::array<std::uint8_t, 10> settings_{};
    std::array<std::uint8_t, 4> clock_items_{};
    std::array<std::string, 11> entry_{};
    std::uint8_t new_program_ = 0;
    std::array<std::string, 256> slots_{};
    std::map<std::uint16_t, Incoming> incoming_;
    int2f::HookId hook_;
};

}  // namespace shellsim
