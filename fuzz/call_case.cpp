/*
 * Decodes one input into a call, runs it in a new host against a scripted shell, and collects a
 * line of text for each property that fails. run_case first sends the arguments through a probe
 * function, so that the expectations rest on the values as the host converts them, and then calls
 * the function itself. Functions that talk to the shell are judged by the recorded requests and
 * their answers, the rest by relations between arguments, result and stored count. The probe hands
 * over its views in a file-level vector, so two cases must not run at the same time.
 */
#include "fuzz/call_case.h"

#include <cmath>
#include <exception>
#include <memory>
#include <optional>

#include "fuzz/input.h"
#include "fuzz/oracle.h"
#include "sim/host/library.h"
#include "sim/host/runtime.h"
#include "sim/int2f/chain.h"
#include "sim/testpeer/peer.h"

namespace fuzzcall {
namespace {

using hostsim::Arg;
using hostsim::Value;

// Registers before the first request: every byte half distinct.
constexpr Registers PRESET{0x1111, 0x2233, 0x4455, 0x6677, 0x8899, 0xAABB, 0xCCDD};

// Overstrike results of texts up to this length always fit a host block.
constexpr std::size_t OVERSTRIKE_FITS = 21501;

// PROBE is called like a public function and can return nothing to run_case directly, so it leaves
// its views here to be copied right after the call.
std::vector<oracle::ArgView> g_views;

// Reads every argument through the host operations, as a public function
// would, before the function itself sees them.
void PROBE()
{
    // The vector outlives a case; views left from the previous input would shift the argument
    // positions.
    g_views.clear();
    const int count = ARG_TYPE(0);
    hostsim::Runtime::Frame* frame = hostsim::Runtime::current()->frame();
    for (int n = 1; n <= count; ++n) {
        oracle::ArgView v;
        v.type = ARG_TYPE(n);
        v.integer = ARG_INTEGER(n);
        v.logical = ARG_LOGICAL(n);
        // Host positions count from 1, as position 0 asks for the number of arguments, while the
        // frame's list counts from 0.
        const Value& read = frame->args[static_cast<std::size_t>(n) - 1].read();
        if (read.is(Value::Kind::character)) {
            v.text = std::string(read.bytes());
        }
        g_views.push_back(std::move(v));
    }
}

// Short texts are also given in hex, so that control bytes can be told apart in a message: the
// bytes 41 1B show as "text of 2 bytes [ 41 1B ]".
std::string show(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::nil:
        return "NIL";
    case Value::Kind::character: {
        std::string out = "text of " + std::to_string(v.length()) + " bytes";
        if (v.length() <= 16) {
            static constexpr char digits[] = "0123456789ABCDEF";
            out += " [";
            for (char ch : v.bytes()) {
                // Plain char may be signed, and a negative value would index outside the digits.
                // Byte E9 gives the digits at 14 and 9.
                const auto b = static_cast<unsigned char>(ch);
                out += {' ', digits[b >> 4u], digits[b & 0x0Fu]};
            }
            out += " ]";
        }
        return out;
    }
    case Value::Kind::numeric:
        return std::to_string(v.number());
    case Value::Kind::logical:
        return v.logical() ? ".T." : ".F.";
    default:
        return "another kind";
    }
}

// Records failures and carries on, so one call can yield several lines. It keeps a reference to
// the caller's vector, which must outlive it.
class Checker {
public:
    Checker(std::string name, std::vector<std::string>& out) : name_(std::move(name)), out_(out) {}

