// Seeds of the archive targets: zip and 7z archives packed by the command-line tools from our own text.
#include "seeds/SeedMaker.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{

using fuzz::Bytes;

struct Packing
{
	const char* name;
	const char* command; // run in a folder holding a.lua, b/c.txt and d.bin; writes out
};

std::string scriptText(int lines)
{
	std::string text;
	for (int line = 0; line < lines; ++line)
		text += "local v" + std::to_string(line) + " = " + std::to_string(line * 7919) + "\n";
	return text;
}

void writeFile(const std::string& path, const std::string& text)
{
	std::ofstream(path, std::ios::binary) << text;
}

/** Packs three small files with each command; a tool that is missing or fails gives no seed. */
void pack(fuzz::SeedSink& sink, const Packing* packings, int count)
{
	char dir[] = "/tmp/engine-fuzz-seeds-XXXXXX";
	if (!mkdtemp(dir))
		return;
	const std::string folder = dir;
	system(("mkdir -p '" + folder + "/b'").c_str());
	writeFile(folder + "/a.lua", scriptText(40));
	writeFile(folder + "/b/c.txt", "level = 3\nname = caf\xc3\xa9\n");
	std::string noise(300, '\0');
	unsigned seed = 7;
	for (char& c : noise)
	{
		seed = seed * 1103515245u + 12345u;
		c = char(seed >> 16);
	}
	writeFile(folder + "/d.bin", noise);
	for (int i = 0; i < count; ++i)
	{
		const std::string command = "cd '" + folder + "' && rm -f out && (" + packings[i].command + ") >/dev/null 2>&1";
		if (system(command.c_str()) != 0)
		{
			fprintf(stderr, "fuzz_seeds: '%s' failed; seed %s left out\n", packings[i].command, packings[i].name);
			continue;
		}
		std::ifstream in(folder + "/out", std::ios::binary);
		sink.add(packings[i].name, Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
	}
	system(("rm -rf '" + folder + "'").c_str());
}

} // namespace

FUZZ_SEEDS(zip_fuzz)
{
	const Packing packings[] = {
		{"deflate", "zip -X -q out.zip a.lua b/c.txt d.bin && mv out.zip out"},
		{"stored", "zip -X -q -0 out.zip a.lua b/c.txt && mv out.zip out"},
		{"one", "zip -X -q -9 out.zip a.lua && mv out.zip out"},
	};
	pack(sink, packings, 3);
}

FUZZ_SEEDS(sevenzip_fuzz)
{
	const Packing packings[] = {
		{"lzma", "7zz a -t7z -m0=LZMA out.7z a.lua b/c.txt d.bin && mv out.7z out"},
		{"lzma2", "7zz a -t7z -m0=LZMA2 out.7z a.lua b/c.txt && mv out.7z out"},
		{"copy", "7zz a -t7z -m0=Copy out.7z a.lua d.bin && mv out.7z out"},
		{"bcj", "7zz a -t7z -mf=BCJ out.7z a.lua && mv out.7z out"},
		{"headers", "7zz a -t7z -mhc=off out.7z a.lua b/c.txt && mv out.7z out"},
	};
	pack(sink, packings, 5);
}
