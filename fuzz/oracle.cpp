/*
 * Predicts the interrupt requests that one library call should make and holds a recorded log
 * against them. plan picks the steps from the call's name and the types of its arguments; check
 * replays them over the log through a Walk, which keeps the position and the failure text the
 * steps share. Whether the shell answers a text's own presence check is known only from the log,
 * so the walk settles that, not the plan. check_registers needs no plan.
 */
#include "fuzz/oracle.h"

#include <algorithm>
#include <array>

#include "sim/shellsim/shell.h"

namespace oracle {
namespace {

// Compared for equality with ArgView::type, so a value passed by reference does not match: with
// the host's codes a by-reference logical is 4 + 32 = 36.
constexpr int TEXT = 1;
constexpr int NUMBER = 2;
constexpr int LOGICAL = 4;

const ArgView ABSENT{};

// Keeps bits 0 to 7 and drops the sign: 300 (012Ch) gives 2Ch, 256 gives 0 and -1 gives FFh.
std::uint8_t low_byte(std::int16_t v)
{
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFFu);
}

Step put(std::uint8_t f, std::uint8_t item, std::uint8_t value)
{
    return Step{StepKind::put, f, item, value, {}, 0};
}

Step get(std::uint8_t f)
{
    return Step{StepKind::get, f, 1, 0, {}, 0};
}

Step put_text(std::uint8_t f, std::uint8_t item, std::string text)
{
    return Step{StepKind::put_text, f, item, 0, std::move(text), 0};
}

// A setting's one-byte put, made when argument n is of the kind.
void put_if(std::vector<Step>& steps, const Call& call, std::size_t n, int kind, std::uint8_t f, std::uint8_t item)
{
    const ArgView& a = call.arg(n);
    if (a.type != kind) {
        return;
    }
    steps.push_back(put(f, item, low_byte(kind == LOGICAL ? a.logical : a.integer)));
}

void text_if(std::vector<Step>& steps, const Call& call, std::size_t n, std::uint8_t item)
{
    if (call.arg(n).type == TEXT) {
        steps.push_back(put_text(1, item, call.arg(n).text));
    }
}

std::vector<Step> program(const Call& call)
{
    std::vector<Step> s;
    // Planned whatever the type of argument 1: a text by reference still goes out in full, and an
    // argument without text leaves the closing byte alone.
    s.push_back(put_text(1, 2, call.arg(1).text));
    text_if(s, call, 2, 3);
    put_if(s, call, 3, LOGICAL, 1, 4);
    put_if(s, call, 4, LOGICAL, 1, 5);
    text_if(s, call, 5, 6);
    text_if(s, call, 6, 7);
    put_if(s, call, 7, LOGICAL, 1, 8);
    // Argument 8 goes to item 10 ahead of argument 9 to item 9; check compares in order, so these
    // two lines cannot be swapped.
    put_if(s, call, 8, LOGICAL, 1, 10);
    put_if(s, call, 9, LOGICAL, 1, 9);
    return s;
}

std::vector<Step> data(const Call& call)
{
    std::vector<Step> s;
    const std::uint8_t slot = low_byte(call.arg(1).integer);
    const std::uint16_t size = shellsim::slot_size(slot);
    // Only the read depends on the block: without one, the write below can still be planned and is
    // then the first step.
    if (call.block_granted) {
        s.push_back(Step{StepKind::get_text, 5, slot, 0, {}, size});
    }
    const ArgView& text = call.arg(2);
    if (text.type == TEXT && text.text.size() <= size) {
        s.push_back(put_text(4, slot, text.text));
    }
    return s;
}

std::string at(std::size_t k, const wire::Request& r, const std::string& what)
{
    return "request " + std::to_string(k) + " (" + wire::describe(r) + "): " + what;
}

class Walk {
public:
    explicit Walk(const std::vector<wire::Request>& log) : log_(log) {}

