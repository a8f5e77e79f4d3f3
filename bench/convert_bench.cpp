// _CPXCHANGE, _CPXSTRIP and SETSHADOW called as compiled host code calls
// them: through the stand-in host, by a symbol resolved once, on an argument
// list laid out once, as compiled code pushes its arguments. Each stands beside its
// reference, and the ratios are printed at the end.
//
//   convert_bench [--kernel=scalar|avx2|avx512vbmi] [benchmark flags]
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "convert/kernel.h"
#include "convert/tables.h"
#include "sim/host/library.h"
#include "sim/host/runtime.h"

namespace {

using hostsim::Arg;
using hostsim::Value;

// Points at the runtime that main owns; main sets it before the benchmarks run, because each
// host-calling body reaches the runtime through it.
hostsim::Runtime* g_host = nullptr;

constexpr std::size_t LONG_TEXT = HOST_BLOCK_MAX;
constexpr std::size_t LINE = 80;
// Two bytes for each cell, character then attribute: 80 x 25 x 2 = 4000.
constexpr std::size_t SCREEN = 80 * 25 * 2;

// A text in code page 852 with about one byte in twelve a Polish letter, the
// rest lower-case words, spaces and some capitals and punctuation.
std::string polish_text(std::size_t length)
{
    static const std::string other = "abcdefghijklmnopqrstuvwxyz     eeaaiioo,.ABCDKMPRTW";
    // The fixed seed and the plain remainders, in place of a library distribution, give the same
    // text in every run, so timings compare like with like.
    std::mt19937 random(852);
    std::string text(length, ' ');
    for (char& c : text) {
        c = random() % 12 == 0 ? static_cast<char>(CPX_TABLE_852[random() % CPX_LETTERS])
                               : other[random() % other.size()];
    }
    return text;
}

const std::string& long_text()
{
    // Built on first use and kept to the end of the program, so the returned reference stays valid
    // and repeated calls of a benchmark body do not build it again.
    static const std::string text = polish_text(LONG_TEXT);
    return text;
}

// The longest start of the long text whose overstrike form fits one block.
const std::string& overstrike_source()
{
    static const std::string text = [] {
        const std::string& all = long_text();
        std::size_t length = 0;
        std::size_t result = 0;
        while (length < all.size()) {
            const auto b = static_cast<unsigned char>(all[length]);
            const bool letter = std::find(CPX_TABLE_852.begin(), CPX_TABLE_852.end(), b) != CPX_TABLE_852.end();
            // Tested before the byte is taken, so the overstrike form never outgrows the block. A
            // letter becomes three bytes (plain letter, backspace, mark), any other byte stays
            // one: twelve bytes with one letter among them become fourteen.
            if (result + (letter ? 3 : 1) > HOST_BLOCK_MAX) {
                break;
            }
            result += letter ? 3 : 1;
            ++length;
        }
        return all.substr(0, length);
    }();
    return text;
}

// Called after the timed loop, when the iteration count is complete. The callers pass the size of
// the input, also where the result is longer or shorter.
void bytes_per_iteration(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// Stops the program on an unknown name, so the callers use the result without a test; they resolve
// before their loops to keep the lookup out of the timing.
HostFunction resolved(const char* name)
{
    HostFunction fn = g_host->resolve(name);
    if (fn == nullptr) {
        std::fprintf(stderr, "%s is not in the symbol table\n", name);
        std::abort();
    }
    return fn;
}

void change(benchmark::State& state, const std::string& text, int target)
{
    const HostFunction fn = resolved("_CPXCHANGE");
    Value added;
    // Source 2 is code page 852, the one the text is made in. The list serves every pass:
    // _CPXCHANGE writes its result to a block of its own and stores only into argument 4.
    std::vector<Arg> args{Arg::by_value(Value::string(text)), Arg::by_value(Value::number(2)),
                                Arg::by_value(Value::number(target)), Arg::by_ref(added)};
    Value result;
    for (auto _ : state) {
        result = g_host->call_in_place(fn, args);
        benchmark::DoNotOptimize(result);
    }
    if (target != CPX_OVERSTRIKE && result.length() != text.size()) {
        state.SkipWithError("the text was not converted");
    }
    // Argument 4 receives 0 when _CPXCHANGE hands the text back unchanged, for instance after a
    // refused block; a real conversion adds two bytes for each letter.
    if (target == CPX_OVERSTRIKE && added.number() == 0) {
        state.SkipWithError("the text was not converted");
    }
    bytes_per_iteration(state, text.size());
}

// Set by either iconv run that fails, and read by print_ratios, which then leaves out both iconv
// ratios.
bool g_iconv_failed = false;

void iconv_852(benchmark::State& state, const std::string& text)
{
    iconv_t cd = iconv_open("ISO-8859-2", "CP852");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        g_iconv_failed = true;
        state.SkipWithError("iconv has no CP852");
        return;
    }
    std::string in = text;
    // Both code pages use one byte for a character, so the output needs just the size of the
    // input.
    std::string out(text.size(), '\0');
    for (auto _ : state) {
        // iconv advances both pointers and counts both sizes down, so each pass has to set them
        // afresh; otherwise the second pass would find no input left.
        char* ip = in.data();
        char* op = out.data();
        std::size_t in_left = in.size();
        std::size_t out_left = out.size();
        if (iconv(cd, &ip, &in_left, &op, &out_left) == static_cast<std::size_t>(-1)) {
            g_iconv_failed = true;
            state.SkipWithError("iconv refused the text");
            // Leaves the loop rather than the function, so that the descriptor is still closed
            // below.
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    bytes_per_iteration(state, text.size());
}

// The baseline for the ratios. The length must not exceed LONG_TEXT: substr would quietly return
// less, and memcpy would then read past its end.
void copy(benchmark::State& state, std::size_t length)
{
    const std::string in = long_text().substr(0, length);
    std::string out(length, '\0');
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), length);
        // Together with the clobber this makes the copied bytes count as used; without them the
        // compiler could drop the memcpy.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bytes_per_iteration(state, length);
}

void strip_overstrike(benchmark::State& state)
{
    const HostFunction fn = resolved("_CPXSTRIP");
    Value added;
    // The input comes from _CPXCHANGE itself, made once outside the timing; target 3 is the
    // overstrike form.
    const Value overstrike = g_host->call(resolved("_CPXCHANGE"), {Arg::by_value(Value::string(overstrike_source())),
                                                                   Arg::by_value(Value::number(2)),
                                                                   Arg::by_value(Value::number(3)), Arg::by_ref(added)});
    Value removed;
    // Only backspace pairs are to go: plain letter, backspace, mark shrinks to the plain letter,
    // three bytes to one.
    std::vector<Arg> args{Arg::by_value(overstrike), Arg::by_value(Value::logical(true)),
                                Arg::by_value(Value::logical(false)), Arg::by_ref(removed)};
    Value result;
    for (auto _ : state) {
        result = g_host->call_in_place(fn, args);
        benchmark::DoNotOptimize(result);
    }
    // Each letter is back to one byte and the source holds no backspace of its own, so the length
    // must equal that of the source.
    if (result.length() != overstrike_source().size()) {
        state.SkipWithError("the overstrike form was not stripped");
    }
    bytes_per_iteration(state, overstrike.length());
}

void shadow(benchmark::State& state)
{
    const HostFunction fn = resolved("SETSHADOW");
    Value image = Value::string(long_text().substr(0, SCREEN));
    // The image goes by reference because SETSHADOW recolours it in place. Foreground 8 on
    // background 0 gives attribute 8 + 16 x 0 = 8; later passes store the same value again, with
    // no less work.
    std::vector<Arg> args{Arg::by_ref(image), Arg::by_value(Value::number(8)), Arg::by_value(Value::number(0))};
    Value result;
    for (auto _ : state) {
        result = g_host->call_in_place(fn, args);
        benchmark::DoNotOptimize(result);
    }
    bytes_per_iteration(state, SCREEN);
}

// Names under which the ratios find the runs.
constexpr const char* CHANGE_LONG = "_CPXCHANGE 2 to 5, 64504 bytes";
constexpr const char* ICONV_LONG = "iconv CP852 to ISO-8859-2, 64504 bytes";
constexpr const char* MEMCPY_LONG = "memcpy, 64504 bytes";
constexpr const char* CHANGE_LINE = "_CPXCHANGE 2 to 5, 80 bytes";
constexpr const char* ICONV_LINE = "iconv CP852 to ISO-8859-2, 80 bytes";
constexpr const char* OVERSTRIKE = "_CPXCHANGE 2 to 3, to 64504 bytes";
constexpr const char* STRIP = "_CPXSTRIP of that overstrike form";
constexpr const char* SHADOW = "SETSHADOW, 80 x 25 screen";
constexpr const char* MEMCPY_SCREEN = "memcpy, 4000 bytes";

void register_all()
{
    auto add = [](const char* name, auto fn) {
        // One time unit for all runs, since the recorded times are divided by each other as they
        // stand.
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kNanosecond);
    };
    add(CHANGE_LONG, [](benchmark::State& s) { change(s, long_text(), CPX_ISO_8859_2); });
    add(ICONV_LONG, [](benchmark::State& s) { iconv_852(s, long_text()); });
    add(MEMCPY_LONG, [](benchmark::State& s) { copy(s, LONG_TEXT); });
    // The temporary line lives until the call returns, so the reference that change holds stays
    // valid through the loop.
    add(CHANGE_LINE, [](benchmark::State& s) { change(s, long_text().substr(0, LINE), CPX_ISO_8859_2); });
    add(ICONV_LINE, [](benchmark::State& s) { iconv_852(s, long_text().substr(0, LINE)); });
    add(OVERSTRIKE, [](benchmark::State& s) { change(s, overstrike_source(), CPX_OVERSTRIKE); });
    add(STRIP, strip_overstrike);
    add(SHADOW, shadow);
    add(MEMCPY_SCREEN, [](benchmark::State& s) { copy(s, SCREEN); });
}

