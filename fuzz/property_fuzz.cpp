// Fuzz target: property text parsed and queried with every typed lookup.
// fuzz-libs: io lang
#include "io/PropertyParser.h"
#include "lang/Throwable.h"
#include "support/FuzzSupport.h"

namespace
{
// Short keys the mutator finds quickly, and names the game's own property sets use.
const char* const KEYS[] = {"a", "b", "x", "1", "", "width", "enabled", "name"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	try
	{
		io::PropertyParser parser(lang::String(reinterpret_cast<const char*>(data), static_cast<int>(size)), "fuzz");
		for (const char* key : KEYS)
		{
			parser.hasKey(key);
			parser.getString(key);
			try { parser.getBoolean(key); } catch (const lang::Throwable&) {}
			try { parser.getInt(key); } catch (const lang::Throwable&) {}
			try { parser.getFloat(key); } catch (const lang::Throwable&) {}
		}
	}
	catch (const lang::Throwable&)
	{
	}
	return 0;
}
