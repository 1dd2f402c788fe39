// Headless, test and window runs of the demo: only a window run writes to the player's folder, and it has sound.
#include "DemoScriptSupport.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#if defined(ENGINE_GAME_EXE) && defined(ENGINE_RUN_GAME) && defined(ENGINE_TEST_ENV)

namespace
{

using demoscript::quoted;

/** The line the game prints, once, when it plays without sound. */
const char NO_SOUND_LINE[] = "No sound device: playing without sound\n";

/** Frames of the short runs: the sound output starts within them, and the settings are saved at the end. */
const int FRAMES = 20;

/** Bytes of a WAVE file's header: a longer file holds sound. */
const size_t WAVE_HEADER_BYTES = 44;

class DemoRunModesTest : public ::testing::Test
{
protected:
	testsupport::ScratchDir scratch{"demo-modes"};

	std::string folder(const std::string& name) { return demoscript::newFolder(scratch, name); }
};

TEST_F(DemoRunModesTest, AHeadlessRunKeepsItsFilesInItsBuildFolderAndOutOfThePlayers)
{
	const std::string build = demoscript::linkedBuildFolder(scratch);
	const std::string home = folder("home");
	const std::string dataHome = folder("data-home");
	// The player's own start, as `make run` without a display: no documents folder named, no settings file.
	const std::string command = "unset ENGINE_DOCUMENTS ENGINE_CONFIG XDG_CONFIG_HOME DISPLAY WAYLAND_DISPLAY; "
		"HOME=" + quoted(home) + " XDG_DATA_HOME=" + quoted(dataHome) + " FRAMES=" + std::to_string(FRAMES) + " " +
		quoted(ENGINE_RUN_GAME) + " " + quoted(build);
	const int status = demoscript::runShell(command, scratch.file("output.txt"));
	const std::string output = testsupport::readFile(scratch.file("output.txt"));

	ASSERT_EQ(0, status) << output;
	EXPECT_NE(std::string::npos, output.find("Run: " + std::to_string(FRAMES) + " frames at ")) << output;
	EXPECT_TRUE(testsupport::listFolder(dataHome).empty()) << "the player's documents folder was made";
	EXPECT_EQ("<missing>", testsupport::readFile(home + "/.local/share/blockglider/settings.lua"));
	EXPECT_NE("<not decrypted>", demorun::decryptedSave(build + "/headless-documents/settings.lua"))
		<< "the run saved nothing in its own documents folder";
	EXPECT_NE("<missing>", testsupport::readFile(build + "/last-frame.png"));
}

TEST_F(DemoRunModesTest, AGameRunInTheTestEnvironmentLeavesThePlayersDocumentsAlone)
{
	const std::string home = folder("home");
	const std::string dataHome = folder("data-home");
	const std::string temporary = folder("tmp");
	// A test that starts the game, run as `make test` runs it: no documents folder named, the player's home.
	// Headless, and with a display named for the tests that want one, so no X server is started for it.
	const std::string command = "unset ENGINE_DOCUMENTS ENGINE_CONFIG XDG_CONFIG_HOME DISPLAY WAYLAND_DISPLAY "
		"SDL_VIDEODRIVER; HOME=" + quoted(home) + " XDG_DATA_HOME=" + quoted(dataHome) + " TMPDIR=" +
		quoted(temporary) + " ENGINE_TEST_X_DISPLAY=:unused " + quoted(ENGINE_TEST_ENV) + " " +
		quoted(ENGINE_GAME_EXE) + " --frames " + std::to_string(FRAMES) + " --screenshot " +
		quoted(scratch.file("last.png")) + " " + quoted(ENGINE_DEMO_DIR);
	const int status = demoscript::runShell(command, scratch.file("output.txt"));
	const std::string output = testsupport::readFile(scratch.file("output.txt"));

	ASSERT_EQ(0, status) << output;
	EXPECT_NE(std::string::npos, output.find("Run: " + std::to_string(FRAMES) + " frames at ")) << output;
	// The game saves its settings at the end of every run: in a scratch folder, gone with the run.
	EXPECT_TRUE(testsupport::listFolder(dataHome).empty()) << "the player's documents folder was written";
	EXPECT_EQ("<missing>", testsupport::readFile(home + "/.local/share/blockglider/settings.lua"));
	EXPECT_TRUE(testsupport::listFolder(temporary).empty()) << "the scratch documents folder stayed";
}

TEST_F(DemoRunModesTest, TheTestEnvironmentIsTheSameWhateverTheCallersDesktopSessionHolds)
{
	// A developer's desktop session: its display, its bus, a video driver of its own, its toolkit's scale,
	// theme, modules and settings folder. The tests must see none of it, so that no window reaches the
	// developer's screen and the suite gives the same result as headless.
	const std::string command = "DISPLAY=:desktop WAYLAND_DISPLAY=wayland-desktop XAUTHORITY=/desktop/xauthority "
		"DBUS_SESSION_BUS_ADDRESS=unix:path=/desktop/bus SDL_VIDEODRIVER=x11 ENGINE_TEST_X_DISPLAY= "
		"GDK_SCALE=2 GDK_DPI_SCALE=0.5 GTK_THEME=Adwaita:dark GTK_MODULES=desktop-module GTK3_MODULES=desktop-module "
		"GTK_IM_MODULE=desktop-im XDG_CONFIG_HOME=/desktop/config " +
		quoted(ENGINE_TEST_ENV) + " env";
	const int status = demoscript::runShell(command, scratch.file("output.txt"));
	const std::string environment = "\n" + testsupport::readFile(scratch.file("output.txt"));

	ASSERT_EQ(0, status) << environment;
	EXPECT_NE(std::string::npos, environment.find("\nSDL_VIDEODRIVER=offscreen\n")) << environment;
	for (const char* desktops : {"\nDISPLAY=", "\nWAYLAND_DISPLAY=", "\nXAUTHORITY=", "/desktop/bus",
			 "ENGINE_TEST_X_DISPLAY=:desktop", "\nGDK_SCALE=", "\nGDK_DPI_SCALE=", "\nGTK_THEME=", "\nGTK_MODULES=",
			 "\nGTK3_MODULES=", "\nGTK_IM_MODULE=", "/desktop/config"})
		EXPECT_EQ(std::string::npos, environment.find(desktops)) << environment;
	// A configuration folder of the command's own stands for the caller's.
	EXPECT_NE(std::string::npos, environment.find("\nXDG_CONFIG_HOME=")) << environment;
}

TEST_F(DemoRunModesTest, AWindowRunPlaysThroughTheSoundDeviceAndSavesForThePlayer)
{
	const char* display = getenv("ENGINE_TEST_X_DISPLAY");
	if (!display || !*display)
		GTEST_SKIP() << "no X display (scripts/test-env.sh starts one where Xvfb is installed)";
	const std::string build = demoscript::linkedBuildFolder(scratch);
	const std::string dataHome = folder("data-home");
	// OpenAL Soft's wave backend stands for the machine's sound device: what it plays lands in a file.
	const std::string played = scratch.file("played.wav");
	testsupport::writeFile(scratch.file("alsoft.conf"), "drivers = wave\n[wave]\nfile = " + played + "\n");
	const std::string command = "unset ENGINE_DOCUMENTS ENGINE_CONFIG SDL_VIDEODRIVER ALSOFT_DRIVERS WAYLAND_DISPLAY; "
		"DISPLAY=" + quoted(display) + " XDG_DATA_HOME=" + quoted(dataHome) + " ALSOFT_CONF=" +
		quoted(scratch.file("alsoft.conf")) + " " + quoted(ENGINE_RUN_GAME) + " " + quoted(build) + " --frames " +
		std::to_string(FRAMES) + " --screenshot " + quoted(scratch.file("window.png"));
	const int status = demoscript::runShell(command, scratch.file("output.txt"));
	const std::string output = testsupport::readFile(scratch.file("output.txt"));

	ASSERT_EQ(0, status) << output;
	EXPECT_NE(std::string::npos, output.find("Run: " + std::to_string(FRAMES) + " frames at ")) << output;
	EXPECT_EQ(std::string::npos, output.find(NO_SOUND_LINE)) << output;
	EXPECT_GT(testsupport::readFile(played).size(), WAVE_HEADER_BYTES) << "nothing played through the device";
	// The player plays in a window: the progress is theirs.
	EXPECT_NE("<not decrypted>", demorun::decryptedSave(dataHome + "/blockglider/settings.lua")) << output;
}

TEST_F(DemoRunModesTest, WithoutASoundDeviceTheGameSaysSoInOneLineAndPlaysOn)
{
	demorun::GameRunOptions options;
	options.documents = scratch.file("documents");
	options.screenshot = scratch.file("last.png");
	options.output = scratch.file("output.txt");
	options.errorOutput = scratch.file("errors.txt");
	options.frames = FRAMES;
	// OpenAL Soft tries ALSA alone, whose configuration names no device: both libraries have lines to print
	// about it, on any machine. A first start: the intro movie plays, with sound where there is a device.
	testsupport::writeFile(scratch.file("asound.conf"), "");
	options.environment = {"ALSOFT_DRIVERS=alsa", "ALSA_CONFIG_PATH=" + scratch.file("asound.conf")};
	const demorun::GameRun run = demorun::runGame(options);

	EXPECT_FALSE(run.stalled) << run.errors;
	EXPECT_EQ(0, run.status) << run.errors;
	EXPECT_TRUE(demorun::reportsFramesRun(run, FRAMES));
	EXPECT_EQ(NO_SOUND_LINE, run.errors);
}

} // namespace

#endif
