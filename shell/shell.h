// The resident shell client: host-callable functions and their table.
#pragma once

#include <span>

#include "host/extend.h"

void IS_SHELL();

// The module's public names, for the host's symbol table.
std::span<const HostSymbol> shell_symbols();
