// The stand-in host runtime: a symbol table of public functions, calls by
// name with arguments by position (by value or by reference to a caller's
// variable), the result preset to NIL, and the block allocator. The host
// operations of host/extend.h act on the runtime's call in progress.
#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/extend.h"
#include "sim/host/value.h"

namespace hostsim {

// One argument of a call: a value, or a reference to a caller's variable.
struct Arg {
    Value value;
    Value* variable = nullptr;

    static Arg by_value(Value v) { return Arg{std::move(v), nullptr}; }
    static Arg by_ref(Value& v) { return Arg{Value{}, &v}; }
    static Arg nil() { return Arg{}; }

    bool by_reference() const { return variable != nullptr; }
    const Value& read() const { return variable != nullptr ? *variable : value; }
};

class UnknownFunction : public std::out_of_range {
public:
    explicit UnknownFunction(std::string_view name);
};

// Host blocks. Grants exactly the size asked, so a sanitizer sees any access
// past it; refuses above HOST_BLOCK_MAX and, on demand, the next requests.
class Allocator {
public:
    Allocator() = default;
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;
    ~Allocator();

    void* alloc(std::size_t size);
    // Aborts on a pointer the allocator did not grant: a fault of the caller.
    void free(void* block);

    // The next n requests answer null; then requests are served again.
    void fail_next(unsigned n) { fail_next_ = n; }
    // Every request answers null while set.
    void fail_all(bool on) { fail_all_ = on; }

    std::size_t live() const { return blocks_.size(); }
    std::size_t requests() const { return requests_; }
    std::size_t size_of(const void* block) const;

private:
    struct Block {
        const void* block;
        std::size_t size;
    };
    // Few blocks are live at once: a list searched from the newest costs no
    // allocation per block once it has grown.
    std::vector<Block> blocks_;
    unsigned fail_next_ = 0;
    bool fail_all_ = false;
    std::size_t requests_ = 0;
};

class Runtime {
public:
    // The runtime becomes the host that the extension operations act on; one
    // at a time.
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Takes a module's table of public names. Names are upper case, at most
    // ten characters; a repeated name is refused.
    void install(std::span<const HostSymbol> table);
    // As the host resolves a name: case-insensitive, ten significant
    // characters. Null when unknown.
    HostFunction resolve(std::string_view name) const;
    std::vector<std::string> names() const;

    // Calls a public function; the result is NIL unless it returns one.
    Value call(std::string_view name, std::vector<Arg> args);
    Value call(HostFunction function, std::vector<Arg> args);
    // The same on an argument list the caller laid out, as compiled code
    // pushes its arguments: used in place, without a copy. Writes through a
    // string passed by value reach the list's own values.
    Value call_in_place(HostFunction function, std::span<Arg> args);

    // Copy string arguments passed by value before a call, so that writes
    // through ARG_STRING do not reach the caller's variable.
    void set_copy_strings(bool on) { copy_strings_ = on; }
    bool copy_strings() const { return copy_strings_; }

    Allocator& allocator() { return allocator_; }

    // The runtime that the extension operations act on, or null.
    static Runtime* current() { return current_; }

    struct Frame {
        std::span<Arg> args;
        Value result;
    };
    // The call in progress, or null between calls.
    Frame* frame() { return frame_; }

private:
    std::map<std::string, HostFunction, std::less<>> symbols_;
    Allocator allocator_;
    Frame* frame_ = nullptr;
    static inline Runtime* current_ = nullptr;
    bool copy_strings_ = false;
};

}  // namespace hostsim
