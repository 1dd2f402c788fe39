// The shell's platform object: the engine's requests to the platform, answered by the application controller.
#pragma once

#include "framework/OSInterface.h"

class AppController;

namespace framework
{

/**
 * Made by the shell at launch and deleted at tear-down. Pausing and resuming
 * updates go through the controller's frame pump: while the engine has paused
 * it (m_updatesStopped), becoming or resigning active leaves the pump alone,
 * and resuming restarts it only when the application is active.
 */
class IphoneOSInterface : public OSInterface
{
public:
	explicit IphoneOSInterface(AppController* controller);
	~IphoneOSInterface() override;

	void reserved2(int) override {}
	lang::String getBundlePath() override { return m_bundlePath; }
	/** Rebuilds the view's framebuffer at the new scale, then tells the context and the application. */
	void setResolution(int width, int height) override;
	/** Turns the window, the context and tells the application; the same orientation changes nothing. */
	void setOrientation(int orientation) override;
	/** Lets the desktop's screen saver run (true) or holds it off (false). */
	void enableIdleTimer(bool enabled) override;
	bool isAudioDisabled() override { return false; }
	void resumeUpdates() override;
	void pauseUpdates() override;
	void setFullScreenMode(bool) override {}
	bool isInFullScreenMode() override { return true; }
	bool captureMouse(bool) override { return true; }
	bool isMouseCaptured() override { return false; }
	void reserved14(int) override {}

	void setBundlePath(const lang::String& path) { m_bundlePath = path; }
	bool areUpdatesStopped() const { return m_updatesStopped; }

private:
	AppController* m_controller;
	lang::String m_bundlePath;
	bool m_updatesStopped;
};

} // framework
