// Links the library into a stand-in runtime: every module's table of public
// names, taken in one place.
#pragma once

#include "sim/host/runtime.h"

namespace hostsim {

void install_library(Runtime& runtime);

}  // namespace hostsim
