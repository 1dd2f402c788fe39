// data-maker: draws the demo's art, synthesises its sounds, makes its keys and packs its scripts and levels.
#include "Art.h"
#include "Keys.h"
#include "Packer.h"
#include "Synth.h"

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
	"       data-maker keys FILE                   the user's content, save and analytics keys into FILE (made at random\n"
	"                                              once per user, in $ENGINE_DEMO_KEYS or the user's config folder)\n"
	"       data-maker pack KEYS IN.lua OUT        a packaged Lua file: 7z archive of IN, encrypted with the content key\n"
	"       data-maker bundle DIR INDEX BLOB FILE...  packs FILEs (relative to DIR) into DIR/BLOB, index DIR/INDEX\n";

void makeSounds(const std::string& dir)
{
	// Each noise-based sound has a seed of its own, so no two share the same noise.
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
	// Sixteen seconds is four times through the tune's 4-second phrase.
	writeWave(dir + "/tune.wav", tune(16.f));
}
} // namespace

int main(int argc, char** argv)
{
	try
	{
		// With no command given, the empty string matches nothing and the usage is printed.
		const std::string command = argc > 1 ? argv[1] : "";
		// Each command also needs an exact argument count; bundle accepts argc of 5, which packs
		// no files and writes an empty blob and an empty index.
		if (command == "art" && argc == 3)
			drawArt(argv[2]);
		else if (command == "sounds" && argc == 3)
			makeSounds(argv[2]);
		else if (command == "keys" && argc == 3)
			installKeys(argv[2]);
		else if (command == "pack" && argc == 5)
			writeWholeFile(argv[4], encrypt(archiveOf(argv[3]), contentKey(argv[2])));
		else if (command == "bundle" && argc >= 5)
			writeBundle(argv[2], argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc));
		else
		{
			fputs(USAGE, stderr);
			// Exit status 2 for a usage error, 1 for a thrown error, 0 for success.
			return 2;
		}
		return 0;
	}
	catch (const std::exception& e)
	{
		// Any std::exception raised by a command ends up here as a single line on standard error.
		fprintf(stderr, "data-maker: %s\n", e.what());
		return 1;
	}
}
