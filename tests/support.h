// Shared by the unit tests: a stand-in host with the library installed, the
// machine's registers preset to values no request sets, and short ways to
// write host values and arguments.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "dos/int2f.h"
#include "sim/host/library.h"
#include "sim/host/runtime.h"
#include "sim/int2f/chain.h"
#include "sim/testpeer/peer.h"

namespace support {

using hostsim::Arg;
using hostsim::Value;

// What the registers hold before a test's first request: every register and
// byte half distinct, so a request that loads one it should not shows.
inline constexpr Registers SENTINEL{0x1111, 0x2233, 0x4455, 0x6677, 0x8899, 0xAABB, 0xCCDD};

inline Value str(std::string_view bytes)
{
    return Value::string(bytes);
}
inline Value num(double n)
{
    return Value::number(n);
}
inline Value lgc(bool b)
{
    return Value::logical(b);
}
inline Arg val(Value v)
{
    return Arg::by_value(std::move(v));
}
inline Arg ref(Value& v)
{
    return Arg::by_ref(v);
}

// Bytes written as numbers, for texts with control bytes or high codes.
inline std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

class HostTest : public ::testing::Test {
protected:
    HostTest()
    {
        int2f::reset();
        hostsim::install_library(host);
        cpu_registers() = SENTINEL;
    }
    ~HostTest() override
    {
        // Every call frees what it took, on every path.
        EXPECT_EQ(host.allocator().live(), 0u) << "host blocks left allocated";
        int2f::reset();
    }

    Value call(std::string_view name, std::vector<Arg> args = {}) { return host.call(name, std::move(args)); }

    hostsim::Runtime host;
};

}  // namespace support
