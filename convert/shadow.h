// Private to the screen-image recolouring: writing one attribute into every
// cell of an image.
#pragma once

#include <cstddef>

#include "convert/kernel.h"

// Writes the attribute at every odd offset below n; the character bytes at
// the even offsets stay.
void shadow_paint(ConvertKernel kernel, unsigned char* image, std::size_t n, unsigned char attribute);
