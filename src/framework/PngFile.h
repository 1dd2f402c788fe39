// Writes an RGBA picture as a PNG file (the shell's screenshots).
#pragma once

#include "lang/String.h"

#include <cstdint>
#include <vector>

namespace framework
{

/**
 * Writes width x height RGBA pixels (top row first) as an 8-bit RGBA PNG.
 * The picture goes to a temporary file beside path that replaces path only
 * when complete. Throws io::IOException naming the file when it cannot.
 */
void writePngFile(const lang::String& path, int width, int height, const std::vector<uint8_t>& rgba);

} // framework
