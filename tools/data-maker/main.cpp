// data-maker: draws the demo's art, synthesises its sounds, makes its keys and packs its scripts and levels.
#include "Art.h"
#include "Packer.h"
#include "Synth.h"

#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace datamaker;

namespace
{
const char* const USAGE =
	"usage: data-maker art OUTDIR                  pictures and sheet descriptions into OUTDIR/images, OUTDIR/fonts\n"
	"       data-maker sounds OUTDIR               sound effects (WAVE) and the tune (tune.wav, for the MP3 encoder)\n"
	"       data-maker keys FILE                   new random content, save and analytics keys (kept if FILE exists)\n"
	"       data-maker pack KEYS IN.lua OUT        a packaged Lua file: 7z archive of IN, encrypted with the content key\n"
	"       data-maker bundle DIR INDEX BLOB FILE...  packs FILEs (relative to DIR) into DIR/BLOB, index DIR/INDEX\n";

std::string hex(const Bytes& bytes)
{
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (uint8_t b : bytes)
	{
		out += digits[b >> 4];
		out += digits[b & 15];
	}
	return out;
}

Bytes randomBytes(int n)
{
	Bytes bytes(n);
	if (RAND_bytes(bytes.data(), n) != 1)
		throw std::runtime_error("no random bytes");
	return bytes;
}

/** The keys file: one "name = key" line each for content, save and analytics, 64 hex digits a key. */
void makeKeys(const std::string& path)
{
	if (FILE* existing = fopen(path.c_str(), "rb"))
	{
		fclose(existing); // packed files and saves made with the old keys stay readable
		return;
	}
	const std::string text = "# Keys of this data set: made at random by data-maker, never committed.\n"
	                         "content = " + hex(randomBytes(32)) + "\nsave = " + hex(randomBytes(32)) +
	                         "\nanalytics = " + hex(randomBytes(32)) + "\n";
	writeWholeFile(path, Bytes(text.begin(), text.end()));
}

Bytes contentKey(const std::string& keysPath)
{
	const Bytes file = readWholeFile(keysPath);
	const std::string text(file.begin(), file.end());
	const size_t at = text.find("content");
	const size_t eq = at == std::string::npos ? at : text.find('=', at);
	if (eq == std::string::npos)
		throw std::runtime_error(keysPath + " has no content key");
	size_t p = eq + 1;
	while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
		++p;
	Bytes key;
	for (; key.size() < 32 && p + 1 < text.size() && isxdigit(text[p]) && isxdigit(text[p + 1]); p += 2)
		key.push_back(uint8_t(std::stoi(text.substr(p, 2), nullptr, 16)));
	if (key.size() != 32)
		throw std::runtime_error(keysPath + ": the content key is not 64 hex digits");
	return key;
}

void makeSounds(const std::string& dir)
{
	writeWave(dir + "/hit_wood.wav", strike(180, 0.25f, 0.4f, 1));
	writeWave(dir + "/hit_rock.wav", strike(90, 0.3f, 0.7f, 2));
	writeWave(dir + "/hit_light.wav", strike(900, 0.3f, 0.15f, 3));
	writeWave(dir + "/hit_snow.wav", crack(0.2f, 0.1f, 4));
	writeWave(dir + "/break_wood.wav", crack(0.45f, 0.5f, 5));
	writeWave(dir + "/break_rock.wav", crack(0.6f, 0.3f, 6));
	writeWave(dir + "/launch.wav", whoosh(0.5f, 7));
	writeWave(dir + "/click.wav", chime({1200}, 0.08f));
	writeWave(dir + "/star.wav", chime({784, 988, 1175}, 0.15f));
	writeWave(dir + "/roll_loop.wav", rumble(1.0f, 70, 8));
	writeWave(dir + "/tune.wav", tune(16.f));
}
} // namespace

int main(int argc, char** argv)
{
	try
	{
		const std::string command = argc > 1 ? argv[1] : "";
		if (command == "art" && argc == 3)
			drawArt(argv[2]);
		else if (command == "sounds" && argc == 3)
			makeSounds(argv[2]);
		else if (command == "keys" && argc == 3)
			makeKeys(argv[2]);
		else if (command == "pack" && argc == 5)
			writeWholeFile(argv[4], encrypt(archiveOf(argv[3]), contentKey(argv[2])));
		else if (command == "bundle" && argc >= 5)
			writeBundle(argv[2], argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc));
		else
		{
			fputs(USAGE, stderr);
			return 2;
		}
		return 0;
	}
	catch (const std::exception& e)
	{
		fprintf(stderr, "data-maker: %s\n", e.what());
		return 1;
	}
}
