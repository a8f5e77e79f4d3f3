// Writes the seed corpus of fuzz_call into the folder given as the argument:
// one file per case, from the edge cases of every public function.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "fuzz/input.h"

namespace {

using fuzzin::Writer;

// Numbered from 0 in this order, and that number is what goes to Writer::function, so a name put
// in the middle shifts those after it. The last three are not shell functions; their seeds are
// built by convert.
enum Fn : std::size_t {
    IS_SHELL,
    NEWPROGRAM,
    SETPROGRAM,
    SETDATA,
    SETCONT,
    SETKEYB,
    SETALT,
    SETDISPLAY,
    SETCLOCK,
    SETSAVER,
    CPXCHANGE,
    CPXSTRIP,
    SETSHADOW,
};

constexpr std::uint8_t FF = 0xFF;
constexpr bool REF = true;

std::string g_folder;
int g_written = 0;

// A seed that could not be written: the file and the reason.
struct WriteFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void seed(const std::string& name, const Writer& w)
{
    const std::string path = g_folder + "/" + name;
    errno = 0;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool written = out != nullptr && std::fwrite(w.bytes().data(), 1, w.bytes().size(), out) == w.bytes().size();
    if (out != nullptr) {
        written = std::fclose(out) == 0 && written;
    }
    if (!written) {
        throw WriteFailed("cannot write " + path + ": " + (errno != 0 ? std::strerror(errno) : "write error"));
    }
    ++g_written;
}

// A call with the shell present, gets answered from the script, then by the
// served text; memory plentiful.
Writer shell(Fn f, std::initializer_list<testpeer::GetAnswer> gets = {}, std::uint16_t served = 0,
             std::uint8_t end = 1)
{
    Writer w;
    w.function(f).host(false, false, 0).presence({}, FF).gets(gets).served(served, "xy", 0, end);
    return w;
}

// Any AL other than FFh means no shell, so the opening check must be the call's only request.
Writer absent(Fn f, std::uint8_t al = 0x00)
{
    Writer w;
    w.function(f).host(false, false, 0).presence({}, al).gets({}).served(0, "", 0, 1);
    return w;
}

Writer convert(Fn f, bool fail_all = false, bool copy_strings = false)
{
    Writer w;
    w.function(f).host(copy_strings, fail_all, 0).presence({}, 0).gets({}).served(0, "", 0, 1);
    return w;
}

std::string bytes_with_zero()
{
    // The explicit length keeps all 3 bytes; built from the literal alone, the string would end at
    // the zero and hold just "a".
    return std::string("a\0b", 3);
}

const std::string LETTERS_852 = "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD";

void shell_seeds()
{
    seed("is_shell-present", shell(IS_SHELL).arg_count(0));
    for (int al : {0x00, 0x01, 0xFE}) {
        seed("is_shell-absent-" + std::to_string(al), absent(IS_SHELL, static_cast<std::uint8_t>(al)).arg_count(0));
    }
    seed("is_shell-args", shell(IS_SHELL).arg_count(4).int16(1).text("x", REF).array({1}).nil());

    for (int b : {0x00, 0x01, 0x80, 0xFF}) {
        seed("newprogram-" + std::to_string(b), shell(NEWPROGRAM, {{static_cast<std::uint8_t>(b), 0}}).arg_count(0));
    }
    seed("newprogram-absent", absent(NEWPROGRAM).arg_count(1).int16(3));

    // Each argument has the kind its place wants, so every put is made. The empty second text is a
    // closing byte alone, and the zero inside the fifth travels as data with end flag 0.
    seed("setprogram-all",
         shell(SETPROGRAM).arg_count(9).text("prog").text("").logical(true).logical(false).text(bytes_with_zero())
             .text("c:\\x").logical(true).logical(false).logical(true));
    seed("setprogram-none", shell(SETPROGRAM).arg_count(0));
    // No argument matches its place: the eighth is a logical, but by reference its type is 36, not
    // 4. Only the first text's step is left, with its closing byte.
    seed("setprogram-wrong-kinds",
         shell(SETPROGRAM).arg_count(9).int16(1).int16(2).int16(1).text("t").logical(true).date(2026, 12, 26)
             .text("x", REF).logical(true, REF).array({}));
    seed("setprogram-ref-first", shell(SETPROGRAM).arg_count(2).text("by reference", REF).text("two"));
    // 65535 is the longest text a 16-bit length can give; its closing byte goes at index 65535,
    // the last that CX can hold.
    seed("setprogram-longest", shell(SETPROGRAM).arg_count(1).text(65535, "ab"));
    {
        Writer w;
        // The presence checks are answered in turn: the opening one and the first text's get FFh,
        // the second text's 00h. "b" is then not sent, yet the logical still goes to item 4.
        w.function(SETPROGRAM).host(false, false, 0).presence({FF, FF, 0x00}, FF).gets({}).served(0, "", 0, 1);
        seed("setprogram-shell-leaves", w.arg_count(3).text("a").text("b").logical(true));
    }
    seed("setprogram-absent", absent(SETPROGRAM).arg_count(2).text("a").text("b"));

    // One byte shorter than the next seed's text, for the size test in the plan: a text equal to
    // the slot's size is sent, a longer one is not.
    seed("setdata-slot3-fits", shell(SETDATA, {}, 4).arg_count(3).int16(3).text(256, "n").logical(false, REF));
    seed("setdata-slot3-too-long", shell(SETDATA, {}, 4).arg_count(3).int16(3).text(257, "n").logical(false, REF));
    // The slot is the low byte of the number: -1 is slot 255, and in the next two seeds 256 is
    // slot 0 and 258 is slot 2.
    seed("setdata-slot-minus1", shell(SETDATA, {}, 10).arg_count(2).int16(-1).text("x"));
    seed("setdata-slot256", shell(SETDATA).arg_count(1).int16(256));
    seed("setdata-slot258", shell(SETDATA).arg_count(2).int32(258).text(1024, "q"));
    seed("setdata-no-args", shell(SETDATA, {}, 3).arg_count(0));
    // The end flag stays 0, so only the slot's limit can stop the read.
    seed("setdata-never-ends", shell(SETDATA, {}, 0, 0).arg_count(1).int16(3));
    seed("setdata-end-at-once", shell(SETDATA, {{'z', 1}}).arg_count(1).int16(13));
    // The third get answers with flag 80h: a nonzero flag other than 1 must end the read as well.
    seed("setdata-end-80", shell(SETDATA, {{0, 0}, {'a', 0}, {0, 0x80}}).arg_count(1).int16(12));
    seed("setdata-limit-minus-1", shell(SETDATA, {}, 99).arg_count(1).int16(100));
    seed("setdata-limit-exact", shell(SETDATA, {}, 100).arg_count(1).int16(127));
    // Passed by reference, the text has type 33, not 1, so the plan holds the read and no write.
    seed("setdata-text-by-ref", shell(SETDATA).arg_count(3).int16(3).text("new", REF).logical(true, REF));
    seed("setdata-long-text", shell(SETDATA).arg_count(3).int16(0).text(40000, "L").logical(true, REF));
    seed("setdata-empty-text", shell(SETDATA).arg_count(3).fraction(2, 100).text("").logical(false, REF));
    {
        Writer w;
        w.function(SETDATA).host(false, false, 1).presence({}, FF).gets({}).served(5, "s", 0, 1);
        seed("setdata-no-buffer", w.arg_count(3).int16(3).text("fits").logical(false, REF));
    }
    {
        Writer w;
        // The opening check and the read's are answered but the write's is not, so no byte of
        // "lost" goes out.
        w.function(SETDATA).host(false, false, 0).presence({FF, FF, 0x00}, FF).gets({}).served(5, "s", 0, 1);
        seed("setdata-put-unanswered", w.arg_count(3).int16(3).text("lost").logical(false, REF));
    }
    {
        Writer w;
        // Here the read's check gets 00h and later ones FFh, so the call makes no gets but still
        // writes "kept".
        w.function(SETDATA).host(false, false, 0).presence({FF, 0x00}, FF).gets({}).served(5, "s", 0, 1);
        seed("setdata-get-unanswered", w.arg_count(3).int16(3).text("kept").logical(false, REF));
    }
    seed("setdata-absent", absent(SETDATA).arg_count(3).int16(3).text("x").logical(true, REF));
    {
        Writer w;
        w.function(SETDATA, true).host(false, false, 0).presence({}, FF).gets({}).served(2, "s", 0, 1);
        seed("setdata-lower-case", w.arg_count(1).int16(2));
    }

    seed("setcont-true", shell(SETCONT, {{0xFF, 0}}).arg_count(1).logical(true));
    seed("setcont-number", shell(SETCONT, {{0x00, 0}}).arg_count(1).int16(1));
    seed("setcont-ref", shell(SETCONT, {{0x80, 0}}).arg_count(1).logical(false, REF));
    // Only low bytes travel: 300 sends 2Ch, 256 sends 0 and -1 sends FFh. The previous byte 200
    // comes back signed, as 200 - 256 = -56.
    for (int n : {300, 256, -1}) {
        seed("setkeyb-" + std::to_string(n), shell(SETKEYB, {{200, 0}}).arg_count(1).int16(static_cast<std::int16_t>(n)));
    }
    seed("setkeyb-ref", shell(SETKEYB, {{0x80, 0}}).arg_count(1).int16(5, REF));
    // 3 * 2^32 + 7 has 7 in its low 16 bits, so 07h is sent.
    seed("setkeyb-huge", shell(SETKEYB).arg_count(1).real(4294967296.0 * 3 + 7));
    seed("setalt-text", shell(SETALT, {{0xFF, 0}}).arg_count(1).text("1"));
    seed("setalt-fraction", shell(SETALT).arg_count(1).fraction(-7, -64));
    // SETDISPLAY writes whenever it has an argument: the text here and the NIL below send 0, and
    // 300 by reference sends 2Ch.
    seed("setdisplay-text", shell(SETDISPLAY, {{2, 0}}).arg_count(1).text("x"));
    seed("setdisplay-nil-then-number", shell(SETDISPLAY).arg_count(2).nil().int16(5));
    seed("setdisplay-ref", shell(SETDISPLAY).arg_count(1).int16(300, REF));
    seed("setdisplay-none", shell(SETDISPLAY, {{0xFF, 0}}).arg_count(0));
    seed("setclock-all", shell(SETCLOCK, {{1, 0}}).arg_count(4).logical(true).int16(12).int16(30).logical(false));
    seed("setclock-switch", shell(SETCLOCK).arg_count(1).logical(false));
    // Argument 1 is not a logical, so the switch is not sent; 2, 3 and true still go to items 12,
    // 11 and 13.
    seed("setclock-number-first", shell(SETCLOCK).arg_count(4).int16(1).int16(2).int16(3).logical(true));
    seed("setsaver-true-5", shell(SETSAVER, {{2, 0}}).arg_count(2).logical(true).int16(5));
    seed("setsaver-number", shell(SETSAVER).arg_count(1).int16(5));
    seed("setclock-absent", absent(SETCLOCK, 0x01).arg_count(4).logical(true).int16(1).int16(2).logical(true));
}

void convert_seeds()
{
    const std::string zolc = "\xBD\xA2\x88\x86";
    for (std::int16_t target = 0; target <= 6; ++target) {
        seed("cpxchange-zolc-to-" + std::to_string(target),
             convert(CPXCHANGE).arg_count(4).text(zolc).int16(2).int16(target).int16(0, REF));
    }
    seed("cpxchange-letters-to-3", convert(CPXCHANGE).arg_count(4).text(LETTERS_852).int16(2).int16(3).nil(REF));
    seed("cpxchange-empty", convert(CPXCHANGE).arg_count(4).text("").int16(1).int16(3).nil(REF));
    seed("cpxchange-not-text", convert(CPXCHANGE).arg_count(4).int16(5).int16(1).int16(3).nil(REF));
    // 3 * 21501 + 1 is 64504, exactly HOST_BLOCK_MAX; one more byte of input makes it 64507, above
    // what the allocator grants.
    seed("cpxchange-largest", convert(CPXCHANGE).arg_count(4).text(21501, "\xA5").int16(2).int16(3).nil(REF));
    seed("cpxchange-too-large", convert(CPXCHANGE).arg_count(4).text(21502, "\xA5").int16(2).int16(3).nil(REF));
    seed("cpxchange-40000",
         convert(CPXCHANGE).arg_count(4).text(40000, std::string(39, 'x') + "\xA5").int16(2).int16(3).nil(REF));
    seed("cpxchange-64505", convert(CPXCHANGE).arg_count(4).text(64505, "\x86q").int16(1).int16(2).nil(REF));
    seed("cpxchange-from-4", convert(CPXCHANGE).arg_count(4).text("zaz").int16(4).int16(2).nil(REF));
    seed("cpxchange-from-3", convert(CPXCHANGE).arg_count(4).text(",'/").int16(3).int16(4).nil(REF));
    seed("cpxchange-no-block", convert(CPXCHANGE, true).arg_count(4).text(zolc).int16(2).int16(3).nil(REF));
    seed("cpxchange-bad-pages", convert(CPXCHANGE).arg_count(4).text(zolc).int16(-1).int16(7).nil(REF));
    // 65539 is 65536 + 3, so its low 16 bits, which ARG_INTEGER reports, are 3.
    seed("cpxchange-target-65539", convert(CPXCHANGE).arg_count(4).text(zolc).int16(2).int32(65539).nil(REF));
    seed("cpxchange-by-ref", convert(CPXCHANGE, false, true).arg_count(4).text(zolc, REF).int16(2).int16(3).nil());

    struct Strip {
        const char* name;
        std::string text;
        bool backspace;
        bool escape;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: unsplit, 1Bh
    // and the letter E would be read as one escape.
    const Strip strips[] = {
        {"bs-pair", "a\x08,", true, false},
        {"bs-off", "a\x08,", false, false},
        {"esc-pair", "\x1B" "Ex", false, true},
        {"esc-one-byte", "\x1BW1x", false, true},
        {"bs-last", "ab\x08", true, false},
        {"bs-bs", "\x08\x08x", true, false},
        {"bs-esc", "\x08\x1Bx", true, true},
        {"esc-bs", "\x1B\x08q", true, false},
        {"back-to-back", "\x08" "a\x08" "b", true, false},
        {"zero", std::string("a\0b", 3), true, true},
    };
    for (const Strip& s : strips) {
        seed(std::string("cpxstrip-") + s.name,
             convert(CPXSTRIP).arg_count(4).text(s.text).logical(s.backspace).logical(s.escape).nil(REF));
    }
    // ARG_LOGICAL gives 0 beyond the count, so missing switches read as false.
    seed("cpxstrip-missing-switches", convert(CPXSTRIP).arg_count(1).text("a\x08,"));
    seed("cpxstrip-not-text", convert(CPXSTRIP).arg_count(4).int16(1).logical(true).logical(true).nil(REF));
    seed("cpxstrip-no-block",
         convert(CPXSTRIP, true).arg_count(4).text("a\x08,").logical(true).logical(true).nil(REF));
    seed("cpxstrip-64505", convert(CPXSTRIP).arg_count(4).text(64505, "\x08").logical(true).nil().nil(REF));
    seed("cpxstrip-other-switches", convert(CPXSTRIP).arg_count(4).text("a\x08,").int16(1).text("y").nil(REF));

    seed("setshadow-empty", convert(SETSHADOW).arg_count(3).text("").int16(7).int16(1));
    seed("setshadow-one", convert(SETSHADOW).arg_count(3).text("a").int16(7).int16(1));
    seed("setshadow-three", convert(SETSHADOW).arg_count(3).text("abc").int16(7).int16(17));
    seed("setshadow-carry", convert(SETSHADOW).arg_count(3).text("a.b.").int16(20).int16(1));
    seed("setshadow-fraction", convert(SETSHADOW).arg_count(2).text("a.b.").fraction(7, 115));
    seed("setshadow-zero-attr", convert(SETSHADOW).arg_count(3).text("a.b.").int16(0).int16(16));
    // The length is given because the text starts with a zero byte and would otherwise come out
    // empty.
    seed("setshadow-zero-char", convert(SETSHADOW).arg_count(3).text(std::string("\0.b.", 4)).int16(7).int16(1));
    seed("setshadow-by-ref", convert(SETSHADOW).arg_count(3).text("a.b.", REF).int16(-1).int16(0));
    seed("setshadow-shared", convert(SETSHADOW, false, true).arg_count(3).text(4000, "x.").int16(7).int16(1));
    seed("setshadow-not-text", convert(SETSHADOW).arg_count(3).logical(true).int16(7).int16(1));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    g_folder = argv[1];
    try {
        shell_seeds();
        convert_seeds();
    } catch (const WriteFailed& e) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    if (std::printf("%d seeds written to %s\n", g_written, g_folder.c_str()) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "fuzz_seeds: cannot write to standard output\n");
        return 1;
    }
    return 0;
}
