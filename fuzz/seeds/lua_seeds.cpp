// Seeds of the Lua target: level and save-file text of the shapes the game writes and reads.
#include "seeds/SeedMaker.h"

FUZZ_SEEDS(lua_fuzz)
{
	sink.add("save", std::string("score = 1200\nlevels = { [1] = { stars = 3, time = 41.5 }, [2] = { stars = 1 } }\n"
		"name = \"player\\n\\\"one\\\"\"\nsound = true\n"));
	sink.add("level", std::string("-- level one\nlocal w, h = 320, 480\nobjects = {}\n"
		"for i = 1, 10 do objects[#objects + 1] = { x = i * 32 % w, y = h - i * 8, kind = 'box' } end\n"
		"function onStart(self) return self.objects end\n"));
	sink.add("strings", std::string("t = { 'a', \"b\", [[long\nstring]], [==[x]]y]==], 0x1F, 1e-3, -2 }\n"
		"s = 'x' .. 'y' .. #t\nwhile false do end repeat local q = 1 until true\n"));
	sink.add("error", std::string("x = { 1, 2\n"));
	sink.add("precompiled", std::string("\x1bLua\x51\x00\x01\x04\x08\x04\x04\x00", 12));
}