    void expect(bool ok, const std::string& what)
    {
        if (!ok) {
            out_.push_back(name_ + ": " + what);
        }
    }
    void result(const Value& got, const Value& want, const std::string& what)
    {
        expect(got == want, what + " is " + show(got) + ", expected " + show(want));
    }

private:
    std::string name_;
    std::vector<std::string>& out_;
};

// A by-reference variable that a store reaches: not an array.
const Value* stored(const fuzzin::Case& c, const std::vector<Value*>& vars, std::size_t n)
{
    // n counts from 1. The size test has to come first, since vars has no entry past the last
    // argument; a null entry is an argument passed by value, with nothing to read back.
    if (n > c.args.size() || vars[n - 1] == nullptr) {
        return nullptr;
    }
    return vars[n - 1]->is(Value::Kind::array) ? nullptr : vars[n - 1];
}

// Works out the expected result from the answers in the log, taking entry 0 as the presence query
// and entry 1 as the request that follows. This holds only when the requests came in the planned
// order, which run_case checks beforehand.
void check_shell_result(Checker& check, const oracle::Call& call, const std::vector<wire::Request>& log,
                        const std::vector<oracle::Step>& steps, const Value& result, const Value* written)
{
    const std::string& n = call.name;
    const bool present = !log.empty() && log[0].answered.al() == wire::PRESENT;
    // Without a shell, or without a second request, the answer counts as 0.
    const std::uint8_t answer = present && log.size() > 1 ? log[1].answered.bl() : 0;
    if (n == "IS_SHELL" || n == "SETPROGRAM") {
        check.result(result, Value::logical(present), "result");
    } else if (n == "NEWPROGRAM") {
        // True is expected when no shell is present; with one, only a zero answer gives false.
        check.result(result, Value::logical(!present || answer != 0), "result");
    } else if (n == "SETCONT" || n == "SETCLOCK" || n == "SETSAVER") {
        check.result(result, Value::logical(answer != 0), "result");
    } else if (n == "SETKEYB" || n == "SETALT" || n == "SETDISPLAY") {
        // The answer byte is read as signed: 0xFF is expected as -1, 0x7F as 127.
        check.result(result, Value::number(static_cast<std::int8_t>(answer)), "result");
    } else if (n == "SETDATA") {
        std::string text;
        std::size_t last_presence = 0;
        // Collects the text byte by byte from the get answers and notes the latest presence query.
        // With no later query last_presence stays 0 and refers to the first one.
        for (std::size_t k = 1; k < log.size(); ++k) {
            const wire::Kind kind = wire::classify(log[k].sent);
            if (kind == wire::Kind::get) {
                text.push_back(static_cast<char>(log[k].answered.bl()));
            } else if (kind == wire::Kind::presence) {
                last_presence = k;
            }
        }
        // The last get's byte ends the text and is not part of it: answers 41, 42, 00 leave 41 42.
        if (!text.empty()) {
            text.pop_back();
        }
        // No shell gives an empty text, a granted block gives the collected text, and a refused
        // block gives a default Value.
        Value want = !present ? Value::string("") : call.block_granted ? Value::string(text) : Value{};
        check.result(result, want, "result");
        // The flag is true only if the plan ends in writing the text and the latest presence query
        // still found the shell. A shell that answers the first query but not the later one gives
        // false.
        const bool put = !steps.empty() && steps.back().kind == oracle::StepKind::put_text;
        const bool went_out = present && put && log[last_presence].answered.al() == wire::PRESENT;
        if (written != nullptr) {
            check.result(*written, Value::logical(went_out), "written flag");
        }
    }
}

// Target 0 passes but source 0 does not: (1, 0) is valid, (0, 1) is not.
bool valid_pages(std::int16_t source, std::int16_t target)
{
    return source >= 1 && source <= 6 && target >= 0 && target <= 6;
}

// Holds no conversion tables of its own; it tests what must be true whichever letters are
// converted: the kind of result, the count, the growth, and the cases that leave the text alone.
void check_change(Checker& check, const oracle::Call& call, const Value& result, const Value* count)
{
    const std::string& text = call.arg(1).text;
    const std::int16_t source = call.arg(2).integer;
    const std::int16_t target = call.arg(3).integer;
    check.expect(result.is(Value::Kind::character), "result is " + show(result));
    if (!result.is(Value::Kind::character)) {
        return;
    }
    // Both lengths become signed before the subtraction, so a result that shrank shows as a
    // negative growth and not as a huge number.
    const auto grown = static_cast<long>(result.length()) - static_cast<long>(text.size());
    if (count != nullptr) {
        check.expect(count->is(Value::Kind::numeric) && count->number() == static_cast<double>(grown),
                     "count " + show(*count) + " is not the result's growth " + std::to_string(grown));
    }
    // Growth has to come in pairs of bytes: 3 bytes may become 5, but not 4.
    check.expect(grown % 2 == 0, "odd growth " + std::to_string(grown));
    check.expect(target == 3 || grown == 0, "growth " + std::to_string(grown) + " for a target other than 3");
    // Code pages outside the tables select none: the text stays as it is.
    const bool unchanged = target == 0 || !valid_pages(source, target) || !call.block_granted ||
                           text.size() > HOST_BLOCK_MAX;
    // Tested in one direction only, as other calls may also return the text as it was.
    if (unchanged) {
        check.expect(result.bytes() == text, "text not returned unchanged");
    }
}

// The count here is the number of bytes removed, so its sense is the reverse of the one in
// check_change: 10 bytes cut to 7 must store 3.
void check_strip(Checker& check, const oracle::Call& call, const Value& result, const Value* count)
{
    const std::string& text = call.arg(1).text;
    check.expect(result.is(Value::Kind::character), "result is " + show(result));
    if (!result.is(Value::Kind::character)) {
        return;
    }
    const std::string_view got = result.bytes();
    check.expect(got.size() <= text.size(), "result longer than the text");
    if (count != nullptr) {
        const auto removed = static_cast<long>(text.size()) - static_cast<long>(got.size());
        check.expect(count->is(Value::Kind::numeric) && count->number() == static_cast<double>(removed),
                     "count " + show(*count) + " is not the bytes removed " + std::to_string(removed));
    }
    const bool backspace = call.arg(2).logical != 0;
    const bool escape = call.arg(3).logical != 0;
    // In these cases nothing may be removed, so control characters can rightly remain; the early
    // return keeps the tests below from reporting them.
    if (!call.block_granted || text.size() > HOST_BLOCK_MAX || (!backspace && !escape)) {
        check.expect(got == text, "text not returned unchanged");
        return;
    }
    // A character that the caller did not ask to strip may stay, so each test applies only when
    // its flag is set.
    check.expect(!backspace || got.find('\x08') == std::string_view::npos, "a backspace survived");
    check.expect(!escape || got.find('\x1B') == std::string_view::npos, "an escape survived");
}

// The screen image with every attribute byte set, at its full length.
std::string recoloured(const oracle::Call& call)
{
    std::string image = call.arg(1).text;
    // The sum is cut to its low eight bits: 7 and 1 give 0x17, 15 and 16 give 271, which becomes
    // 0x0F. Converting to unsigned first gives negative sums a defined result, so -1 and 0 give
    // 0xFF.
    const auto attribute = static_cast<char>(
        static_cast<std::uint8_t>(static_cast<unsigned>(call.arg(2).integer + 16 * call.arg(3).integer) & 0xFFu));
    // Attributes sit at the odd offsets. In an image of five bytes, 1 and 3 change and the
    // unpaired last character stays.
    for (std::size_t i = 1; i < image.size(); i += 2) {
        image[i] = attribute;
    }
    return image;
}

void check_shadow(Checker& check, const oracle::Call& call, const Value& result)
{
    // The whole image at its full length: a zero attribute or a NUL
    // character does not cut it short.
    check.result(result, Value::string(recoloured(call)), "result");
}

// Equal values; a NaN number equals a NaN, as an argument left alone stays.
bool same(const Value& a, const Value& b)
{
    // NaN compares unequal to itself, and a decoded double can hold such a bit pattern, so an
    // untouched argument would otherwise be reported as changed.
    if (a.is(Value::Kind::numeric) && b.is(Value::Kind::numeric) && std::isnan(a.number())) {
        return std::isnan(b.number());
    }
    return a == b;
}

// A copy with storage of its own, so that writes through the original's
// storage do not reach it.
Value snapshot(const Value& v)
{
    return v.is(Value::Kind::character) ? Value::string(v.bytes()) : v;
}

// The argument a function stores a result into, or 0.
std::size_t stored_position(const std::string& name)
{
    // Positions count from 1; 0 matches no argument, because the caller compares with i + 1.
    if (name == "SETDATA") {
        return 3;
    }
    return name == "_CPXCHANGE" || name == "_CPXSTRIP" ? 4 : 0;
}

// Only SETSHADOW writes into a text argument: its image, where the caller
// shares the storage (by reference, or by value unless strings are copied).
void check_arguments_kept(Checker& check, const fuzzin::Case& c, const oracle::Call& call,
                          const std::vector<Value*>& vars, const std::vector<Value>& before)
{
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        if (i + 1 == stored_position(call.name)) {
            continue;
        }
        Value expected = before[i];
        if (call.name == "SETSHADOW" && i == 0 && expected.is(Value::Kind::character) &&
            (c.args[i].by_ref || !c.copy_strings)) {
            expected = Value::string(recoloured(call));
        }
        // By-reference arguments are read back from their variable, by-value ones from the decoded
        // case, whose string storage the call may have shared.
        const Value& now = vars[i] != nullptr ? *vars[i] : c.args[i].value;
        check.expect(same(now, expected), "argument " + std::to_string(i + 1) + " is " + show(now) + ", expected " +
                                          show(expected));
    }
}

