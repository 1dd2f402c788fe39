// Fuzz target: VX3D bitmap font files read, then a text measured and drawn with their glyphs.
// fuzz-libs: game gr img io lang
#include "game/BitmapFont.h"
#include "lang/Throwable.h"
#include "support/FuzzSupport.h"
#include "support/Vx3dFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static gametest::RecordingContext context;
	try
	{
		lang::Ptr<game::BitmapFont> font = new game::BitmapFont(&context, fuzz::writeScratchFile(data, size));
		const lang::String text("AB a\xc3\xa9!");
		font->getStringWidth(text, 0, text.length());
		font->filterText(text);
		font->drawString(&context, text, 5, 5, 0, 0);
	}
	catch (const lang::Throwable&)
	{
	}
	context.draws.clear();
	context.loadedImages.clear();
	return 0;
}
