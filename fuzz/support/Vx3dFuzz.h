// Shared by the VX3D fuzz targets: a recording drawing context, and a sheet whose sprites the composites use.
#pragma once

#include "../tests/game/RecordingContext.h"

#include "game/Sprite.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "lang/Ptr.h"

namespace fuzz
{

/** Part names the composite seeds use; any other name is a missing sprite. */
struct PartProvider : game::SpriteProvider
{
	gametest::RecordingContext context;
	lang::Ptr<gr::Image> image;
	lang::Ptr<game::SpriteSheet> sheet;

	PartProvider()
	{
		image = context.loadImage("parts.png");
		sheet = new game::SpriteSheet(image);
		sheet->addSprite("square", 0, 0, 10, 10, 5, 5);
		sheet->addSprite("wide", 10, 0, 20, 10, 0, 10);
	}

	game::Sprite* getSprite(const lang::String& name) override { return sheet->getSprites().get(name); }
};

} // fuzz