// Stripping the backspaces of a target-3 result gives the target-4 result.
void check_overstrike_round_trip(Checker& check, hostsim::Runtime& host, const oracle::Call& call)
{
    const HostFunction change = host.resolve("_CPXCHANGE");
    const HostFunction strip = host.resolve("_CPXSTRIP");
    const oracle::ArgView& text = call.arg(1);
    const std::int16_t source = call.arg(2).integer;
    // Leaves out inputs for which the relation need not hold: an argument that is not text, a
    // source outside 1 to 6, and a text that already has a backspace, which the strip would remove
    // too.
    if (strip == nullptr || (text.type & ~HOST_BYREF) != HOST_CHARACTER || source < 1 || source > 6 ||
        text.text.find('\x08') != std::string::npos) {
        return;
    }
    // Turns off the case's allocation failures; a refused block would otherwise look like a broken
    // relation.
    host.allocator().fail_all(false);
    host.allocator().fail_next(0);
    const Value original = Value::string(text.text);
    Value grown;
    const Value overstrike = host.call(change, {Arg::by_value(original), Arg::by_value(Value::number(source)),
                                                Arg::by_value(Value::number(3)), Arg::by_ref(grown)});
    // For a text above the limit a count of 0 is ambiguous: nothing to overstrike, or a result too
    // large for a block. Such cases are dropped.
    if (!grown.is(Value::Kind::numeric) || (grown.number() == 0 && text.text.size() > OVERSTRIKE_FITS)) {
        return;
    }
    const Value stripped = host.call(strip, {Arg::by_value(overstrike), Arg::by_value(Value::logical(true)),
                                             Arg::by_value(Value::logical(false))});
    const Value plain = host.call(change, {Arg::by_value(original), Arg::by_value(Value::number(source)),
                                           Arg::by_value(Value::number(4))});
    check.expect(stripped == plain, "stripped overstrike form differs from the plain letters");
    check.expect(host.allocator().live() == 0, "host blocks live after the round trip");
}

}  // namespace

