// Fuzz target: VX3D composite sprite files read against a sheet of known parts, and each composite drawn.
// fuzz-libs: game gr img io lang
#include "game/CompoSprite.h"
#include "game/CompoSpriteSet.h"
#include "lang/Throwable.h"
#include "support/FuzzSupport.h"
#include "support/Vx3dFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static fuzz::PartProvider provider;
	try
	{
		lang::Ptr<game::CompoSpriteSet> set = new game::CompoSpriteSet(fuzz::writeScratchFile(data, size), &provider);
		game::CompoSprite* compo = set->getCompoSprites().get("one");
		if (compo)
			compo->draw(&provider.context, 100, 100, 0, 0);
	}
	catch (const lang::Throwable&)
	{
	}
	provider.context.draws.clear();
	return 0;
}
