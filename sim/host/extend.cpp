// The host extension operations, acting on the stand-in runtime's call in
// progress. Outside a call they see no arguments and keep no result.
#include <cmath>
#include <cstdint>

#include "host/extend.h"
#include "sim/host/runtime.h"

using hostsim::Arg;
using hostsim::Runtime;
using hostsim::Value;

namespace {

inline Runtime::Frame* frame()
{
    Runtime* rt = Runtime::current();
    return rt == nullptr ? nullptr : rt->frame();
}

inline Arg* arg(int n)
{
    Runtime::Frame* f = frame();
    if (f == nullptr || n < 1 || static_cast<std::size_t>(n) > f->args.size()) {
        return nullptr;
    }
    return &f->args[static_cast<std::size_t>(n) - 1];
}

inline const Value* read(int n)
{
    const Arg* a = arg(n);
    return a == nullptr ? nullptr : &a->read();
}

int type_code(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::character:
        return HOST_CHARACTER;
    case Value::Kind::numeric:
        return HOST_NUMERIC;
    case Value::Kind::logical:
        return HOST_LOGICAL;
    case Value::Kind::date:
        return HOST_DATE;
    case Value::Kind::array:
        return HOST_ARRAY;
    case Value::Kind::nil:
    case Value::Kind::block:
        break;
    }
    return HOST_OTHER;
}

// Truncated toward zero, then the low 16 bits in two's complement. Beyond
// what a double holds exactly, fmod of the truncated value still gives the
// low bits of that value; infinities and NaN read as 0.
std::int16_t low_16_bits(double d)
{
    if (!std::isfinite(d)) {
        return 0;
    }
    // Within 32 bits the conversion truncates toward zero by itself.
    if (d > -2147483648.0 && d < 2147483648.0) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(d)));
    }
    double r = std::fmod(std::trunc(d), 65536.0);
    if (r < 0) {
        r += 65536.0;
    }
    auto bits = static_cast<std::uint16_t>(r);
    return static_cast<std::int16_t>(bits);
}

// A store reaches only a variable passed by reference, and never an array.
Value* store_target(int n)
{
    Arg* a = arg(n);
    if (a == nullptr || !a->by_reference() || a->variable->is(Value::Kind::array)) {
        return nullptr;
    }
    return a->variable;
}

void set_result(Value v)
{
    if (Runtime::Frame* f = frame()) {
        f->result = std::move(v);
    }
}

}  // namespace

extern "C" {

int ARG_TYPE(int n)
{
    if (n == 0) {
        Runtime::Frame* f = frame();
        return f == nullptr ? 0 : static_cast<int>(f->args.size());
    }
    const Arg* a = arg(n);
    if (a == nullptr) {
        return HOST_OTHER;
    }
    return type_code(a->read()) + (a->by_reference() ? HOST_BYREF : 0);
}

char* ARG_STRING(int n)
{
    Arg* a = arg(n);
    if (a == nullptr || !a->read().is(Value::Kind::character)) {
        return nullptr;
    }
    if (a->by_reference()) {
        a->variable->make_private();
        return a->variable->storage();
    }
    return a->value.storage();
}

std::uint16_t ARG_LENGTH(int n)
{
    const Value* v = read(n);
    if (v == nullptr || !v->is(Value::Kind::character)) {
        return 0;
    }
    return static_cast<std::uint16_t>(v->length());
}

std::int16_t ARG_INTEGER(int n)
{
    const Value* v = read(n);
    if (v == nullptr || !v->is(Value::Kind::numeric)) {
        return 0;
    }
    return low_16_bits(v->number());
}

std::int16_t ARG_LOGICAL(int n)
{
    const Value* v = read(n);
    if (v == nullptr || !v->is(Value::Kind::logical)) {
        return 0;
    }
    return v->logical() ? 1 : 0;
}

void STORE_INTEGER(std::int32_t value, int n)
{
    if (Value* target = store_target(n)) {
        *target = Value::number(value);
    }
}

void STORE_LOGICAL(int value, int n)
{
    if (Value* target = store_target(n)) {
        *target = Value::logical(value != 0);
    }
}

void RETURN_STRING_LEN(const char* bytes, std::uint16_t length)
{
    if (bytes == nullptr) {
        length = 0;
        bytes = "";
    }
    set_result(Value::string({bytes, length}));
}

void RETURN_STRING(const char* bytes)
{
    set_result(Value::string(bytes == nullptr ? "" : bytes));
}

void RETURN_INTEGER(std::int16_t value)
{
    set_result(Value::number(value));
}

void RETURN_LOGICAL(int value)
{
    set_result(Value::logical(value != 0));
}

void* BLOCK_ALLOC(std::size_t size)
{
    Runtime* rt = Runtime::current();
    return rt == nullptr ? nullptr : rt->allocator().alloc(size);
}

void BLOCK_FREE(void* block)
{
    if (Runtime* rt = Runtime::current()) {
        rt->allocator().free(block);
    }
}
}
