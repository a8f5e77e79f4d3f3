/*
 * Plays a resident shell that answers interrupt requests one byte at a time. Construction hooks
 * handle with the object as context, and destruction unhooks it, so the object must stay at its
 * address meanwhile. Each request is classified; foreign ones pass on, writes go to put and reads
 * to get. Texts being written gather in incoming_ and replace the stored text only once their
 * closing byte confirms them. BL carries the byte, BH the end flag, CX the index and DL the item.
 */
#include "sim/shellsim/shell.h"

#include "sim/wire/request.h"

namespace shellsim {
namespace {

// A program entry's texts are bounded only by the 16-bit byte index.
constexpr std::size_t ENTRY_TEXT_MAX = 65535;

constexpr bool entry_text_item(std::uint8_t item)
{
    return item == 2 || item == 3 || item == 6 || item == 7;
}

void answer(Registers& regs, std::uint8_t value, std::uint8_t end)
{
    regs.set_bl(value);
    regs.set_bh(end);
}

}  // namespace

std::uint16_t slot_size(std::uint8_t slot)
{
    // The signed reading decides the size: 200 becomes -56 and gets 6000, while 100 stays positive
    // and gets 100.
    const auto s = static_cast<std::int8_t>(slot);
    if (s < 2) {
        return 6000;
    }
    if (s == 2) {
        return 1024;
    }
    return s <= 12 ? 256 : 100;
}

ResidentShell::ResidentShell() : hook_(int2f::hook(&ResidentShell::handle, this)) {}

ResidentShell::~ResidentShell()
{
    int2f::unhook(hook_);
}

std::uint8_t ResidentShell::setting(std::uint8_t function) const
{
    return function < settings_.size() ? settings_[function] : 0;
}

std::uint8_t ResidentShell::clock_item(std::uint8_t item) const
{
    return item >= 11 && item <= 14 ? clock_items_[item - 11u] : 0;
}

const std::string& ResidentShell::entry(std::uint8_t item) const
{
    // Static, so the reference returned for an item out of range stays valid.
    static const std::string none;
    return item < entry_.size() ? entry_[item] : none;
}

const std::string& ResidentShell::slot(std::uint8_t number) const
{
    return slots_[number];
}

int2f::Answer ResidentShell::handle(Registers& regs, void* context)
{
    auto& self = *static_cast<ResidentShell*>(context);
    switch (wire::classify(regs)) {
    case wire::Kind::foreign:
        return int2f::Answer::pass_on;
    case wire::Kind::presence:
        regs.set_al(wire::PRESENT);
        break;
    case wire::Kind::put:
        self.put(regs);
        break;
    case wire::Kind::get:
        self.get(regs);
        break;
    case wire::Kind::unknown:
        // The end flag makes a byte-by-byte reader stop at its first request.
        answer(regs, 0x00, 0x01);
        break;
    }
    return int2f::Answer::taken;
}

void ResidentShell::put(const Registers& regs)
{
    const std::uint8_t f = regs.al();
    const std::uint8_t item = regs.dl();
    switch (f) {
    case 1:
        if (entry_text_item(item)) {
            // Item 2 opens every program entry: its arrival sets the flag.
            if (receive_text(f, item, regs, ENTRY_TEXT_MAX, entry_[item]) && item == 2) {
                new_program_ = 1;
            }
        } else {
            entry_[item] = std::string(1, static_cast<char>(regs.bl()));
        }
        break;
    case 4:
        receive_text(f, item, regs, slot_size(item), slots_[item]);
        break;
    case 9:
        if (item >= 11) {
            clock_items_[item - 11u] = regs.bl();
            break;
        }
        // Function 9 items below 11 are kept as an ordinary setting.
        [[fallthrough]];
    default:
        settings_[f] = regs.bl();
        break;
    }
}

void ResidentShell::get(Registers& regs)
{
    const std::uint8_t f = regs.al();
    if (f == 2) {
        answer(regs, new_program_, 0x01);
        // Reading uses up the flag: a second read gives 0 until another item 2 text is completed.
        new_program_ = 0;
    } else if (f == 5) {
        const std::string& text = slots_[regs.dl()];
        // For a three-byte text, indexes 0 to 2 return bytes with end flag 0, and index 3 returns
        // zero with end flag 1, which SHELLGETSTR does not count.
        if (regs.cx < text.size()) {
            answer(regs, static_cast<std::uint8_t>(text[regs.cx]), 0x00);
        } else {
            answer(regs, 0x00, 0x01);
        }
    } else {
        answer(regs, settings_[f], 0x01);
    }
}

// Returns true only on a closing byte that completes a text; a failed transfer leaves target
// unchanged.
bool ResidentShell::receive_text(std::uint8_t function, std::uint8_t item, const Registers& regs,
                                 std::size_t capacity, std::string& target)
{
    // Function and item together name a transfer, 4 and 3 giving 0x0403, so texts for different
    // items may interleave.
    const auto key = static_cast<std::uint16_t>((function << 8u) | item);
    const std::uint16_t index = regs.cx;
    if (regs.bh() == 0) {
        if (index == 0) {
            incoming_[key] = Incoming{};
        }
        auto it = incoming_.find(key);
        if (it == incoming_.end()) {
            return false;
        }
        Incoming& in = it->second;
        // One gap spoils the transfer: after indexes 0 and 1, a 3 marks it broken, and only a new
        // index 0 starts afresh.
        if (in.broken || index != in.next) {
            in.broken = true;
            return false;
        }
        ++in.next;
        // Bytes past capacity are counted but dropped, so 120 bytes sent to a slot of 100 still
        // complete, cut to the first 100.
        if (in.bytes.size() < capacity) {
            in.bytes.push_back(static_cast<char>(regs.bl()));
        }
        return false;
    }
    // The closing byte: the text stands when every index before it arrived.
    if (index == 0) {
        // An empty text has no data bytes; this also discards any partial transfer under the same
        // key.
        incoming_.erase(key);
        target.clear();
        return true;
    }
    auto it = incoming_.find(key);
    if (it == incoming_.end()) {
        return false;
    }
    const bool whole = !it->second.broken && index == it->second.next;
    if (whole) {
        target = std::move(it->second.bytes);
    }
    // Erased whether whole or not, so a repeated closing byte with a nonzero index finds nothing
    // and changes nothing.
    incoming_.erase(it);
    return whole;
}

}  // namespace shellsim
