#include "tools/hostcall/hostcall.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include "sim/host/library.h"
#include "sim/int2f/chain.h"
#include "sim/shellsim/shell.h"
#include "sim/wire/request.h"
#include "tools/hostcall/print.h"
#include "tools/hostcall/syntax.h"

namespace hostcall {
namespace {

using hostsim::Arg;
using hostsim::Value;
using Kind = Value::Kind;

// The words complete a message such as "'+' joins texts; this is a number", which is why they
// carry their article.
const char* kind_name(const Value& v)
{
    switch (v.kind()) {
    case Kind::nil:
        return "NIL";
    case Kind::character:
        return "a text";
    case Kind::numeric:
        return "a number";
    case Kind::logical:
        return "a logical";
    case Kind::date:
        return "a date";
    case Kind::array:
        return "an array";
    case Kind::block:
        return "a code block";
    }
    return "NIL";
}

[[noreturn]] void too_long(Pos at)
{
    throw BadInput(at, "text longer than 65,535 bytes");
}

// context must be a std::ostream* turned into void*, as the Session constructor passes it; a
// pointer to a derived stream type would make the cast back invalid.
void trace(const Registers& sent, const Registers& answered, void* context)
{
    *static_cast<std::ostream*>(context) << wire::trace_line(wire::Request{sent, answered}) << '\n';
}

// The interrupt vector and the machine's registers start clean for a session
// and are left clean after it.
struct CleanVector {
    CleanVector()
    {
        int2f::reset();
        cpu_registers() = Registers{};
    }
    ~CleanVector() { int2f::reset(); }
    // A copy's destructor would reset the vector while the session still relies on it.
    CleanVector(const CleanVector&) = delete;
    CleanVector& operator=(const CleanVector&) = delete;
};

class Session {
public:
    // The extra functions go in after the library, and block requests start to fail only after
    // both are installed, so --fail-alloc does not touch the installing itself.
    Session(const Options& options, std::ostream& out, std::ostream& err) : out_(out)
    {
        hostsim::install_library(host_);
        if (options.install_extra) {
            options.install_extra(host_);
        }
        host_.set_copy_strings(options.copy_strings);
        host_.allocator().fail_all(options.fail_alloc);
        if (options.shell == Options::Shell::sim) {
            shell_.emplace();
        }
        if (options.trace) {
            // The monitor is given the address of err, so that stream has to outlive the session.
            int2f::set_monitor(&trace, &err);
        }
    }

    void run(const Statement& s)
    {
        switch (s.kind) {
        case Statement::Kind::none:
            break;
        case Statement::Kind::print: {
            // The line is collected whole before it is written, so an error in a later expression
            // leaves nothing of this statement in the output.
            std::string line;
            for (const ExprPtr& e : s.exprs) {
                if (!line.empty()) {
                    line += ' ';
                }
                line += format(eval(*e));
            }
            out_ << line << '\n';
            break;
        }
        case Statement::Kind::assign: {
            // Evaluated before the name is touched: a failing expression leaves the old value in
            // place, and x := x with x unset is an error instead of creating x.
            Value v = eval(*s.exprs.front());
            variables_[upper(s.name)] = std::move(v);
            break;
        }
        case Statement::Kind::evaluate:
            eval(*s.exprs.front());
            break;
        }
    }

private:
    Value eval(const Expr& e)
    {
        switch (e.kind) {
        case Expr::Kind::literal:
            return e.literal;
        case Expr::Kind::variable: {
            auto it = variables_.find(upper(e.name));
            // Reading an unset variable is an error, but passing it as @x is not: call() creates
            // it as NIL, and from then on it can be read.
            if (it == variables_.end()) {
                throw BadInput(e.pos, "variable " + e.name + " has no value");
            }
            return it->second;
        }
        case Expr::Kind::join:
            return join(e);
        case Expr::Kind::array: {
            std::vector<Value> items;
            items.reserve(e.items.size());
            for (const ExprPtr& item : e.items) {
                items.push_back(eval(*item));
            }
            return Value::array(std::move(items));
        }
        case Expr::Kind::call:
            return call(e);
        }
        return Value{};
    }

    // Operands are evaluated from left to right and the first bad one stops the rest. The length
    // is checked before the bytes are added, so the error points at the operand that went over; a
    // result of exactly STRING_MAX bytes is allowed.
    Value join(const Expr& e)
    {
        std::string bytes;
        for (const ExprPtr& operand : e.items) {
            const Value v = eval(*operand);
            if (!v.is(Kind::character)) {
                throw BadInput(operand->pos, std::string("'+' joins texts; this is ") + kind_name(v));
            }
            if (bytes.size() + v.length() > hostsim::STRING_MAX) {
                too_long(operand->pos);
            }
            bytes += v.bytes();
        }
        return Value::string(bytes);
    }

