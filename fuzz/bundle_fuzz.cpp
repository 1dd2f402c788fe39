// Fuzz target: the bundle index read from a file, then the packed files it names looked up.
// fuzz-libs: io lang
#include "io/FileBundle.h"
#include "lang/Throwable.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The index names files relative to the data folder; the lookups use names a seed index holds.
	const lang::String& path = fuzz::writeScratchFile(data, size);
	io::FileBundle bundle;
	try
	{
		bundle.load(path, "/data");
	}
	catch (const lang::Throwable&)
	{
	}
	for (const char* name : {"/data/a.png", "/data/b", "/data/"})
	{
		try
		{
			if (bundle.contains(name))
			{
				volatile int64_t sink = int64_t(bundle.getOffset(name)) + bundle.getSize(name) + bundle.getFile(name).length();
				(void)sink;
			}
			else
				bundle.getFile(name);
		}
		catch (const lang::Throwable&)
		{
		}
	}
	return 0;
}
