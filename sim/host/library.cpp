/*
 * Installs three symbol tables in turn; a name repeated across them throws invalid_argument.
 */
#include "sim/host/library.h"

#include "convert/convert.h"
#include "shell/shell.h"

namespace hostsim {

void install_library(Runtime& runtime)
{
    runtime.install(shell_symbols());
    runtime.install(cpx_symbols());
    runtime.install(shadow_symbols());
}

}  // namespace hostsim
