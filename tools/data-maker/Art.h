// The demo's pictures: sprite sheets with their descriptions, theme layers, surface textures and the font.
#pragma once

#include <string>

namespace datamaker
{

/**
 * Draws every picture of the demo into outDir/images and outDir/fonts, and
 * writes beside each sheet the description that tools/vx3d-writer turns into
 * the sheet's resource file (same name, ".desc"). The pictures are computed
 * from fixed seeds, so every build draws the same art.
 */
void drawArt(const std::string& outDir);

} // datamaker
