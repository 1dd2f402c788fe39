// Seeds of the property text target: entries, comments, separators and typed values.
#include "seeds/SeedMaker.h"

FUZZ_SEEDS(property_fuzz)
{
	sink.add("plain", std::string("a = 1\nb = true\nx = 2.5\nname = Level One\n"));
	sink.add("comments", std::string("-- settings\nwidth = 320 -- pixels\nenabled=yes;a=-7;b=disabled\n"));
	sink.add("mixed", std::string("  A\t=\t1e3 ;\r\nB = no\n\n1 = 0x10\nx=\nname = caf\xc3\xa9\n"));
	sink.add("missing", std::string("a = 1\nno value here\n"));
}
