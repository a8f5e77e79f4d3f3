#include <cstdio>
#include <iostream>

#include "tools/hostcall/hostcall.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return hostcall::run_command_line(args, stdin, std::cout, std::cerr);
}
