// Asks IS_SHELL by name through the stand-in host, once with a resident shell
// peer loaded and once with nothing answering, and prints both answers with
// the requests each call made.
#include <cstdio>

#include "sim/host/library.h"
#include "sim/testpeer/peer.h"

namespace {

void ask(hostsim::Runtime& host, const char* label)
{
    testpeer::Recorder recorder;
    hostsim::Value answer = host.call("IS_SHELL", {});
    std::printf("%s: IS_SHELL() = %s\n", label, answer.logical() ? ".T." : ".F.");
    for (const auto& line : recorder.requests()) {
        std::printf("  %s\n", line.c_str());
    }
}

}  // namespace

int main()
{
    hostsim::Runtime host;
    hostsim::install_library(host);
    {
        testpeer::ScriptedPeer shell;
        ask(host, "shell loaded");
    }
    ask(host, "no shell");
    return 0;
}