    Value call(const Expr& e)
    {
        const std::string name = upper(e.name);
        // These names are taken before the host is asked, so a host function with one of them
        // cannot be reached from here.
        if (name == "CHR" || name == "REPLICATE" || name == "LEN") {
            return runner_function(e, name);
        }
        HostFunction fn = host_.resolve(e.name);
        // Refused before the arguments are evaluated, so calls nested in them have no effect when
        // the outer name is wrong.
        if (fn == nullptr) {
            throw BadInput(e.pos, "unknown function " + e.name);
        }
        std::vector<Arg> args;
        args.reserve(e.args.size());
        for (const Argument& a : e.args) {
            switch (a.kind) {
            case Argument::Kind::empty:
                // An omitted argument keeps its place: NAME(1, , 2) passes three arguments, the
                // second of them nil.
                args.push_back(Arg::nil());
                break;
            case Argument::Kind::value:
                args.push_back(Arg::by_value(eval(*a.value)));
                break;
            case Argument::Kind::reference:
                // A variable never assigned starts as NIL.
                args.push_back(Arg::by_ref(variables_[upper(a.name)]));
                break;
            }
        }
        return host_.call(fn, std::move(args));
    }

    // CHR(n), REPLICATE(text, n) and LEN(text): the runner's own, for
    // building and measuring texts.
    Value runner_function(const Expr& e, const std::string& name)
    {
        // One message serves a wrong number of arguments, a wrong kind and a wrong range; only the
        // reported position differs, the call for the number and the argument for the others.
        const char* usage = name == "CHR"         ? "CHR(n) takes a whole number from 0 to 255"
                            : name == "REPLICATE" ? "REPLICATE(text, n) takes a text and a whole number of 0 or more"
                                                  : "LEN(text) takes a text";
        const std::size_t arity = name == "REPLICATE" ? 2 : 1;
        if (e.args.size() != arity) {
            throw BadInput(e.pos, usage);
        }
        std::vector<Value> values;
        for (const Argument& a : e.args) {
            if (a.kind != Argument::Kind::value) {
                throw BadInput(a.pos, usage);
            }
            values.push_back(eval(*a.value));
        }
        // The kind is tested first, so number() is asked only of a number. 7.9 fails because trunc
        // gives 7, and a NaN fails the first comparison.
        auto whole = [](const Value& v, double max) {
            return v.is(Kind::numeric) && v.number() >= 0 && v.number() <= max && std::trunc(v.number()) == v.number();
        };
        if (name == "CHR") {
            if (!whole(values[0], 255)) {
                throw BadInput(e.args[0].pos, usage);
            }
            // The number goes through unsigned char because values above 127 do not fit a signed
            // char: CHR(200) gives the byte C8h.
            return Value::string(std::string(1, static_cast<char>(static_cast<unsigned char>(values[0].number()))));
        }
        if (!values[0].is(Kind::character)) {
            throw BadInput(e.args[0].pos, usage);
        }
        if (name == "LEN") {
            return Value::number(static_cast<double>(values[0].length()));
        }
        if (!whole(values[1], HUGE_VAL)) {
            throw BadInput(e.args[1].pos, usage);
        }
        const std::string_view text = values[0].bytes();
        // Has to come before the size check: with a length of 0 the product is 0 for a finite
        // count, so a huge one would pass and reach the cast and the loop.
        if (text.empty()) {
            return Value::string("");
        }
        // Checked before anything is built: a huge count is refused, not tried.
        if (values[1].number() * static_cast<double>(text.size()) > static_cast<double>(hostsim::STRING_MAX)) {
            too_long(e.pos);
        }
        // The text has at least one byte, so the check above also bounds the count and the cast
        // cannot overflow. REPLICATE("ab", 32767) makes 65,534 bytes and passes; 32768 would make
        // 65,536 and is refused.
        const auto count = static_cast<std::size_t>(values[1].number());
        std::string bytes;
        bytes.reserve(count * text.size());
        for (std::size_t i = 0; i < count; ++i) {
            bytes += text;
        }
        return Value::string(bytes);
    }

    // Kept first among the members: they are built in this order and destroyed in reverse, so the
    // vector is reset before the host and shell exist and again after they are gone.
    CleanVector vector_;
    hostsim::Runtime host_;
    std::optional<shellsim::ResidentShell> shell_;
    // Keys are upper case, which makes names case-insensitive. A map's elements stay where they
    // are when others are added, so in F(@a, @b) creating b does not invalidate the reference to
    // a.
    std::map<std::string, Value, std::less<>> variables_;
    std::ostream& out_;
};

// The source's lines, each without its line end (LF or CR LF).
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    // Empty lines are kept so that line numbers match the source, but a final line end adds none:
    // "a\n\nb\n" gives three lines. The views point into text, which must outlive them.
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (nl == std::string_view::npos) {
            break;
        }
        text.remove_prefix(nl + 1);
    }
    return lines;
}

