// Checks that the rectangles a description cuts out of its images lie inside them.
#pragma once

#include "Description.h"

#include <string>

namespace vx3d
{

/**
 * For every sheet and font, reads the size of its image (resolved like the
 * engine does: relative to the folder of the VX3D file, imageFolder) and
 * throws WriteError naming the first sprite or glyph that leaves it or has a
 * negative size.
 */
void checkImages(const Description& description, const std::string& imageFolder);

} // vx3d
