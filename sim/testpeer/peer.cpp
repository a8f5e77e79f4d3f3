/*
 * Answers and records interrupt 2Fh requests for tests. A request that reaches the scripted hook
 * is classified, answered in its registers from a queue or a fallback, and logged as two register
 * sets, before and after. The recording monitor only stores the pairs it is handed. Both callbacks
 * get their object back through the context pointer given at registration, so each destructor has
 * to withdraw its registration.
 */
#include "sim/testpeer/peer.h"

#include <utility>

namespace testpeer {
namespace {

std::vector<std::string> describe_all(const std::vector<wire::Request>& log)
{
    std::vector<std::string> lines;
    lines.reserve(log.size());
    for (const auto& r : log) {
        lines.push_back(wire::describe(r));
    }
    return lines;
}

}  // namespace

ScriptedPeer::ScriptedPeer() : hook_(int2f::hook(&ScriptedPeer::handle, this))
{
    get_fallback = [](std::uint8_t, std::uint8_t, std::uint16_t) { return GetAnswer{0x00, 0x01}; };
}

ScriptedPeer::~ScriptedPeer()
{
    int2f::unhook(hook_);
}

void ScriptedPeer::serve_text(std::uint8_t function, std::uint8_t item, std::string text, std::uint8_t end,
                              std::uint8_t closing)
{
    // Each call wraps the fallback before it, so a later text for the same function and item wins
    // and other gets reach the older ones. With the text "AB", index 1 gives 42h with flag 0, and
    // index 2 or more gives the closing byte.
    auto previous = std::move(get_fallback);
    get_fallback = [=, text = std::move(text)](std::uint8_t f, std::uint8_t i, std::uint16_t index) {
        if (f != function || i != item) {
            return previous(f, i, index);
        }
        if (index < text.size()) {
            return GetAnswer{static_cast<std::uint8_t>(text[index]), 0};
        }
        return GetAnswer{closing, end};
    };
}

std::vector<std::string> ScriptedPeer::requests() const
{
    return describe_all(log);
}

int2f::Answer ScriptedPeer::handle(Registers& regs, void* context)
{
    auto& self = *static_cast<ScriptedPeer*>(context);
    // Copied first because answering overwrites AL, BL or BH, which the log needs as sent.
    const Registers sent = regs;
    switch (wire::classify(sent)) {
    case wire::Kind::foreign:
        return int2f::Answer::pass_on;
    case wire::Kind::presence:
        if (self.presence.empty()) {
            regs.set_al(self.presence_default);
        } else {
            regs.set_al(self.presence.front());
            self.presence.pop_front();
        }
        break;
    case wire::Kind::get: {
        GetAnswer a;
        // Queued answers go to whichever get comes next, ahead of any served text.
        if (self.gets.empty()) {
            a = self.get_fallback(sent.al(), sent.dl(), sent.cx);
        } else {
            a = self.gets.front();
            self.gets.pop_front();
        }
        regs.set_bl(a.value);
        regs.set_bh(a.end);
        break;
    }
    case wire::Kind::put:
    case wire::Kind::unknown:
        break;
    }
    self.log.push_back(wire::Request{sent, regs});
    return int2f::Answer::taken;
}

Recorder::Recorder()
{
    int2f::set_monitor(&Recorder::watch, this);
}

Recorder::~Recorder()
{
    int2f::set_monitor(nullptr, nullptr);
}

std::vector<std::string> Recorder::requests() const
{
    return describe_all(log);
}

void Recorder::watch(const Registers& sent, const Registers& answered, void* self)
{
    static_cast<Recorder*>(self)->log.push_back(wire::Request{sent, answered});
}

}  // namespace testpeer
