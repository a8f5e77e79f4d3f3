/*
 * Resolves public names to functions and runs them, each call with a frame that holds its
 * arguments and result. Both call overloads end in call_in_place, which makes its frame the
 * current one for the extension operations and afterwards puts the outer frame back. The allocator
 * lists the blocks it has granted, so free can tell a foreign pointer and the destructor can
 * release whatever is left.
 */
#include "sim/host/runtime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hostsim {
namespace {

constexpr std::size_t NAME_MAX_LENGTH = 10;

std::string canonical(std::string_view name)
{
    // Cutting comes before the lookup, so "setdisplays" finds SETDISPLAY, which has exactly ten
    // characters.
    std::string key(name.substr(0, NAME_MAX_LENGTH));
    for (char& c : key) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return key;
}

bool valid_name(std::string_view name)
{
    if (name.empty() || name.size() > NAME_MAX_LENGTH) {
        return false;
    }
    for (char c : name) {
        if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
              c == '_')) {
            return false;
        }
    }
    return true;
}

}  // namespace

UnknownFunction::UnknownFunction(std::string_view name)
    : std::out_of_range("unknown function " + std::string(name))
{
}

Allocator::~Allocator()
{
    for (const Block& b : blocks_) {
        delete[] static_cast<const unsigned char*>(b.block);
    }
}

void* Allocator::alloc(std::size_t size)
{
    // Counted before the refusals below, so requests() includes requests that got null.
    ++requests_;
    if (fail_all_) {
        return nullptr;
    }
    if (fail_next_ > 0) {
        --fail_next_;
        return nullptr;
    }
    if (size > HOST_BLOCK_MAX) {
        return nullptr;
    }
    auto* block = new unsigned char[size];
    blocks_.push_back({block, size});
    return block;
}

void Allocator::free(void* block)
{
    if (block == nullptr) {
        return;
    }
    auto it = std::find_if(blocks_.rbegin(), blocks_.rend(), [&](const Block& b) { return b.block == block; });
    if (it == blocks_.rend()) {
        std::fprintf(stderr, "host: BLOCK_FREE of a pointer that is not a live host block\n");
        std::abort();
    }
    // The base() of a reverse iterator points one past its element in forward order; stepping on
    // once first makes it name the found block.
    blocks_.erase(std::next(it).base());
    delete[] static_cast<unsigned char*>(block);
}

std::size_t Allocator::size_of(const void* block) const
{
    auto it = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.block == block; });
    return it == blocks_.end() ? 0 : it->size;
}

Runtime::Runtime()
{
    if (current_ != nullptr) {
        std::fprintf(stderr, "host: only one runtime at a time\n");
        std::abort();
    }
    current_ = this;
}

Runtime::~Runtime()
{
    current_ = nullptr;
}

void Runtime::install(std::span<const HostSymbol> table)
{
    // Entries are taken one by one, so those ahead of a refused entry stay installed when this
    // throws.
    for (const HostSymbol& s : table) {
        if (s.name == nullptr || !valid_name(s.name) || s.function == nullptr) {
            throw std::invalid_argument("host: bad public name " + std::string(s.name ? s.name : "(null)"));
        }
        if (!symbols_.emplace(s.name, s.function).second) {
            throw std::invalid_argument("host: public name given twice: " + std::string(s.name));
        }
    }
}

HostFunction Runtime::resolve(std::string_view name) const
{
    auto it = symbols_.find(canonical(name));
    return it == symbols_.end() ? nullptr : it->second;
}

std::vector<std::string> Runtime::names() const
{
    std::vector<std::string> out;
    for (const auto& [name, fn] : symbols_) {
        out.push_back(name);
    }
    return out;
}

Value Runtime::call(std::string_view name, std::vector<Arg> args)
{
    HostFunction fn = resolve(name);
    if (fn == nullptr) {
        throw UnknownFunction(name);
    }
    return call(fn, std::move(args));
}

Value Runtime::call(HostFunction function, std::vector<Arg> args)
{
    return call_in_place(function, args);
}

Value Runtime::call_in_place(HostFunction function, std::span<Arg> args)
{
    Frame frame{args, Value{}};
    // Values may share string storage with the caller's variable, so a private copy keeps writes
    // away from it. By-reference arguments are skipped: ARG_STRING makes the variable itself
    // private.
    if (copy_strings_) {
        for (Arg& a : frame.args) {
            if (!a.by_reference() && a.value.is(Value::Kind::character)) {
                a.value.make_private();
            }
        }
    }
    Frame* outer = frame_;
    frame_ = &frame;
    // Restoring in a destructor covers a throwing function too. Nested calls unwind to their outer
    // frame, and frame_ never keeps pointing at this local one.
    struct Restore {
        Runtime* rt;
        Frame* outer;
        ~Restore() { rt->frame_ = outer; }
    } restore{this, outer};
    function();
    return std::move(frame.result);
}

}  // namespace hostsim
