// Text and screen-image conversion: host-callable functions and the tables of
// public names of its two modules.
#pragma once

#include <span>

#include "host/extend.h"

// The code-page conversion module's public names.
std::span<const HostSymbol> cpx_symbols();
// The screen-image recolouring module's public names.
std::span<const HostSymbol> shadow_symbols();
