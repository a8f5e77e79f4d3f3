// hostcall end to end: procedure lines in, printed values, traces and errors
// out, through run_program and the command line.
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/int2f.h"
#include "host/extend.h"
#include "tools/hostcall/hostcall.h"

namespace {

using hostcall::Options;

// Probe functions, installed beside the library, that show what a public
// function receives and what its stores and writes do to the caller.
std::string kept;

// "count:type,type,..." of the arguments as ARG_TYPE reports them.
void P_TYPES()
{
    // ARG_TYPE(0) yields the argument count and ARG_TYPE(n) the type of argument n, counted from
    // 1. A call without arguments gives "0:", and P_TYPES(,) gives "2:0,0", since a lone comma
    // leaves two empty arguments.
    std::string out = std::to_string(ARG_TYPE(0)) + ":";
    for (int n = 1; n <= ARG_TYPE(0); ++n) {
        if (n > 1) {
            out += ',';
        }
        out += std::to_string(ARG_TYPE(n));
    }
    RETURN_STRING(out.c_str());
}
// 99 into argument 1 and true into argument 2.
void P_STORE()
{
    // The stores take the value first and the position second. They change the caller's variable
    // when it was passed with @: P_STORE(@n, @m) leaves 99 and .T., while P_STORE(k, k) leaves k
    // at 5.
    STORE_INTEGER(99, 1);
    STORE_LOGICAL(1, 2);
}
// Writes "X" over the first byte of argument 1 in its own storage.
void P_POKE()
{
    // An empty text has no first byte to overwrite, so it is left alone.
    if (ARG_LENGTH(1) > 0) {
        ARG_STRING(1)[0] = 'X';
    }
}
// Tells whether a one-byte block could be had, which makes the fail_alloc option visible to a
// procedure line as .F.
void P_ALLOC()
{
    void* block = BLOCK_ALLOC(1);
    RETURN_LOGICAL(block != nullptr);
    BLOCK_FREE(block);
}
// Issues interrupt 2Fh with AX, BX, CX, DX from its arguments; returns BX.
void P_INT()
{
    // This is a reference to the simulated registers themselves, so the assignments below form the
    // request and r.bx after the interrupt holds the answer. A copy would neither send nor receive
    // anything.
    Registers& r = cpu_registers();
    // The cast keeps the low 16 bits, so a procedure line can give a register value as a plain
    // decimal number: 61699 is F103h, which is AH F1h and AL 03h.
    r.ax = static_cast<std::uint16_t>(ARG_INTEGER(1));
    r.bx = static_cast<std::uint16_t>(ARG_INTEGER(2));
    r.cx = static_cast<std::uint16_t>(ARG_INTEGER(3));
    r.dx = static_cast<std::uint16_t>(ARG_INTEGER(4));
    interrupt_2f();
    // BX is returned as a signed 16-bit number: 0105h comes back as 261, but a value from 8000h up
    // would come back negative.
    RETURN_INTEGER(static_cast<std::int16_t>(r.bx));
}
// Copies by length rather than up to a zero byte, so a text containing CHR(0) arrives whole. The
// copy in kept outlives the run, which lets a test compare the raw bytes after run() has returned.
void P_KEEP()
{
    kept.assign(ARG_STRING(1), ARG_LENGTH(1));
}

constexpr std::array probes{
    HostSymbol{"P_TYPES", &P_TYPES}, HostSymbol{"P_STORE", &P_STORE}, HostSymbol{"P_POKE", &P_POKE},
    HostSymbol{"P_ALLOC", &P_ALLOC}, HostSymbol{"P_INT", &P_INT},     HostSymbol{"P_KEEP", &P_KEEP},
};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs source in a host with the probes installed and collects what it wrote. The name t.prg is
// what error messages show in front of line and column.
Outcome run(const std::string& source, Options options = {})
{
    // Options come in by value, so this changes the local copy and replaces any install_extra the
    // caller had set.
    options.install_extra = [](hostsim::Runtime& host) { host.install(probes); };
    std::ostringstream out;
    std::ostringstream err;
    const int status = hostcall::run_program(source, "t.prg", options, out, err);
    return {status, out.str(), err.str()};
}

// The stream stays the caller's to close. Taking it directly lets a test pass one that cannot be
// read, which the text overload below cannot produce.
Outcome command(const std::vector<std::string>& args, std::FILE* in)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = hostcall::run_command_line(args, in, out, err);
    return {status, out.str(), err.str()};
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The command line with input as its standard input.
Outcome command(const std::vector<std::string>& args, const std::string& input = "")
{
    // The stream is closed when this leaves scope, after the command has finished reading. A
    // failed tmpfile leaves the pointer null, and unique_ptr then skips fclose.
    const File in(std::tmpfile(), &std::fclose);
    if (!in) {
        ADD_FAILURE() << "no temporary file for standard input";
        return {-1, "", ""};
    }
    std::fwrite(input.data(), 1, input.size(), in.get());
    // Writing leaves the position at the end of the input, so without this the command would read
    // nothing. C also requires a flush or repositioning between writing and reading the same
    // stream.
    std::rewind(in.get());
    return command(args, in.get());
}

std::string repeat(const std::string& text, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

TEST(Hostcall, PrintsEachKindOfValueSoThatItReadsBack)
{
    struct Row {
        const char* source;
        const char* printed;
    };
    const Row rows[] = {
        {"?", ""},
        {"? 300, -1, 7.9, 0.1, -0, 100000000000000000000", "300 -1 7.9 0.1 0 100000000000000000000"},
        {"? .T., .f., NIL, nil", ".T. .F. NIL NIL"},
        {"? 0d20261226, 0d20240229", "0d20261226 0d20240229"},
        {"? {1, \"a\", {}, {NIL}}", "{1, \"a\", {}, {NIL}}"},
        {"? {|| NIL}, {|a, b| F(a, @b)}", "{|| NIL} {|a, b| F(a, @b)}"},
        {"? \"\", ''", "\"\" \"\""},
        {"? 'Zażółć \"gęślą\" jaźń'", "\"Zażółć \" + CHR(34) + \"gęślą\" + CHR(34) + \" jaźń\""},
        {"? \"a\" + CHR(8) + \",\"", "\"a\" + CHR(8) + \",\""},
        {"? CHR(0) + CHR(31) + CHR(127), CHR(32) + CHR(126)", "CHR(0) + CHR(31) + CHR(127) \" ~\""},
        {"? LEN(\"ąb\"), LEN(REPLICATE(\"ab\", 32767)), LEN(REPLICATE(\"\", 99999999999999999999))", "2 65534 0"},
        {"x := 'a' // comment", ""},
        {"? \"a // b && c\"", "\"a // b && c\""},
        {"? 1 && comment", "1"},
        {"  * ? 2", ""},
        {"? is_shell(), IS_Shell()", ".T. .T."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        const Outcome r = run(row.source);
        EXPECT_EQ(r.status, 0) << r.err;
        // A statement starting with ? ends its output with a newline even when it has nothing to
        // print, so the first row expects a bare newline. The assignment and comment rows must
        // print nothing at all.
        const bool prints = row.source[0] == '?';
        EXPECT_EQ(r.out, prints ? std::string(row.printed) + "\n" : "");
    }
}

// Every byte value, printed and read back, is the same byte.
TEST(Hostcall, EveryByteValueReadsBackUnchanged)
{
    std::string all_bytes;
    std::string build = "? ";
    for (int b = 0; b < 256; ++b) {
        all_bytes.push_back(static_cast<char>(b));
        // Builds one expression, CHR(0) + CHR(1) + ... + CHR(255), so the source line stays plain
        // ASCII while its value covers the whole byte range.
        build += (b > 0 ? " + CHR(" : "CHR(") + std::to_string(b) + ")";
    }
    const Outcome printed = run(build);
    ASSERT_EQ(printed.status, 0) << printed.err;
    // Drops the newline that ends the printed line, leaving an expression that can be put back
    // into a statement.
    const std::string value = printed.out.substr(0, printed.out.size() - 1);

    // The printed form is used twice: P_KEEP captures the bytes it evaluates to, and ? shows that
    // printing it again gives the same text. The second check alone would miss a byte that is
    // changed the same way both times.
    const Outcome back = run("P_KEEP(" + value + ")\n? " + value);
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(kept, all_bytes);
    EXPECT_EQ(back.out, printed.out);
}

// Bad input stops the run at its place with status 2; what came before it
// has run and printed.
TEST(Hostcall, BadInputIsReportedAtItsPlace)
{
    struct Row {
        std::string line;
        std::string message;
    };
    // Places are line:column, counted from 1 in characters, and the line is 2 because a good
    // statement precedes each row. With 65 braces starting at column 3, the 65th stands at column
    // 67 and is the one refused. In the long line each "a" + takes 6 columns, so the 65,536th text
    // starts at 3 + 65535 * 6 = 393213.
    const Row rows[] = {
        {"? 1 2", "t.prg:2:5: syntax error: expected the end of the statement, found '2'"},
        {"? F(1", "t.prg:2:6: syntax error: expected ',' or ')', found the end of the line"},
        {"? \"open", "t.prg:2:3: syntax error: text without its closing quote"},
        {"x :=", "t.prg:2:5: syntax error: expected an expression, found the end of the line"},
        {"? 0d20230229", "t.prg:2:3: no such date"},
        {"? 12ab", "t.prg:2:3: syntax error: malformed number"},
        {"? " + std::string(65, '{'), "t.prg:2:67: syntax error: nested too deep"},
        {"? NOSUCH(1)", "t.prg:2:3: unknown function NOSUCH"},
        {"? nope", "t.prg:2:3: variable nope has no value"},
        {"? CHR(256)", "t.prg:2:7: CHR(n) takes a whole number from 0 to 255"},
        {"? CHR(1.5)", "t.prg:2:7: CHR(n) takes a whole number from 0 to 255"},
        {"? CHR()", "t.prg:2:3: CHR(n) takes a whole number from 0 to 255"},
        {"? LEN(@s)", "t.prg:2:7: LEN(text) takes a text"},
        {"? LEN(3)", "t.prg:2:7: LEN(text) takes a text"},
        {"? REPLICATE(\"a\", -1)", "t.prg:2:18: REPLICATE(text, n) takes a text and a whole number of 0 or more"},
        {"? 'a' + 1", "t.prg:2:9: '+' joins texts; this is a number"},
        {"? REPLICATE(\"ab\", 99999999999999999999)", "t.prg:2:3: text longer than 65,535 bytes"},
        {"? REPLICATE(\"x\", 65535) + \"y\"", "t.prg:2:27: text longer than 65,535 bytes"},
        {"? \"" + std::string(65536, 'x') + "\"", "t.prg:2:3: text longer than 65,535 bytes"},
        // A long line costs time in proportion to its length: the 65,536th
        // one-byte text is the one too many.
        {"? " + repeat("\"a\" + ", 65535) + "\"a\"", "t.prg:2:393213: text longer than 65,535 bytes"},
        {"? \"ok €\"", "t.prg:2:7: character U+20AC is not in code page 852"},
        {"? \"\xC3\"", "t.prg:2:4: invalid UTF-8"},
        {"? \xC3\xA9", "t.prg:2:3: syntax error: unexpected character U+00E9"},
    };
    for (const Row& row : rows) {
        // Some rows are tens or hundreds of thousands of characters long, so the failure label
        // shows just the beginning.
        SCOPED_TRACE(row.line.substr(0, 60));
        // The statements around the bad line pin down both halves of the rule: "before" must be
        // printed although a later line may not even parse, and "after" must not appear.
        const Outcome r = run("? \"before\"\n" + row.line + "\n? \"after\"\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "\"before\"\n");
        EXPECT_EQ(r.err, row.message + "\n");
    }
}

TEST(Hostcall, ArgumentsByPositionByReferenceAndLeftEmpty)
{
    // The type codes expected below follow the argument order: @never, a variable without a value,
    // reports 32, the omitted third argument and the code block report 0, and k reports 2 like the
    // literal 3. Passing @never does not give it a value, so it prints NIL afterwards.
    const Outcome r = run("k := 5\n"
                      "? P_TYPES(\"a\", @never, , 3, {1}, {|| NIL}, 0d20260101, .T., k)\n"
                      "? never\n"
                      "P_STORE(@n, @m)\n"
                      "P_STORE(k, k)\n"
                      "? n, m, k\n"
                      "? P_TYPES(), P_TYPES(,)\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "\"9:1,32,0,2,512,0,8,4,2\"\n"
              "NIL\n"
              "99 .T. 5\n"
              "\"0:\" \"2:0,0\"\n");
}

// A text passed by value shares the variable's storage, so a write through
// ARG_STRING reaches every variable that shares it, unless the host copies
// string arguments; passed by reference, the variable gets a copy of its own.
TEST(Hostcall, StringArgumentsShareStorageUnlessCopied)
{
    // The first line pokes by value and the second by reference, each with a second variable
    // assigned from the first. Copying changes the s, t result alone: the poke then hits a
    // temporary copy and both keep "abc". In the second line u becomes "Xbc" and v stays "abc"
    // either way.
    const char* source = "s := \"abc\"\nt := s\nP_POKE(s)\n? s, t\n"
                         "u := \"abc\"\nv := u\nP_POKE(@u)\n? u, v\n";
    struct Row {
        bool copy_strings;
        const char* printed;
    };
    for (Row row : {Row{false, "\"Xbc\" \"Xbc\"\n\"Xbc\" \"abc\"\n"}, Row{true, "\"abc\" \"abc\"\n\"Xbc\" \"abc\"\n"}}) {
        SCOPED_TRACE(row.copy_strings);
        Options options;
        options.copy_strings = row.copy_strings;
        const Outcome r = run(source, options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, row.printed);
    }
}

TEST(Hostcall, OptionsSetUpTheHost)
{
    struct Row {
        const char* label;
        Options options;
        const char* printed;
    };
    Options none;
    none.shell = Options::Shell::none;
    Options fail;
    fail.fail_alloc = true;
    // Each option differs from the default in one setting and must flip one printed value: the
    // missing shell changes IS_SHELL(), the failing allocation changes P_ALLOC().
    for (const Row& row : {Row{"default", Options{}, ".T. .T.\n"}, Row{"--shell=none", none, ".F. .T.\n"},
                           Row{"--fail-alloc", fail, ".T. .F.\n"}}) {
        SCOPED_TRACE(row.label);
        const Outcome r = run("? IS_SHELL(), P_ALLOC()", row.options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, row.printed);
    }
}

// AX F103h, BX 0005h puts 5 to (3, 0); AX F103h, DX 0001h gets (3, 1).
constexpr const char* PUT_3 = "P_INT(61699, 5, 0, 0)\n";
// The printed number is BX, with the end flag in BH and the value in BL: after PUT_3 it is 0105h,
// or 261, and with nothing put it is 0100h, or 256.
constexpr const char* GET_3 = "? P_INT(61699, 0, 0, 1)\n";

TEST(Hostcall, TraceShowsEveryRequestAsSentAndAnswered)
{
    Options traced;
    traced.trace = true;
    const Outcome r = run(std::string("? IS_SHELL()\n") + PUT_3 + GET_3, traced);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ".T.\n261\n");
    EXPECT_EQ(r.err,
              "presence -> al=FF  [AX=F100 BX=0000 CX=0000 DX=0000 -> AX=F1FF BX=0000 CX=0000 DX=0000]\n"
              "put(3,0) cx=0 bl=05 bh=00  [AX=F103 BX=0005 CX=0000 DX=0000 -> AX=F103 BX=0005 CX=0000 DX=0000]\n"
              "get(3,1) cx=0 -> bl=05 bh=01  [AX=F103 BX=0000 CX=0000 DX=0001 -> AX=F103 BX=0105 CX=0000 "
              "DX=0001]\n");

    // Tracing stays on here. Without a resident shell the request is still logged, with AL coming
    // back as 00 instead of FF, and the statement has no ? because the trace is what counts.
    traced.shell = Options::Shell::none;
    EXPECT_EQ(run("IS_SHELL()", traced).err,
              "presence -> al=00  [AX=F100 BX=0000 CX=0000 DX=0000 -> AX=F100 BX=0000 CX=0000 DX=0000]\n");
}

// The shell's state and the variables last through a run; each run starts
// afresh.
TEST(Hostcall, EachRunIsOneSessionOfItsOwn)
{
    const Outcome first = run(std::string(PUT_3) + "x := 1\n" + GET_3);
    EXPECT_EQ(first.out, "261\n");
    // Neither the 5 put by the first run nor its x may be seen here: the get answers 256, value 0
    // with the end flag, and x is unknown.
    const Outcome second = run(std::string(GET_3) + "? x");
    EXPECT_EQ(second.out, "256\n");
    EXPECT_EQ(second.err, "t.prg:2:3: variable x has no value\n");
}

constexpr const char* BYTE_ORDER_MARK = "\xEF\xBB\xBF";

TEST(Hostcall, CommandLine)
{
    const std::string marked = testing::TempDir() + "hostcall_marked.prg";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the command opens it. Binary mode keeps the bytes as given.
    std::ofstream(marked, std::ios::binary) << BYTE_ORDER_MARK << "? 5\n";
    struct Row {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
        std::string err;
    };
    const Row rows[] = {
        {{"-e", "? 1", "-e", "? IS_SHELL()"}, "? 9", 0, "1\n.T.\n", ""},
        {{"--shell=none", "-e", "? IS_SHELL()"}, "", 0, ".F.\n", ""},
        {{}, "? 2\n? 3", 0, "2\n3\n", ""},
        {{"-e", "x := 4", "-"}, "? x\n? y", 2, "4\n", "<stdin>:2:3: variable y has no value\n"},
        {{"-e", "? 1", "-e", "? (2)"}, "", 2, "1\n", "-e:2:3: syntax error: expected an expression, found '('\n"},
        {{"--frobnicate"}, "", 2, "", "hostcall: unknown option --frobnicate\nTry 'hostcall --help'.\n"},
        {{"-e"}, "", 2, "", "hostcall: -e needs a statement\nTry 'hostcall --help'.\n"},
        {{"a.prg", "b.prg"}, "", 2, "", "hostcall: one file at most\nTry 'hostcall --help'.\n"},
        {{"/nonexistent/x.prg"}, "", 2, "", "hostcall: cannot read /nonexistent/x.prg: No such file or directory\n"},
        {{"-e", "? 1", "/"}, "", 2, "", "hostcall: cannot read /: Is a directory\n"},
        // One byte-order mark at the very start of a file is skipped; any
        // other stays an error.
        {{marked}, "", 0, "5\n", ""},
        {{}, std::string(BYTE_ORDER_MARK) + "? 6", 0, "6\n", ""},
        {{}, std::string(BYTE_ORDER_MARK) + BYTE_ORDER_MARK + "? 6", 2, "",
         "<stdin>:1:1: syntax error: unexpected character U+FEFF\n"},
        {{}, std::string("? 1\n") + BYTE_ORDER_MARK + "? 6", 2, "1\n",
         "<stdin>:2:1: syntax error: unexpected character U+FEFF\n"},
        {{"-e", std::string(BYTE_ORDER_MARK) + "? 1"}, "", 2, "",
         "-e:1:1: syntax error: unexpected character U+FEFF\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const Outcome r = command(row.args, row.input);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, row.err);
    }
    // Removed after the loop because one of the rows reads it.
    std::remove(marked.c_str());
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const Outcome help = command({option});
        EXPECT_EQ(help.status, 0);
        // Searching backwards from position 0 can match at the very start alone, so this tests for
        // a prefix.
        EXPECT_EQ(help.out.rfind("usage: hostcall", 0), 0u);
    }

    // Standard input that cannot be read stops the run before the -e
    // statements too.
    const File directory(std::fopen("/", "rb"), &std::fclose);
    // Opening a directory for reading succeeds here and the failure comes at the first read, which
    // gives a valid stream whose contents cannot be had.
    ASSERT_TRUE(directory);
    const Outcome unreadable = command({"-e", "? 1", "-"}, directory.get());
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_EQ(unreadable.out, "");
    EXPECT_EQ(unreadable.err, "hostcall: cannot read <stdin>: Is a directory\n");
}

}  // namespace
