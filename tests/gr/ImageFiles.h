// Image files the graphics tests make and compare: PNG through libpng, PVR containers.
#pragma once

#include "support/ScratchDir.h"

#include "gtest/gtest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace grtest
{

/** RGBA bytes, top row first. */
typedef std::vector<uint8_t> Pixels;

/** Writes an 8-bit RGBA PNG; false when libpng fails. */
bool writePNG(const std::string& path, int width, int height, const Pixels& rgba);

/** Reads a PNG as 8-bit RGBA; false when the file is missing or damaged. */
bool readPNG(const std::string& path, int& width, int& height, Pixels& rgba);

/**
 * A PVR container (52-byte header) of `levels` levels of one face, each
 * level's data filled with `fill`; the sizes follow the format's byte sizes.
 */
std::vector<uint8_t> makePVR(int width, int height, int levels, int pixelType, int flags, int format, uint8_t fill);

using testsupport::ScratchDir;
using testsupport::writeFile;

/**
 * Compares pixels with tests/gr/expected/<name>.png, each channel within
 * `tolerance`. With ENGINE_UPDATE_EXPECTED=1 in the environment it writes the
 * expected image instead (to make it once, after checking the picture by eye).
 * A mismatch saves the actual picture beside the scratch files and says where.
 */
::testing::AssertionResult matchesExpected(const std::string& name, int width, int height, const Pixels& rgba,
	int tolerance);

} // grtest