// Keeps the time per call of every benchmark: the median where repetitions
// give one, else the fastest run.
class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // The bare registered name, without the suffixes the library adds for settings such as
            // repetitions, so that print_ratios finds it by the same constant.
            const std::string name = run.run_name.function_name;
            const double ns = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[name] = ns;
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                auto it = fastest.find(name);
                if (it == fastest.end() || ns < it->second) {
                    fastest[name] = ns;
                }
            }
        }
        // The base class still prints its usual table.
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> times() const
    {
        // Medians overwrite the fastest times: runs of 10, 12 and 11 ns record 10 as fastest, but
        // 11 is returned once a median was reported.
        std::map<std::string, double> all = fastest;
        for (const auto& [name, ns] : medians) {
            all[name] = ns;
        }
        return all;
    }

private:
    std::map<std::string, double> medians;
    std::map<std::string, double> fastest;
};

void print_ratios(const std::map<std::string, double>& times)
{
    // Divides the time of a by the time of b, and prints nothing when either run is missing, as
    // after a benchmark filter.
    auto ratio = [&](const char* what, const char* a, const char* b, const char* target) {
        const auto ia = times.find(a);
        const auto ib = times.find(b);
        if (ia == times.end() || ib == times.end() || ib->second <= 0) {
            return;
        }
        std::printf("  %-52s %7.2f   %s\n", what, ia->second / ib->second, target);
    };
    std::printf("\nratios (kernel %s):\n", convert_kernel_name(convert_kernel()));
    if (!g_iconv_failed) {
        // Both runs handle the same bytes, so throughput is the inverse of time and iconv goes on
        // top: 80 us against 10 us prints 8.00. The memcpy ratios put the host function on top, so
        // there lower is better.
        ratio("2 to 5, 64504 bytes: throughput over iconv's", ICONV_LONG, CHANGE_LONG, "target >= 8 (AVX2)");
    }
    ratio("2 to 5, 64504 bytes: time over memcpy's", CHANGE_LONG, MEMCPY_LONG, "target <= 4 (AVX-512 VBMI)");
    if (!g_iconv_failed) {
        ratio("2 to 5, 80 bytes: calls per second over iconv's", ICONV_LINE, CHANGE_LINE, "target >= 2");
    }
    ratio("SETSHADOW, 4000 bytes: time over memcpy's", SHADOW, MEMCPY_SCREEN, "target <= 3");
    ratio("2 to 3 (overstrike): time over memcpy's of 64504 bytes", OVERSTRIKE, MEMCPY_LONG, "no target");
    ratio("_CPXSTRIP: time over memcpy's of 64504 bytes", STRIP, MEMCPY_LONG, "no target");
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

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the check for unrecognized arguments, which would reject --kernel.
    if (!choose_kernel(argc, argv)) {
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    // Lives in main until after the last benchmark, as g_host needs.
    hostsim::Runtime host;
    hostsim::install_library(host);
    g_host = &host;
    register_all();

    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    print_ratios(recorder.times());
    benchmark::Shutdown();
    return 0;
}
