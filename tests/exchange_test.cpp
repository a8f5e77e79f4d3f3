// The request exchange: presence check, one-byte put and get, IS_SHELL.
#include <cstdint>

#include "shell/exchange.h"
#include "support.h"

namespace {

using namespace support;

using Lines = std::vector<std::string>;

class Exchange : public HostTest {
protected:
    testpeer::ScriptedPeer shell;
};

TEST_F(Exchange, PresenceOnlyWhenTheCheckIsAnsweredWithFF)
{
    struct Row {
        std::uint8_t al;
        bool present;
    };
    for (Row row : {Row{0xFF, true}, Row{0x00, false}, Row{0x01, false}, Row{0xFE, false}, Row{0x80, false}}) {
        SCOPED_TRACE(testing::Message() << "AL " << int(row.al));
        shell.log.clear();
        shell.presence_default = row.al;
        EXPECT_EQ(call("IS_SHELL"), lgc(row.present));
        EXPECT_EQ(shell.requests().size(), 1u);
    }
}

TEST_F(Exchange, IsShellIgnoresItsArguments)
{
    Value variable = str("x");
    EXPECT_EQ(call("IS_SHELL", {val(num(1)), ref(variable), val(Value::array({})), Arg::nil()}), lgc(true));
    EXPECT_EQ(shell.requests(), Lines{"presence -> al=FF"});
}

// The presence check loads AH and AL alone; BX, CX and DX keep what they held.
TEST_F(Exchange, PresenceCheckLoadsOnlyAX)
{
    EXPECT_EQ(SHELLPRESENT(), 1);
    ASSERT_EQ(shell.log.size(), 1u);
    Registers expected = SENTINEL;
    expected.ax = 0xF100;
    EXPECT_EQ(shell.log[0].sent, expected);
}

TEST_F(Exchange, PutLoadsItsRegistersAndKeepsDH)
{
    EXPECT_EQ(SHELLPUT(0x09, 0x0C, 0x2C, 0x1234, 0x01), 0);
    ASSERT_EQ(shell.log.size(), 1u);
    const Registers& sent = shell.log[0].sent;
    EXPECT_EQ(sent.ax, 0xF109);
    EXPECT_EQ(sent.bx, 0x012C);
    EXPECT_EQ(sent.cx, 0x1234);
    EXPECT_EQ(sent.dx, (SENTINEL.dx & 0xFF00) | 0x0C);
    EXPECT_EQ(sent.si, SENTINEL.si);
    EXPECT_EQ(sent.di, SENTINEL.di);
    EXPECT_EQ(sent.bp, SENTINEL.bp);
    EXPECT_EQ(shell.requests(), Lines{"put(9,12) cx=4660 bl=2C bh=01"});
}

// A get sends BX as it stood and stores both answer bytes, whatever the end
// flag says.
TEST_F(Exchange, GetStoresValueAndEndFlagAsAnswered)
{
    for (int end_flag : {0x00, 0x01, 0x80, 0xFF}) {
        const auto end = static_cast<std::uint8_t>(end_flag);
        SCOPED_TRACE(int(end));
        shell.log.clear();
        cpu_registers() = SENTINEL;
        shell.gets.push_back({0xC8, end});
        std::uint8_t value = 0;
        std::uint8_t flag = 0x5A;
        EXPECT_EQ(SHELLGET(0x05, 0x03, &value, 7, &flag), 0xC8);
        EXPECT_EQ(value, 0xC8);
        EXPECT_EQ(flag, end);
        ASSERT_EQ(shell.log.size(), 1u);
        const Registers& sent = shell.log[0].sent;
        EXPECT_EQ(sent.ax, 0xF105);
        EXPECT_EQ(sent.bx, SENTINEL.bx);
        EXPECT_EQ(sent.cx, 7);
        EXPECT_EQ(sent.dx, (SENTINEL.dx & 0xFF00) | 0x03);
    }
}

class NoShell : public HostTest {
protected:
    testpeer::Recorder recorder;
};

// Nothing answers: AL stays 00h, and the one request is the check itself.
TEST_F(NoShell, IsShellIsFalseAfterOneRequest)
{
    EXPECT_EQ(call("IS_SHELL"), lgc(false));
    EXPECT_EQ(recorder.requests(), Lines{"presence -> al=00"});
}

// Without a shell a get stores whatever BL and BH happen to hold, and a put
// still gives 0.
TEST_F(NoShell, UnansweredPutAndGet)
{
    EXPECT_EQ(SHELLPUT(3, 0, 1, 0, 0), 0);
    cpu_registers().bx = 0x8041;
    std::uint8_t value = 0;
    std::uint8_t flag = 0;
    EXPECT_EQ(SHELLGET(3, 1, &value, 0, &flag), 0x41);
    EXPECT_EQ(value, 0x41);
    EXPECT_EQ(flag, 0x80);
}

}  // namespace
