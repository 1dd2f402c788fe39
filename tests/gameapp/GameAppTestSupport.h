// A game application on a scratch data folder with a recording platform object, for the application's tests.
#pragma once

#include "HostTestSupport.h"
#include "io/ZipTestArchives.h"

#include "framework/AppHooks.h"
#include "framework/OSInterface.h"
#include "gameapp/GameApp.h"
#include "lua/LuaState.h"
#include "pf/Accelerometer.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace apptest
{


/** The platform object as the game sees it, recording what the game asks of it. */
class RecordingOS : public framework::OSInterface
{
public:
	std::vector<std::string> calls;
	bool audioDisabled = false;

	lang::String getBundlePath() override { return pf::PlatformInfo::get().bundlePath; }
	void setResolution(int width, int height) override { note("resolution", width, height); }
	void setOrientation(int orientation) override { note("orientation", orientation); }
	void enableIdleTimer(bool enabled) override { note("idle", enabled); }
	bool isAudioDisabled() override { return audioDisabled; }
	void resumeUpdates() override { note("resume"); }
	void pauseUpdates() override { note("pause"); }
	void setFullScreenMode(bool fullScreen) override { note("fullscreen", fullScreen); }
	bool isInFullScreenMode() override { return true; }
	bool captureMouse(bool capture) override
	{
		note("capture", capture);
		return true;
	}
	bool isMouseCaptured() override { return false; }

private:
	template <class... A> void note(const char* what, A... values)
	{
		std::ostringstream out;
		out << what;
		((out << ' ' << values), ...);
		calls.push_back(out.str());
	}
};

/** The game logic every test starts: it keeps what the host calls and draws nothing. */
const char* const GAME_LOGIC = R"(
	_G.setmetatable(this, { __index = _G })
	calls = {}
	function updateValues() calls[#calls + 1] = "updateValues" end
	function createStartUpAssets()
		calls[#calls + 1] = "createStartUpAssets"
		res.createAudioOutput(2, 16, 22050)
	end
	function update(dt) frames = (frames or 0) + 1 end
	function removeBlocks() end
	function calculatePlaytime() end
	function gamePaused() calls[#calls + 1] = "gamePaused" end
	function gameResumed() calls[#calls + 1] = "gameResumed" end
)";

class GameAppFixture : public hosttest::HostFixture
{
protected:
	RecordingOS os;
	std::unique_ptr<GameApp> app;

	void SetUp() override
	{
		HostFixture::SetUp();
		// The frame's scene bracket holds the context by reference; this one lives on the stack.
		context.addReference();
		context.width = 480;
		context.height = 320;
		pf::Accelerometer::resetSample();
		REQUIRE_TOOL("7zz");
		writePackaged("data_iphone/scripts/gamelogic.lua", GAME_LOGIC);
	}

	void TearDown() override
	{
		app.reset();
		HostFixture::TearDown();
	}

	/** A packaged Lua file of the data set, below the bundle folder. */
	void writePackaged(const std::string& path, const std::string& text)
	{
		const std::string full = bundle.file(path);
		testsupport::runIn(bundle.path(), "mkdir -p '" + full.substr(0, full.rfind('/')) + "'");
		testsupport::writeFile(full, hosttest::encrypted(hosttest::CONTENT_KEY_HEX, ziptest::make7z({{"file.lua", text}})));
	}

	GameApp* start()
	{
		Configuration configuration;
		configureApp(configuration, &os);
		app.reset(new GameApp(&context, &os));
		return app.get();
	}

	/** A global of the game's scripts, as text. */
	std::string global(const char* name)
	{
		runScript(std::string("result = tostring(") + name + ")");
		return app->getHost()->getString("result").c_str();
	}

	void runScript(const std::string& text)
	{
		lua::LuaState* state = app->getLuaState();
		state->compileAndRun(text.data(), static_cast<int>(text.size()), "=test", app->getHost());
	}
};

} // apptest
