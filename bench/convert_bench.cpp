// _CPXCHANGE, _CPXSTRIP and SETSHADOW called as compiled host code calls
// them: through the stand-in host, by a symbol resolved once, on an argument
// list laid out once, as compiled code pushes its arguments.
//
// Before anything is timed, every case's result and by-reference argument
// are checked byte for byte against the scalar kernel's, against iconv for
// the conversion from 2 to 5, and for a sign that the conversion happened. A
// failed check makes the program exit with status 1; a missed timing target
// does not.
//
// Each case is timed beside its reference (memcpy of the input's length,
// iconv), all in one run, repeated and interleaved; the ratios of the
// medians are printed at the end with their targets.
//
//   convert_bench [--kernel=scalar|avx2|avx512vbmi] [benchmark flags]
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/kernel.h"
#include "convert/tables.h"
#include "sim/host/library.h"
#include "sim/host/runtime.h"

namespace {

using hostsim::Arg;
using hostsim::Value;

hostsim::Runtime* g_host = nullptr;
bool g_iconv = false;
std::vector<std::string> g_failures;

void fail(const std::string& what, const std::string& why)
{
    std::fprintf(stderr, "check failed: %s: %s\n", what.c_str(), why.c_str());
    g_failures.push_back(what + ": " + why);
}

// Two bytes for each cell, character then attribute: 80 x 25 x 2 = 4000.
constexpr std::size_t SCREEN = 80 * 25 * 2;

std::string formatted(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool in_table(unsigned char b, const CpxTable& table)
{
    return std::find(table.begin(), table.end(), b) != table.end();
}

std::size_t letters_in(std::string_view text, const CpxTable& table)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [&](char c) {
        return in_table(static_cast<unsigned char>(c), table);
    }));
}

// Words of 1 to 10 bytes, each followed by a space, now and then by a comma
// or full stop first. A byte of a word is a letter of the table with the
// chance per_mille / 1000, else one of others.
std::string words(std::size_t length, const CpxTable& letters, std::size_t per_mille, std::string_view others)
{
    std::mt19937 random(852);
    std::string text;
    while (text.size() < length) {
        const std::size_t n = 1 + random() % 10;
        for (std::size_t i = 0; i < n; ++i) {
            text += random() % 1000 < per_mille ? static_cast<char>(letters[random() % CPX_LETTERS])
                                                : others[random() % others.size()];
        }
        if (random() % 8 == 0) {
            text += random() % 2 == 0 ? ',' : '.';
        }
        text += ' ';
    }
    text.resize(length);
    return text;
}

constexpr std::string_view ASCII_LETTERS = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPRSTUWZ";
// The ASCII letters that no letter of table 4 is.
constexpr std::string_view NOT_PLAIN = "bdfghijkmpqrtuvwxybdfghijkmpqrtuvwxyBDFGHIJKMPRTUWY";

// Ordinary text of a source table with letters above 127 (1, 2, 5, 6): about
// one byte in twenty a letter, the rest ASCII, so that every byte of a text
// in table 2 has its place in ISO 8859-2.
std::string ordinary(const CpxTable& table, std::size_t length)
{
    return words(length, table, 60, ASCII_LETTERS);
}

// Ordinary ASCII text with about two bytes in five letters of table 4.
std::string ordinary_plain(std::size_t length)
{
    return words(length, CPX_TABLE_PLAIN, 480, NOT_PLAIN);
}

std::string overstrike_form(std::string_view text, const CpxTable& table)
{
    std::string form;
    for (char c : text) {
        const auto at = std::find(table.begin(), table.end(), static_cast<unsigned char>(c));
        if (at == table.end()) {
            form += c;
        } else {
            const auto k = static_cast<std::size_t>(at - table.begin());
            form += static_cast<char>(CPX_TABLE_PLAIN[k]);
            form += static_cast<char>(CPX_BACKSPACE);
            form += static_cast<char>(CPX_TABLE_MARK[k]);
        }
    }
    return form;
}

// The longest start of the text whose overstrike form fits one block.
std::string fitting_overstrike(const std::string& text, const CpxTable& table)
{
    std::size_t out = 0;
    std::size_t n = 0;
    for (; n < text.size(); ++n) {
        const std::size_t grows = in_table(static_cast<unsigned char>(text[n]), table) ? 3 : 1;
        if (out + grows > HOST_BLOCK_MAX) {
            break;
        }
        out += grows;
    }
    return text.substr(0, n);
}

