// The interrupt vector's handler chain.
#include <string>
#include <vector>

#include "support.h"

namespace {

// Passed to the chain by address as a hook's context, so it has to live as long as its hook can be
// called. seen belongs to the fixture.
struct Probe {
    const char* name;
    int2f::Answer answer;
    std::vector<std::string>* seen;
};

int2f::Answer note(Registers& regs, void* context)
{
    auto& p = *static_cast<Probe*>(context);
    p.seen->push_back(p.name);
    // Changes BX even when the probe then passes the request on, so a test can see whether such a
    // change survives.
    regs.bx = 0xBEEF;
    return p.answer;
}

class Chain : public ::testing::Test {
protected:
    // The chain outlives a test, and hooks left in it would point to locals that no longer exist.
    Chain() { int2f::reset(); }
    ~Chain() override { int2f::reset(); }
    std::vector<std::string> seen;
};

TEST_F(Chain, NewestHookFirstAndFirstTakerEndsTheWalk)
{
    Probe oldest{"oldest", int2f::Answer::taken, &seen};
    Probe middle{"middle", int2f::Answer::taken, &seen};
    Probe newest{"newest", int2f::Answer::pass_on, &seen};
    int2f::hook(&note, &oldest);
    int2f::HookId mid = int2f::hook(&note, &middle);
    int2f::hook(&note, &newest);

    interrupt_2f();
    EXPECT_EQ(seen, (std::vector<std::string>{"newest", "middle"}));

    seen.clear();
    // With the middle hook gone, the walk goes on past newest, which passes, to oldest, which
    // takes the request.
    int2f::unhook(mid);
    interrupt_2f();
    EXPECT_EQ(seen, (std::vector<std::string>{"newest", "oldest"}));
}

TEST_F(Chain, RequestNobodyTakesComesBackAsItWent)
{
    Probe passer{"passer", int2f::Answer::pass_on, &seen};
    int2f::ScopedHook hooked(&note, &passer);
    cpu_registers() = support::SENTINEL;
    cpu_registers().ax = 0xF100;
    interrupt_2f();
    // Only AX differs from the sentinel, so the BEEFh that the hook wrote to BX must have been
    // undone.
    Registers expected = support::SENTINEL;
    expected.ax = 0xF100;
    EXPECT_EQ(cpu_registers(), expected);
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
