// Seeds of the outside-text target: levels and save files as the game writes them, and hostile text.
#include "seeds/SeedMaker.h"

FUZZ_SEEDS(outside_text_fuzz)
{
	// Joint j names the world entries a and b as its two ends.
	sink.add("level", std::string("theme = \"meadow\"\ncounts = { gliders = 3 }\nworld = {\n"
		"\ta = { name = \"a\", definition = \"wood_cube\", x = 15, y = -1, angle = 0 },\n"
		"\tb = { name = \"b\", definition = \"rock_post\", x = 17.5, y = -2, angle = 0.5 },\n}\n"
		"joints = { j = { type = 2, end1 = \"a\", end2 = \"b\", coordType = 1, x1 = 16, y1 = -1 } }\n"));
	sink.add("save", std::string("progress = {\n    level1 = {\n        score = 1200,\n        stars = 3\n    }\n}\n"
		"audioEnabled = true\nuid = \"u1\"\n"));
	// t.a.back points back to t, so walking down from t reaches t again.
	sink.add("cycle", std::string("t = { a = {} }\nt.a.back = t\nf = function() return t end\n"));
	// Eight bytes doubled 18 times make 8 * 2^18 = 2097152 bytes, and the while loop that follows
	// never ends on its own.
	sink.add("loop", std::string("local s = 'xxxxxxxx' for i = 1, 18 do s = s .. s end\n"
		"while true do local t = s .. s end\n"));
	sink.add("methods", std::string("x = (''):rep(2147483520)\n"));
}