// Letters only, all 18 of the table in turn.
std::string letters_only(std::size_t count, const CpxTable& table)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += static_cast<char>(table[i * 7 % CPX_LETTERS]);
    }
    return text;
}

// A saved screen: characters of ordinary text, each with attribute 17h.
std::string screen_image()
{
    const std::string characters = ordinary(CPX_TABLE_852, SCREEN / 2);
    std::string image;
    for (char c : characters) {
        image += c;
        image += '\x17';
    }
    return image;
}

// One call's argument list. The argument passed by reference points at
// *variable, which stays where it is when the Call moves.
struct Call {
    std::string text;
    std::unique_ptr<Value> variable = std::make_unique<Value>();
    std::vector<Arg> args;
};

using Setup = std::function<Call()>;

// A text by value, two arguments after it, and the count by reference.
Setup on_text(std::string text, Value second, Value third)
{
    return [=] {
        Call call;
        call.text = text;
        call.args = {Arg::by_value(Value::string(text)), Arg::by_value(second), Arg::by_value(third),
                     Arg::by_ref(*call.variable)};
        return call;
    };
}

Setup change(std::string text, int source, int target)
{
    return on_text(std::move(text), Value::number(source), Value::number(target));
}

Setup strip(std::string text, bool backspace, bool escape)
{
    return on_text(std::move(text), Value::logical(backspace), Value::logical(escape));
}

Setup shadow(std::string image, int foreground, int background)
{
    return [=] {
        Call call;
        call.text = image;
        *call.variable = Value::string(image);
        call.args = {Arg::by_ref(*call.variable), Arg::by_value(Value::number(foreground)),
                     Arg::by_value(Value::number(background))};
        return call;
    };
}

// That a call did its work: empty when it did, else what is wrong.
using Check = std::function<std::string(const Call&, const Value& result)>;

double count_of(const Call& call)
{
    return call.variable->is(Value::Kind::numeric) ? call.variable->number() : -1;
}

std::string counted(const Call& call, const Value& result, std::size_t length, std::size_t count)
{
    if (result.length() == length && count_of(call) == static_cast<double>(count)) {
        return {};
    }
    return "expected " + std::to_string(length) + " bytes and count " + std::to_string(count) + ", got " +
           std::to_string(result.length()) + " bytes and count " + formatted("%g", count_of(call));
}

std::string converted(const Call& call, const Value& result)
{
    if (result.bytes() == call.text) {
        return "the text came back unconverted";
    }
    return counted(call, result, call.text.size(), 0);
}

Check overstruck(const CpxTable& source)
{
    return [source](const Call& call, const Value& result) -> std::string {
        const std::size_t added = 2 * letters_in(call.text, source);
        if (added == 0) {
            return "the text holds no letter to overstrike";
        }
        return counted(call, result, call.text.size() + added, added);
    };
}

std::string stripped(const Call& call, const Value& result)
{
    const bool backspace_left = result.bytes().find(static_cast<char>(CPX_BACKSPACE)) != std::string_view::npos;
    if (result.length() >= call.text.size() || backspace_left) {
        return "the result is not shorter or still holds a backspace";
    }
    return counted(call, result, result.length(), call.text.size() - result.length());
}

std::string unchanged(const Call& call, const Value& result)
{
    if (result.bytes() != call.text) {
        return "the text came back changed";
    }
    return counted(call, result, call.text.size(), 0);
}

std::string emptied(const Call& call, const Value& result)
{
    return counted(call, result, 0, call.text.size());
}

std::string recoloured(const Call& call, const Value& result)
{
    if (result.length() != call.text.size() || result.bytes() == call.text) {
        return "the image came back unchanged or of another length";
    }
    return {};
}

// Where two values differ, in words; empty when they are the same.
std::string difference(const Value& got, const Value& want)
{
    if (got == want) {
        return {};
    }
    if (got.is(Value::Kind::character) && want.is(Value::Kind::character)) {
        const std::string_view a = got.bytes();
        const std::string_view b = want.bytes();
        const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
        return std::to_string(a.size()) + " bytes against " + std::to_string(b.size()) + ", first difference at byte " +
               std::to_string(at);
    }
    if (got.is(Value::Kind::numeric) && want.is(Value::Kind::numeric)) {
        return formatted("%g", got.number()) + " against " + formatted("%g", want.number());
    }
    return "a value of another kind";
}