    // The next request, which must be of this kind, function and item.
    const wire::Request* next(wire::Kind kind, std::uint8_t f, std::uint8_t item, const char* expected)
    {
        if (pos_ >= log_.size()) {
            fail_ = "log ends where " + std::string(expected) + "(" + std::to_string(f) + "," +
                    std::to_string(item) + ") is due";
            return nullptr;
        }
        const wire::Request& r = log_[pos_];
        // A presence request is matched by kind alone; its f and item are placeholders, and
        // presence() tests the full AX.
        const bool same = wire::classify(r.sent) == kind &&
                          (kind == wire::Kind::presence || (r.sent.al() == f && r.sent.dl() == item));
        if (!same) {
            fail_ = at(pos_, r,
                       "expected " + std::string(expected) + "(" + std::to_string(f) + "," + std::to_string(item) +
                           ")");
            return nullptr;
        }
        // Moves on only after a match, so callers find the request just taken at pos_ - 1 for
        // their messages.
        ++pos_;
        return &r;
    }

    bool presence()
    {
        const wire::Request* r = next(wire::Kind::presence, 0, 0, "presence");
        if (r == nullptr) {
            return false;
        }
        // This sets the failure, but the return value still follows the answer, so callers must
        // look at ok() too.
        if (r->sent.ax != 0xF100) {
            fail_ = at(pos_ - 1, *r, "presence check with AX other than F100h");
        }
        return r->answered.al() == wire::PRESENT;
    }

    // A negative bl or bh is not compared; gets use this because BX is theirs to receive, not to
    // load.
    void expect(const wire::Request& r, std::uint16_t cx, int bl, int bh)
    {
        if (r.sent.cx != cx) {
            fail_ = at(pos_ - 1, r, "byte index " + std::to_string(r.sent.cx) + ", expected " + std::to_string(cx));
        } else if (bl >= 0 && r.sent.bl() != bl) {
            fail_ = at(pos_ - 1, r, "value byte " + std::to_string(r.sent.bl()) + ", expected " + std::to_string(bl));
        } else if (bh >= 0 && r.sent.bh() != bh) {
            fail_ = at(pos_ - 1, r, "end flag " + std::to_string(r.sent.bh()) + ", expected " + std::to_string(bh));
        }
    }

    void step(const Step& s)
    {
        switch (s.kind) {
        case StepKind::put:
            if (const auto* r = next(wire::Kind::put, s.function, s.item, "put")) {
                expect(*r, 0, s.value, s.function == 1 ? 1 : 0);
            }
            break;
        case StepKind::get:
            if (const auto* r = next(wire::Kind::get, s.function, s.item, "get")) {
                expect(*r, 0, -1, -1);
            }
            break;
        case StepKind::put_text:
            // An unanswered check ends this step without a failure, and check goes on to the next
            // step.
            if (!presence()) {
                break;
            }
            // Runs one past the text for the closing byte: "ab" takes indexes 0 and 1 with flag 0,
            // then index 2 with value 0 and flag 1.
            for (std::size_t i = 0; i <= s.text.size() && ok(); ++i) {
                const bool closing = i == s.text.size();
                if (const auto* r = next(wire::Kind::put, s.function, s.item, "put")) {
                    expect(*r, static_cast<std::uint16_t>(i), closing ? 0 : static_cast<std::uint8_t>(s.text[i]),
                           closing ? 1 : 0);
                }
            }
            break;
        case StepKind::get_text:
            if (!presence()) {
                break;
            }
            for (std::uint32_t i = 0; i < s.limit && ok(); ++i) {
                const auto* r = next(wire::Kind::get, s.function, s.item, "get");
                if (r == nullptr) {
                    break;
                }
                expect(*r, static_cast<std::uint16_t>(i), -1, -1);
                // Any nonzero flag ends the text, 80h as well as 1.
                if (r->answered.bh() != 0) {
                    break;
                }
            }
            break;
        }
    }

    void finish()
    {
        if (ok() && pos_ < log_.size()) {
            fail_ = at(pos_, log_[pos_], "not allowed here");
        }
    }

