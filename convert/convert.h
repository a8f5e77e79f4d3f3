// Text and screen-image conversion: host-callable functions and the tables of
// public names of its two modules.
#pragma once

#include <span>

#include "host/extend.h"

// Host name _CPXCHANGE: converts the Polish letters of a text (argument 1)
// from one code page number (2) to another (3); argument 4 receives the
// number of bytes the result grew.
void CPXCHANGE();
// Host name _CPXSTRIP: drops each backspace (when argument 2 is true) and
// each escape (when argument 3 is true) with the byte after it from a text
// (argument 1); argument 4 receives the number of bytes removed.
void CPXSTRIP();
// Gives every cell of a saved screen image (argument 1) the attribute of a
// foreground (2) and a background (3) colour, in the image's own storage,
// and returns the whole image.
void SETSHADOW();

// The code-page conversion module's public names.
std::span<const HostSymbol> cpx_symbols();
// The screen-image recolouring module's public names.
std::span<const HostSymbol> shadow_symbols();
