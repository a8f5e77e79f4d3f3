#include "sim/int2f/chain.h"

#include <algorithm>
#include <vector>

namespace int2f {
namespace {

struct Hook {
    HookId id;
    Handler handler;
    void* context;
};

struct Vector {
    std::vector<Hook> hooks;  // oldest first
    HookId next_id = 1;
    Monitor monitor = nullptr;
    void* monitor_context = nullptr;
    Registers cpu;
};

Vector& vector_state()
{
    static Vector v;
    return v;
}

}  // namespace

HookId hook(Handler handler, void* context)
{
    Vector& v = vector_state();
    HookId id = v.next_id++;
    v.hooks.push_back(Hook{id, handler, context});
    return id;
}

void unhook(HookId id)
{
    auto& hooks = vector_state().hooks;
    std::erase_if(hooks, [id](const Hook& h) { return h.id == id; });
}

void reset()
{
    Vector& v = vector_state();
    v.hooks.clear();
    v.monitor = nullptr;
    v.monitor_context = nullptr;
}

void set_monitor(Monitor monitor, void* context)
{
    Vector& v = vector_state();
    v.monitor = monitor;
    v.monitor_context = context;
}

}  // namespace int2f

Registers& cpu_registers()
{
    return int2f::vector_state().cpu;
}

void interrupt_2f()
{
    int2f::Vector& v = int2f::vector_state();
    const Registers sent = v.cpu;
    // Walk a copy: a handler may hook or unhook while it runs.
    const std::vector<int2f::Hook> hooks = v.hooks;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        if (it->handler(v.cpu, it->context) == int2f::Answer::taken) {
            break;
        }
        // A handler that passes a request on must hand it on as it came.
        v.cpu = sent;
    }
    if (v.monitor != nullptr) {
        v.monitor(sent, v.cpu, v.monitor_context);
    }
}