enum class Measure {
    // Time of one call over memcpy's time for the input's length.
    over_memcpy,
    // iconv's time for the same text over the call's.
    over_iconv,
    // Time of one call.
    nanoseconds,
};

constexpr ConvertKernel AVX2 = ConvertKernel::avx2;
constexpr ConvertKernel AVX512 = ConvertKernel::avx512vbmi;

struct Target {
    Measure measure;
    const char* label;
    // 0: no target.
    double limit = 0;
    // The kernels the target is meant for.
    std::vector<ConvertKernel> kernels = {};
};

struct Case {
    std::string name;
    const char* function;
    Setup setup;
    Check check;
    // Compared with, and timed beside, iconv from CP852 to ISO-8859-2.
    bool iconv;
    std::vector<Target> targets;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = [] {
        const std::string text = ordinary(CPX_TABLE_852, HOST_BLOCK_MAX);
        const std::string polish = fitting_overstrike(text, CPX_TABLE_852);
        const std::string plain = fitting_overstrike(ordinary_plain(HOST_BLOCK_MAX), CPX_TABLE_PLAIN);
        const std::string printed = overstrike_form(text, CPX_TABLE_852).substr(0, HOST_BLOCK_MAX);
        const auto bytes = [](const std::string& s) { return std::to_string(s.size()) + " bytes"; };
        return std::vector<Case>{
            {"_CPXCHANGE 2 to 5, " + bytes(text), "_CPXCHANGE", change(text, CPX_852, CPX_ISO_8859_2), converted, true,
             {{Measure::over_iconv, "throughput over iconv's", 8, {AVX2}},
              {Measure::over_memcpy, "time over memcpy's", 4, {AVX512}}}},
            {"_CPXCHANGE 2 to 5, 80-byte line", "_CPXCHANGE", change(text.substr(0, 80), CPX_852, CPX_ISO_8859_2),
             converted, true, {{Measure::over_iconv, "calls per second over iconv's", 2, {AVX2, AVX512}}}},
            {"_CPXCHANGE 6 to 1, " + bytes(text), "_CPXCHANGE",
             change(ordinary(CPX_TABLE_WINDOWS_1250, HOST_BLOCK_MAX), CPX_WINDOWS_1250, CPX_MAZOVIA), converted,
             false, {{Measure::over_memcpy, "time over memcpy's"}}},
            {"_CPXCHANGE 2 to 5, empty text", "_CPXCHANGE", change("", CPX_852, CPX_ISO_8859_2), unchanged, false,
             {{Measure::nanoseconds, "time of one call"}}},
            {"_CPXCHANGE 2 to 3, ordinary text, " + bytes(polish), "_CPXCHANGE",
             change(polish, CPX_852, CPX_OVERSTRIKE), overstruck(CPX_TABLE_852), false,
             {{Measure::over_memcpy, "time over memcpy's", 12, {AVX2, AVX512}}}},
            {"_CPXCHANGE 2 to 3, 21501 letters", "_CPXCHANGE",
             change(letters_only(21501, CPX_TABLE_852), CPX_852, CPX_OVERSTRIKE), overstruck(CPX_TABLE_852), false,
             {{Measure::over_memcpy, "time over memcpy's", 60, {AVX2, AVX512}}}},
            {"_CPXCHANGE 4 to 3, ordinary text, " + bytes(plain), "_CPXCHANGE",
             change(plain, CPX_PLAIN, CPX_OVERSTRIKE), overstruck(CPX_TABLE_PLAIN), false,
             {{Measure::over_memcpy, "time over memcpy's", 50, {AVX2, AVX512}}}},
            {"_CPXSTRIP backspaces, overstrike text, " + bytes(printed), "_CPXSTRIP", strip(printed, true, false),
             stripped, false, {{Measure::over_memcpy, "time over memcpy's", 15, {AVX2, AVX512}}}},
            {"_CPXSTRIP both, no control byte, " + bytes(text), "_CPXSTRIP", strip(text, true, true), unchanged,
             false, {{Measure::over_memcpy, "time over memcpy's", 4, {AVX2, AVX512}}}},
            {"_CPXSTRIP backspaces, 64504 backspaces", "_CPXSTRIP",
             strip(std::string(HOST_BLOCK_MAX, static_cast<char>(CPX_BACKSPACE)), true, false), emptied, false,
             {{Measure::over_memcpy, "time over memcpy's", 10, {AVX2, AVX512}}}},
            {"SETSHADOW, 80 x 25 screen", "SETSHADOW", shadow(screen_image(), 8, 0), recoloured, false,
             {{Measure::over_memcpy, "time over memcpy's", 3, {AVX2, AVX512}}}},
        };
    }();
    return all;
}

