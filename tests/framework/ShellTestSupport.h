// Fakes of the shell's tests: a platform object, an application that logs its calls, a platform record.
#pragma once

#include "framework/App.h"
#include "framework/OSInterface.h"
#include "pf/PlatformInfo.h"
#include "support/ScratchDir.h"

#include <string>

namespace shelltest
{

/** A platform object that answers a fixed bundle path and does nothing else. */
class FakeOS : public framework::OSInterface
{
public:
	lang::String bundle = "/bundle";

	lang::String getBundlePath() override { return bundle; }
	void setResolution(int, int) override {}
	void setOrientation(int) override {}
	void enableIdleTimer(bool) override {}
	bool isAudioDisabled() override { return false; }
	void resumeUpdates() override {}
	void pauseUpdates() override {}
	void setFullScreenMode(bool) override {}
	bool isInFullScreenMode() override { return true; }
	bool captureMouse(bool) override { return true; }
	bool isMouseCaptured() override { return false; }
};

/** An application that appends each call it receives to a log ("down 57;", "move 3,4;", ...). */
class LoggingApp : public framework::App
{
public:
	std::string log;
	int frames = 0;
	float lastDt = -1.0f;

	explicit LoggingApp(framework::OSInterface* os) : App(os) {}

	void update(float dt, gr::Context*) override
	{
		++frames;
		lastDt = dt;
	}
	void keyDown(int key) override { log += "down " + std::to_string(key) + ";"; }
	void keyUp(int key) override { log += "up " + std::to_string(key) + ";"; }
	void orientationChanged() override { log += "orientation;"; }
	void resolutionChanged() override { log += "resolution;"; }
	void mouseMove(int x, int y) override { log += "move " + std::to_string(x) + "," + std::to_string(y) + ";"; }
	void touchBegan(const framework::TouchEvent& t) override
	{
		log += "began " + describe(t) + ";";
		App::touchBegan(t);
	}
	void touchMoved(const framework::TouchEvent& t) override
	{
		log += "moved " + describe(t) + ";";
		App::touchMoved(t);
	}
	void touchEnded(const framework::TouchEvent& t) override
	{
		log += "ended " + describe(t) + ";";
		App::touchEnded(t);
	}
	void activate(bool active) override
	{
		log += active ? "activate;" : "deactivate;";
		App::activate(active);
	}
	bool activateAudio(bool active) override
	{
		log += active ? "audio on;" : "audio off;";
		return true;
	}

	static std::string describe(const framework::TouchEvent& t)
	{
		return std::to_string(t.id) + "@" + std::to_string(t.x) + "," + std::to_string(t.y);
	}
};

/**
 * Installs a platform record for one test (OS version, screen scale, a
 * documents folder in a scratch folder) and puts the previous one back.
 */
class ScopedPlatform
{
public:
	explicit ScopedPlatform(const char* osVersion = "4.1", int screenScale = 1) :
		m_saved(pf::PlatformInfo::get()), m_scratch("shell")
	{
		pf::PlatformInfo info = m_saved;
		info.osVersion = osVersion;
		info.screenScale = screenScale;
		info.bundlePath = m_scratch.path().c_str();
		info.documentsPath = m_scratch.file("documents").c_str();
		pf::PlatformInfo::set(info);
	}
	~ScopedPlatform() { pf::PlatformInfo::set(m_saved); }

	const testsupport::ScratchDir& scratch() const { return m_scratch; }

private:
	pf::PlatformInfo m_saved;
	testsupport::ScratchDir m_scratch;
};

} // shelltest