std::vector<std::string> run_case(std::span<const std::uint8_t> input)
{
    std::vector<std::string> broken;
    const fuzzin::Case c = fuzzin::decode(input);

    // A reset interrupt chain and a new host for each input let a broken property be repeated from
    // that input alone.
    int2f::reset();
    hostsim::Runtime host;
    hostsim::install_library(host);
    const HostFunction function = host.resolve(c.name);
    if (function == nullptr) {
        return broken;
    }

    // Variables for the arguments passed by reference; their addresses stay.
    std::vector<std::unique_ptr<Value>> storage;
    std::vector<Value*> vars;
    std::vector<Arg> args;
    for (const fuzzin::ArgForm& a : c.args) {
        if (a.by_ref) {
            storage.push_back(std::make_unique<Value>(a.value));
            vars.push_back(storage.back().get());
            args.push_back(Arg::by_ref(*storage.back()));
        } else {
            // The null entry keeps vars in step with c.args, so one index means the same argument
            // in both.
            vars.push_back(nullptr);
            args.push_back(Arg::by_value(a.value));
        }
    }

    oracle::Call call;
    // The decoded name may be in lower case, while the checks compare upper-case names. Looking
    // for the table entry that resolves to the same function gives "SETDATA" for "setdata".
    call.name = std::string(fuzzin::NAMES[0]);
    for (std::string_view n : fuzzin::NAMES) {
        if (host.resolve(n) == function) {
            call.name = std::string(n);
        }
    }
    // The probe runs before the failure settings and the register preset are applied, so it
    // neither uses up a planned failure nor disturbs the registers the call starts from.
    host.call(&PROBE, args);
    call.args = g_views;
    call.block_granted = !c.fail_all && c.fail_next == 0;
    Checker check(call.name, broken);

    testpeer::ScriptedPeer shell;
    shell.presence.assign(c.presence.begin(), c.presence.end());
    shell.presence_default = c.presence_default;
    shell.gets.assign(c.gets.begin(), c.gets.end());
    // Holds the case by reference, which works because c is declared earlier and outlives the
    // shell. With text "AB", indexes 0 and 1 give the letters and 2 onward gives the closing
    // answer.
    shell.get_fallback = [&c](std::uint8_t, std::uint8_t, std::uint16_t index) {
        if (index < c.text.size()) {
            return testpeer::GetAnswer{static_cast<std::uint8_t>(c.text[index]), 0};
        }
        return testpeer::GetAnswer{c.closing, c.end};
    };
    testpeer::Recorder recorder;
    host.set_copy_strings(c.copy_strings);
    host.allocator().fail_all(c.fail_all);
    host.allocator().fail_next(c.fail_next);
    cpu_registers() = PRESET;
    // Taken before the call so that the SETSHADOW check below counts only the blocks this call
    // asked for.
    const std::size_t blocks_asked = host.allocator().requests();

    std::vector<Value> before;
    for (std::size_t i = 0; i < args.size(); ++i) {
        before.push_back(snapshot(args[i].read()));
    }
    Value result;
    // An exception counts as a broken property and ends the case, as there is no result to judge.
    try {
        result = host.call(function, args);
    } catch (const std::exception& e) {
        check.expect(false, std::string("threw: ") + e.what());
        return broken;
    }
    // Must hold on failing paths as well, including calls whose allocations were refused.
    check.expect(host.allocator().live() == 0, "host blocks live after the call");
    check_arguments_kept(check, c, call, vars, before);
    const std::vector<wire::Request>& log = recorder.log;

    if (oracle::is_shell_function(call.name)) {
        const std::vector<oracle::Step> steps = oracle::plan(call);
        const std::string order = oracle::check(steps, log);
        check.expect(order.empty(), order);
        const std::string regs = oracle::check_registers(PRESET, log);
        check.expect(regs.empty(), regs);
        // With requests missing or out of order, the log positions read by check_shell_result
        // would mean something else, so only the order is reported.
        if (order.empty()) {
            check_shell_result(check, call, log, steps, result, stored(c, vars, 3));
        }
        return broken;
    }

    check.expect(log.empty(), "made a shell request");
    if (call.name == "_CPXCHANGE") {
        check_change(check, call, result, stored(c, vars, 4));
        check_overstrike_round_trip(check, host, call);
    } else if (call.name == "_CPXSTRIP") {
        check_strip(check, call, result, stored(c, vars, 4));
    } else if (call.name == "SETSHADOW") {
        check.expect(host.allocator().requests() == blocks_asked, "took a host block");
        check_shadow(check, call, result);
    }
    return broken;
}

}  // namespace fuzzcall