bool iconv_into(iconv_t cd, std::string& in, std::string& out)
{
    char* ip = in.data();
    char* op = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    return iconv(cd, &ip, &in_left, &op, &out_left) != static_cast<std::size_t>(-1) && in_left == 0 &&
           out_left == 0;
}

iconv_t open_iconv()
{
    return iconv_open("ISO-8859-2", "CP852");
}

struct Prepared {
    const Case* c;
    HostFunction function;
    // The argument list that is timed, and what the checked call on it
    // returned and left in the variable.
    Call call;
    Value result;
    Value variable;
    bool ok = true;
};

void check(Prepared& p)
{
    const Case& c = *p.c;
    auto failed = [&](const std::string& why) {
        p.ok = false;
        fail(c.name, why);
    };

    p.result = g_host->call_in_place(p.function, p.call.args);
    p.variable = *p.call.variable;

    const ConvertKernel tested = convert_kernel();
    Call reference = c.setup();
    convert_use_kernel(ConvertKernel::scalar);
    const Value want = g_host->call_in_place(p.function, reference.args);
    convert_use_kernel(tested);

    if (const std::string d = difference(p.result, want); !d.empty()) {
        failed("result differs from the scalar kernel's: " + d);
    }
    if (const std::string d = difference(p.variable, *reference.variable); !d.empty()) {
        failed("argument by reference differs from the scalar kernel's: " + d);
    }
    if (!p.result.is(Value::Kind::character)) {
        failed("the result is not a string");
        return;
    }
    if (const std::string why = c.check(p.call, p.result); !why.empty()) {
        failed(why);
    }
    if (c.iconv && g_iconv) {
        iconv_t cd = open_iconv();
        std::string in = p.call.text;
        std::string out(in.size(), '\0');
        if (!iconv_into(cd, in, out)) {
            failed("iconv refused the text");
        } else if (out != p.result.bytes()) {
            failed("result differs from iconv's: " + difference(p.result, Value::string(out)));
        }
        iconv_close(cd);
    }
}

std::string memcpy_name(std::size_t length)
{
    return "memcpy, " + std::to_string(length) + " bytes";
}

std::string iconv_name(const Case& c)
{
    return "iconv CP852 to ISO-8859-2 for " + c.name;
}

void time_call(benchmark::State& state, Prepared& p)
{
    if (!p.ok) {
        state.SkipWithError("the result failed its check");
        return;
    }
    Value result;
    for (auto _ : state) {
        result = g_host->call_in_place(p.function, p.call.args);
        benchmark::DoNotOptimize(result);
    }
    // The list is used in place: a call that changed it would time other work.
    if (!difference(result, p.result).empty() || !difference(*p.call.variable, p.variable).empty()) {
        state.SkipWithError("the result changed while timed");
        p.ok = false;
        fail(p.c->name, "the result changed while timed");
    }
    if (!p.call.text.empty()) {
        state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p.call.text.size()));
    }
}