const char* const USAGE =
    "usage: hostcall [options] [FILE | -]\n"
    "Runs procedure lines against the library in a stand-in host: the\n"
    "statements of FILE, of standard input (\"-\", or when no FILE and no -e\n"
    "is given), and of each -e, in one session.\n"
    "\n"
    "  -e STATEMENT     run one statement (repeatable; before FILE)\n"
    "  --shell=sim      load the simulated resident shell (default)\n"
    "  --shell=none     nothing answers multiplex number F1h\n"
    "  --trace          write every interrupt 2Fh request to standard error\n"
    "  --fail-alloc     every host block request fails\n"
    "  --copy-strings   the host copies string arguments before a call\n"
    "  -h, --help       this text\n"
    "\n"
    "Statements, one a line:  ? expr, ...   name := expr   expr\n"
    "Expressions: NAME(arg, , @var) calls a public function; \"text\" 'text'\n"
    "300 -1 7.9 .T. .F. NIL 0d20261226 {1, \"a\"} {|| NIL}; text + text;\n"
    "CHR(n), REPLICATE(text, n), LEN(text). Comments: // and && to the end\n"
    "of a line, * at its start. Exit status 0, or 2 on bad input.\n";

// Reads the whole of f into text; on a failed read, the reason.
std::optional<std::string> read_all(std::FILE* f, std::string& text)
{
    char buffer[1 << 16];
    errno = 0;
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text.append(buffer, n);
    }
    if (std::ferror(f)) {
        return std::string(errno != 0 ? std::strerror(errno) : "read error");
    }
    return std::nullopt;
}

// The text of a procedure file, or of in for "-"; a UTF-8 byte-order mark at
// its very start, as editors write one, is dropped. On failure, the reason.
std::optional<std::string> read_source(const std::string& path, std::FILE* in, std::string& text)
{
    std::optional<std::string> failed;
    if (path == "-") {
        failed = read_all(in, text);
    } else {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
        failed = f ? read_all(f.get(), text) : std::string(std::strerror(errno));
    }
    if (!failed && text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    return failed;
}

}  // namespace

int run_sources(std::span<const Source> sources, const Options& options, std::ostream& out, std::ostream& err)
{
    // Name, line and number are declared outside the try block because the handlers below need
    // them to say where the run stopped.
    std::string_view file_name = sources.empty() ? std::string_view("-") : sources.front().file_name;
    std::string_view line;
    int number = 0;
    auto report = [&](Pos at, const char* message) {
        // Results printed so far go out before the message, which keeps the order right when both
        // streams end in the same place.
        out.flush();
        err << file_name << ':' << at.line << ':' << column_of(line, at.offset) << ": " << message << '\n';
    };
    try {
        Session session(options, out, err);
        for (const Source& source : sources) {
            file_name = source.file_name;
            // Numbers restart for each source, so a position is relative to the name printed with
            // it.
            number = 0;
            for (std::string_view text : lines_of(source.text)) {
                line = text;
                session.run(parse_line(line, ++number));
            }
        }
    } catch (const BadInput& e) {
        report(e.pos, e.what());
        return BAD_INPUT;
    } catch (const hostsim::StringTooLong&) {
        // This exception brings no position of its own, so the start of the current line stands in
        // for it.
        report(Pos{number, 0}, "text longer than 65,535 bytes");
        return BAD_INPUT;
    } catch (const std::exception& e) {
        report(Pos{number, 0}, (std::string("internal error: ") + e.what()).c_str());
        return INTERNAL_ERROR;
    }
    out.flush();
    return OK;
}

int run_program(std::string_view source, std::string_view file_name, const Options& options, std::ostream& out,
                std::ostream& err)
{
    // The span refers to this local, which lives until run_sources returns.
    const Source one{source, file_name};
    return run_sources(std::span(&one, 1), options, out, err);
}

int run_command_line(const std::vector<std::string>& args, std::FILE* in, std::ostream& out, std::ostream& err)
{
    Options options;
    std::string statements;
    bool have_statements = false;
    std::optional<std::string> file;
    auto usage_error = [&err](const std::string& message) {
        err << "hostcall: " << message << "\n" << "Try 'hostcall --help'.\n";
        return BAD_INPUT;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << USAGE;
            return OK;
        } else if (a == "--shell=sim") {
            options.shell = Options::Shell::sim;
        } else if (a == "--shell=none") {
            options.shell = Options::Shell::none;
        } else if (a == "--trace") {
            options.trace = true;
        } else if (a == "--fail-alloc") {
            options.fail_alloc = true;
        } else if (a == "--copy-strings") {
            options.copy_strings = true;
        } else if (a == "-e") {
            if (++i == args.size()) {
                return usage_error("-e needs a statement");
            }
            statements += args[i];
            statements += '\n';
            have_statements = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage_error("unknown option " + a);
        } else if (file) {
            return usage_error("one file at most");
        } else {
            file = a;
        }
    }

    const bool reads_source = file || !have_statements;
    const std::string path = file.value_or("-");
    const std::string name = path == "-" ? "<stdin>" : path;
    std::string text;
    if (reads_source) {
        if (const std::optional<std::string> reason = read_source(path, in, text)) {
            err << "hostcall: cannot read " << name << ": " << *reason << '\n';
            return BAD_INPUT;
        }
    }
    std::vector<Source> sources;
    if (have_statements) {
        sources.push_back(Source{statements, "-e"});
    }
    if (reads_source) {
        sources.push_back(Source{text, name});
    }
    return run_sources(sources, options, out, err);
}

}  // namespace hostcall
