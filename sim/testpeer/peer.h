// Test peers on the interrupt stand-in. ScriptedPeer hooks the vector as a
// resident shell would and answers from a script; Recorder sees every request
// whoever answers it, also when nothing is loaded.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "sim/int2f/chain.h"
#include "sim/wire/request.h"

namespace testpeer {

struct GetAnswer {
    std::uint8_t value = 0;
    std::uint8_t end = 0;
};

// Takes every request with multiplex number F1h. Presence checks are answered
// with AL from `presence`, in order, then `presence_default`; gets with BL and
// BH from `gets`, in order, then `get_fallback`. Puts and requests it does not
// know are recorded and otherwise left alone.
class ScriptedPeer {
public:
    ScriptedPeer();
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    std::deque<std::uint8_t> presence;
    std::uint8_t presence_default = wire::PRESENT;
    std::deque<GetAnswer> gets;
    std::function<GetAnswer(std::uint8_t function, std::uint8_t item, std::uint16_t index)> get_fallback;

    // Answers the gets of (function, item) with a text by its byte index: the
    // text's bytes with end flag 0, then `closing` with end flag `end`.
    void serve_text(std::uint8_t function, std::uint8_t item, std::string text, std::uint8_t end = 1,
                    std::uint8_t closing = 0);

    std::vector<wire::Request> log;
    // The log in short form.
    std::vector<std::string> requests() const;

private:
    static int2f::Answer handle(Registers& regs, void* self);
    int2f::HookId hook_;
};

// Records every interrupt 2Fh request through the vector's monitor.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<wire::Request> log;
    std::vector<std::string> requests() const;

private:
    static void watch(const Registers& sent, const Registers& answered, void* self);
};

}  // namespace testpeer