void time_iconv(benchmark::State& state, const Prepared& p)
{
    iconv_t cd = open_iconv();
    std::string in = p.call.text;
    std::string out(in.size(), '\0');
    for (auto _ : state) {
        if (!iconv_into(cd, in, out)) {
            state.SkipWithError("iconv refused the text");
            fail(iconv_name(*p.c), "iconv refused a text it took before");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}

// Every memcpy baseline copies between the same two places in one aligned
// buffer: the source at its start, the destination 2 KiB past a multiple of
// 4 KiB after it. memcpy's large-copy path is many times slower when the
// destination starts 0 to 63 bytes after the source modulo 4 KiB, which
// buffers allocated one after the other hit at some lengths and not others.
constexpr std::size_t COPY_SPAN = (HOST_BLOCK_MAX + 4095) / 4096 * 4096;
constexpr std::size_t COPY_GAP = COPY_SPAN + 2048;
alignas(4096) unsigned char g_copy_buffer[COPY_GAP + COPY_SPAN];

void time_memcpy(benchmark::State& state, std::size_t length)
{
    unsigned char* source = g_copy_buffer;
    unsigned char* destination = g_copy_buffer + COPY_GAP;
    std::memset(source, 'x', length);
    benchmark::DoNotOptimize(length);
    for (auto _ : state) {
        std::memcpy(destination, source, length);
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(length));
}

void register_all(std::vector<Prepared>& prepared)
{
    auto add = [](const std::string& name, auto fn) {
        benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kNanosecond);
    };
    std::set<std::size_t> lengths;
    for (Prepared& p : prepared) {
        add(p.c->name, [&p](benchmark::State& s) { time_call(s, p); });
        if (p.c->iconv && g_iconv) {
            add(iconv_name(*p.c), [&p](benchmark::State& s) { time_iconv(s, p); });
        }
        for (const Target& t : p.c->targets) {
            if (t.measure == Measure::over_memcpy) {
                lengths.insert(p.call.text.size());
            }
        }
    }
    for (std::size_t length : lengths) {
        add(memcpy_name(length), [length](benchmark::State& s) { time_memcpy(s, length); });
    }
}

// Keeps the time per call of every benchmark: the median where repetitions
// give one, else the run's own.
class Recorder : public benchmark::ConsoleReporter {
public:
    explicit Recorder(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.error_occurred) {
                continue;
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration) {
                single_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::optional<double> time(const std::string& name) const
    {
        if (const auto m = medians_.find(name); m != medians_.end()) {
            return m->second;
        }
        if (const auto s = single_.find(name); s != single_.end()) {
            return s->second;
        }
        return std::nullopt;
    }

    bool medians() const { return !medians_.empty(); }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> single_;
};

std::string kernel_list(const std::vector<ConvertKernel>& kernels)
{
    std::string list;
    for (ConvertKernel k : kernels) {
        list += (list.empty() ? "" : ", ") + std::string(convert_kernel_name(k));
    }
    return list;
}

void print_ratios(const Recorder& times, const std::vector<Prepared>& prepared)
{
    const ConvertKernel kernel = convert_kernel();
    std::printf("\nratios (kernel %s, %s):\n", convert_kernel_name(kernel),
                times.medians() ? "medians of the repetitions" : "single runs");
    std::printf("  %-52s %-30s %10s %7s  %s\n", "case", "measure", "value", "target", "verdict");
    for (const Prepared& p : prepared) {
        const Case& c = *p.c;
        const std::optional<double> call = times.time(c.name);
        for (const Target& t : c.targets) {
            std::optional<double> reference;
            std::optional<double> value;
            std::string verdict;
            switch (t.measure) {
            case Measure::over_memcpy:
                reference = times.time(memcpy_name(p.call.text.size()));
                value = call && reference ? std::optional(*call / *reference) : std::nullopt;
                break;
            case Measure::over_iconv:
                reference = times.time(iconv_name(c));
                value = call && reference ? std::optional(*reference / *call) : std::nullopt;
                verdict = g_iconv ? "" : "skipped: iconv has no CP852";
                break;
            case Measure::nanoseconds:
                value = call;
                break;
            }
            const bool applies = std::find(t.kernels.begin(), t.kernels.end(), kernel) != t.kernels.end();
            const bool at_least = t.measure == Measure::over_iconv;
            std::string target = "-";
            if (verdict.empty()) {
                if (!p.ok) {
                    verdict = "not timed: the result failed its check";
                } else if (!value) {
                    verdict = "not run";
                } else if (t.limit == 0) {
                    verdict = "no target";
                } else if (!applies) {
                    verdict = "not applicable on this kernel: meant for " + kernel_list(t.kernels);
                } else {
                    target = (at_least ? ">= " : "<= ") + formatted("%g", t.limit);
                    verdict = (at_least ? *value >= t.limit : *value <= t.limit) ? "met" : "missed";
                }
            }
            const std::string shown =
                !value ? "-" : formatted(t.measure == Measure::nanoseconds ? "%.1f ns" : "%.2f", *value);
            std::printf("  %-52s %-30s %10s %7s  %s\n", c.name.c_str(), t.label, shown.c_str(), target.c_str(),
                        verdict.c_str());
        }
    }
}

// Takes --kernel=NAME out of the arguments and forces that kernel.
bool choose_kernel(int& argc, char** argv)
{
    constexpr std::string_view flag = "--kernel=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, flag.size()) != flag) {
            // Closes the gaps in place; kept never passes i, so no unread argument is overwritten.
            // With --kernel=avx2 first and one other flag after it, that flag moves to index 1 and
            // argc becomes 2.
            argv[kept++] = argv[i];
            continue;
        }
        const std::string_view name = arg.substr(flag.size());
        bool known = false;
        for (ConvertKernel k : {ConvertKernel::scalar, ConvertKernel::avx2, ConvertKernel::avx512vbmi}) {
            if (name == convert_kernel_name(k)) {
                known = true;
                // Takes effect at once, so of several --kernel flags the last one wins.
                if (!convert_use_kernel(k)) {
                    std::fprintf(stderr, "this processor lacks the %s kernel\n", convert_kernel_name(k));
                    return false;
                }
            }
        }
        if (!known) {
            std::fprintf(stderr, "unknown kernel %.*s\n", static_cast<int>(name.size()), name.data());
            return false;
        }
    }
    argc = kept;
    return true;
}

