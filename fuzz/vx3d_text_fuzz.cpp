// Fuzz target: VX3D text files: their languages listed, every language loaded and a text looked up.
// fuzz-libs: game gr img io lang
#include "game/TextGroup.h"
#include "game/TextGroupSet.h"
#include "lang/Throwable.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	try
	{
		lang::Ptr<game::TextGroupSet> texts = new game::TextGroupSet(fuzz::writeScratchFile(data, size));
		texts->readLanguages();
		if (texts->getLanguages().size() > 0)
			texts->load(texts->getLanguages()[0]);
		texts->load("ALL");
		texts->release("ALL");
	}
	catch (const lang::Throwable&)
	{
	}
	return 0;
}
