// The host runtime's extension interface: the operations a public function
// uses to read its arguments and leave its result. Declarations only; the
// runtime that a library links against supplies the definitions.
//
// What a host must hold to, beyond the declarations:
// - A text's length is 16 bits. A host passes no text longer than 65,535
//   bytes: it refuses the call. The functions cannot see a longer text and
//   would work on its length modulo 65,536.
// - A host may give a string argument passed by value a private copy (one
//   whose strings are shared, reference-counted or read-only has to). An
//   in-place write such as SETSHADOW's then reaches the caller only through
//   a variable passed by reference or through the result.
// - A store into an argument that is not a variable passed by reference (an
//   array, a literal) changes nothing. A number beyond the 32-bit range is
//   converted as the host chooses.
#pragma once

#include <cstddef>
#include <cstdint>

// Type codes reported by ARG_TYPE. Compared for equality: a value passed by
// reference reports its kind plus HOST_BYREF.
enum HostType : int {
    HOST_OTHER = 0,  // absent, NIL, code block, or beyond the count
    HOST_CHARACTER = 1,
    HOST_NUMERIC = 2,
    HOST_LOGICAL = 4,
    HOST_DATE = 8,
    HOST_BYREF = 32,
    HOST_ARRAY = 512,
};

// Largest block the allocator ever grants.
inline constexpr std::size_t HOST_BLOCK_MAX = 64504;

// A public function takes no machine arguments: it reads the host's argument
// list and leaves its result with the host.
using HostFunction = void (*)();

// One entry of a module's table of public names.
struct HostSymbol {
    const char* name;
    HostFunction function;
};

extern "C" {

// Type code of argument n; ARG_TYPE(0) is the number of arguments.
int ARG_TYPE(int n);
// Bytes of a character argument, followed in storage by a zero byte; null for
// any other kind. Passed by reference, the caller's variable first receives a
// private copy.
char* ARG_STRING(int n);
// Length of a character argument; 0 for any other kind.
std::uint16_t ARG_LENGTH(int n);
// A numeric argument truncated toward zero, its low 16 bits; 0 otherwise.
std::int16_t ARG_INTEGER(int n);
// 1 for true, 0 for false and beyond the count.
std::int16_t ARG_LOGICAL(int n);

// Reach the caller only when argument n was passed by reference.
void STORE_INTEGER(std::int32_t value, int n);
void STORE_LOGICAL(int value, int n);

// Both string returns copy before they return.
void RETURN_STRING_LEN(const char* bytes, std::uint16_t length);
void RETURN_STRING(const char* bytes);
void RETURN_INTEGER(std::int16_t value);
void RETURN_LOGICAL(int value);

// Null when no block is free and always above HOST_BLOCK_MAX bytes.
void* BLOCK_ALLOC(std::size_t size);
// Null is ignored.
void BLOCK_FREE(void* block);
}
