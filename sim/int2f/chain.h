// Stand-in for the interrupt 2Fh vector: resident programs hook it and unhook
// it; the newest hook sees a request first, and the first handler that takes
// it ends the walk. A request no handler takes comes back untouched.
#pragma once

#include "dos/int2f.h"

namespace int2f {

enum class Answer {
    pass_on,  // not mine: the next older hook sees the request
    taken,    // answered: the walk ends here
};

// A handler is a plain function over the register set; the context is the
// resident program's own data, given back on every call.
using Handler = Answer (*)(Registers& regs, void* context);

using HookId = unsigned;

HookId hook(Handler handler, void* context);
// Removes one hook wherever it stands in the chain; an unknown id is ignored.
void unhook(HookId id);
// Removes every hook and clears the monitor; registers are left as they are.
void reset();

// Sees every request after the walk, with the registers as sent and as
// answered. Used for traces; at most one monitor, null removes it.
using Monitor = void (*)(const Registers& sent, const Registers& answered, void* context);
void set_monitor(Monitor monitor, void* context);

// Hooks a handler for the lifetime of a scope.
class ScopedHook {
public:
    ScopedHook(Handler handler, void* context) : id_(hook(handler, context)) {}
    ~ScopedHook() { unhook(id_); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    HookId id_;
};

}  // namespace int2f
