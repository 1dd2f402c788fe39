// Fuzz target: VX3D sprite sheet files read with their sprites and anchors.
// fuzz-libs: game gr img io lang
#include "lang/Throwable.h"
#include "support/FuzzSupport.h"
#include "support/Vx3dFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static gametest::RecordingContext context;
	try
	{
		lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, fuzz::writeScratchFile(data, size));
		game::Sprite* sprite = sheet->getSprites().get("play");
		if (sprite)
			sheet->drawSprite(&context, sprite, 10, 20, 30, 40, 0, 0);
	}
	catch (const lang::Throwable&)
	{
	}
	context.draws.clear();
	context.loadedImages.clear();
	return 0;
}
