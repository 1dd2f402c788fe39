// PNG files for the writer: the size of an existing image, and plain RGBA images for fixtures and demo data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx3d
{

/** Reads the width and height of a PNG file; throws WriteError when it is missing or not a PNG. */
void readPngSize(const std::string& path, int* width, int* height);

/**
 * Writes an 8-bit RGBA PNG of width x height pixels; rgba holds four bytes
 * per pixel, rows top to bottom. Throws WriteError on failure.
 */
void writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

} // vx3d