    bool ok() const { return fail_.empty(); }
    const std::string& failure() const { return fail_; }

private:
    const std::vector<wire::Request>& log_;
    std::size_t pos_ = 0;
    // Empty means no failure so far; ok() rests on this, so a failure must set some text.
    std::string fail_;
};

}  // namespace

const ArgView& Call::arg(std::size_t n) const
{
    return n >= 1 && n <= args.size() ? args[n - 1] : ABSENT;
}

bool is_shell_function(std::string_view name)
{
    static constexpr std::array<std::string_view, 10> names{"IS_SHELL", "NEWPROGRAM", "SETPROGRAM", "SETDATA",
                                                            "SETCONT",  "SETKEYB",    "SETALT",     "SETDISPLAY",
                                                            "SETCLOCK", "SETSAVER"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<Step> plan(const Call& call)
{
    const std::string_view n = call.name;
    std::vector<Step> s;
    // IS_SHELL and unknown names match no branch and get no steps, which allows the opening
    // presence check alone.
    if (n == "NEWPROGRAM") {
        s.push_back(get(2));
    } else if (n == "SETPROGRAM") {
        s = program(call);
    } else if (n == "SETDATA") {
        s = data(call);
    } else if (n == "SETCONT") {
        s.push_back(get(3));
        put_if(s, call, 1, LOGICAL, 3, 0);
    } else if (n == "SETKEYB") {
        s.push_back(get(6));
        put_if(s, call, 1, NUMBER, 6, 0);
    } else if (n == "SETALT") {
        s.push_back(get(7));
        put_if(s, call, 1, NUMBER, 7, 0);
    } else if (n == "SETDISPLAY") {
        s.push_back(get(8));
        // The argument's type does not matter here: a text or NIL sends 0, and 300 sends 2Ch.
        if (!call.args.empty()) {
            s.push_back(put(8, 0, low_byte(call.arg(1).integer)));
        }
    } else if (n == "SETCLOCK") {
        s.push_back(get(9));
        put_if(s, call, 2, NUMBER, 9, 12);
        put_if(s, call, 3, NUMBER, 9, 11);
        put_if(s, call, 4, LOGICAL, 9, 13);
        // The switch is argument 1 but goes last: (true, 12, 30, false) puts 12 to item 12, 30 to
        // item 11, 0 to item 13, then 1 to item 0.
        put_if(s, call, 1, LOGICAL, 9, 0);
    } else if (n == "SETSAVER") {
        s.push_back(get(8));
        put_if(s, call, 1, LOGICAL, 8, 0);
        put_if(s, call, 2, NUMBER, 9, 14);
    }
    return s;
}

std::string check(const std::vector<Step>& steps, const std::vector<wire::Request>& log)
{
    Walk walk(log);
    if (walk.presence() && walk.ok()) {
        for (const Step& s : steps) {
            walk.step(s);
            if (!walk.ok()) {
                break;
            }
        }
    }
    // Also runs when the shell did not answer; a request after the opening check is then a
    // failure.
    walk.finish();
    return walk.failure();
}

std::string check_registers(const Registers& initial, const std::vector<wire::Request>& log)
{
    const Registers* before = &initial;
    for (std::size_t k = 0; k < log.size(); ++k) {
        const Registers& s = log[k].sent;
        const Registers& b = *before;
        const wire::Kind kind = wire::classify(s);
        // No request names SI, DI, BP or DH. A presence check loads AX alone, a get also CX and
        // DL, a put BX as well; AX is loaded each time and is not compared.
        bool kept = s.si == b.si && s.di == b.di && s.bp == b.bp && s.dh() == b.dh();
        if (kind == wire::Kind::presence) {
            kept = kept && s.bx == b.bx && s.cx == b.cx && s.dl() == b.dl();
        } else if (kind == wire::Kind::get) {
            kept = kept && s.bx == b.bx;
        }
        if (!kept) {
            return at(k, log[k], "loaded a register it does not name");
        }
        // The next request starts from what this answer left in the registers, not from what was
        // sent.
        before = &log[k].answered;
    }
    return {};
}

}  // namespace oracle