// The arguments with repeated, interleaved runs unless the user chose
// otherwise, so that each ratio compares medians of one run.
std::vector<char*> with_defaults(int argc, char** argv)
{
    static std::string repetitions = "--benchmark_repetitions=7";
    static std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    for (std::string* flag : {&repetitions, &interleaving}) {
        const std::string_view name = std::string_view(*flag).substr(0, flag->find('='));
        const bool given = std::any_of(args.begin() + 1, args.end(), [&](const char* arg) {
            return std::string_view(arg).substr(0, name.size()) == name;
        });
        if (!given) {
            args.insert(args.begin() + 1, flag->data());
        }
    }
    return args;
}

// A reporter of our own is not told --benchmark_color: it takes it here. The
// library's own values: auto (the default) colours a terminal only; false,
// no, off and 0 never colour.
benchmark::ConsoleReporter::OutputOptions console_options(const std::vector<char*>& args)
{
    constexpr std::string_view flag = "--benchmark_color=";
    std::string_view color = "auto";
    for (const char* arg : args) {
        if (std::string_view(arg).substr(0, flag.size()) == flag) {
            color = std::string_view(arg).substr(flag.size());
        }
    }
    const bool off = color == "false" || color == "no" || color == "off" || color == "0";
    const bool on = color == "auto" ? isatty(fileno(stdout)) != 0 : !off;
    return on ? benchmark::ConsoleReporter::OO_Defaults : benchmark::ConsoleReporter::OO_Tabular;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!choose_kernel(argc, argv)) {
        return 2;
    }
    std::vector<char*> args = with_defaults(argc, argv);
    const benchmark::ConsoleReporter::OutputOptions options = console_options(args);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 2;
    }
    hostsim::Runtime host;
    hostsim::install_library(host);
    g_host = &host;

    if (iconv_t cd = open_iconv(); cd != reinterpret_cast<iconv_t>(-1)) {
        g_iconv = true;
        iconv_close(cd);
    } else {
        std::printf("iconv has no CP852 to ISO-8859-2: its checks and ratios are skipped\n");
    }

    std::vector<Prepared> prepared;
    prepared.reserve(cases().size());
    for (const Case& c : cases()) {
        const HostFunction function = host.resolve(c.function);
        if (function == nullptr) {
            fail(c.name, std::string(c.function) + " is not in the symbol table");
            continue;
        }
        prepared.push_back(Prepared{&c, function, c.setup(), Value{}, Value{}});
        check(prepared.back());
    }
    register_all(prepared);

    Recorder recorder(options);
    benchmark::RunSpecifiedBenchmarks(&recorder);
    print_ratios(recorder, prepared);
    benchmark::Shutdown();
    if (!g_failures.empty()) {
        std::fprintf(stderr, "\n%zu failed checks:\n", g_failures.size());
        for (const std::string& f : g_failures) {
            std::fprintf(stderr, "  %s\n", f.c_str());
        }
        return 1;
    }
    return 0;
}
