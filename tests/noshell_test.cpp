// With no shell loaded every public function of the shell client makes the
// presence check alone and gives its absent-shell result.
#include <string>
#include <vector>

#include "lines.h"
#include "support.h"

namespace {

using namespace support;
using lines::Lines;

class NoShellLoaded : public HostTest {
protected:
    testpeer::Recorder recorder;
};

TEST_F(NoShellLoaded, OneRequestAndTheAbsentResult)
{
    // Starts true so that the SETDATA row, which takes it by reference, must store false for the
    // check after the loop to hold.
    Value written = lgc(true);
    struct Row {
        const char* name;
        std::vector<Arg> args;
        Value result;
    };
    // NEWPROGRAM is the one row whose absent-shell result is true; the numeric functions give 0
    // and SETDATA the empty text.
    const Row rows[] = {
        {"IS_SHELL", {}, lgc(false)},
        {"NEWPROGRAM", {}, lgc(true)},
        {"SETPROGRAM", {val(str("A")), val(str("B")), val(lgc(true))}, lgc(false)},
        {"SETDATA", {val(num(3)), val(str("new")), ref(written)}, str("")},
        {"SETCONT", {val(lgc(true))}, lgc(false)},
        {"SETKEYB", {val(num(5))}, num(0)},
        {"SETALT", {val(num(5))}, num(0)},
        {"SETDISPLAY", {val(num(5))}, num(0)},
        {"SETCLOCK", {val(lgc(true)), val(num(1)), val(num(2)), val(lgc(true))}, lgc(false)},
        {"SETSAVER", {val(lgc(true)), val(num(1))}, lgc(false)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied for each row, so the comparison below sees the requests of one call and a second
        // presence check would fail it.
        recorder.log.clear();
        EXPECT_EQ(call(row.name, row.args), row.result);
        EXPECT_EQ(recorder.requests(), Lines{"presence -> al=00"});
    }
    EXPECT_EQ(written, lgc(false));
    // Covers all rows together: SETDATA must find the shell absent before it asks for a work
    // buffer.
    EXPECT_EQ(host.allocator().requests(), 0u);
}

}  // namespace
