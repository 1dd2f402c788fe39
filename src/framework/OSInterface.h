// What engine code may ask of the platform: bundle path, resolution, orientation, idle timer, frame pump.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"

namespace framework
{

/**
 * The platform object through which engine and game code reach the shell.
 * The shell makes one at launch (framework::IphoneOSInterface) and deletes it
 * at tear-down; the application reaches it through App::getOSInterface.
 */
class OSInterface
{
public:
	OSInterface();
	virtual ~OSInterface();

	/** No meaning on this platform; nothing calls it. */
	virtual void reserved2(int);
	/** The folder that holds the application's packaged files (the data folder lives in it). */
	virtual lang::String getBundlePath() = 0;
	/** Render at this many pixels. */
	virtual void setResolution(int width, int height) = 0;
	/** Turn the display to orientation 0 to 3 (1 and 3 are the landscape ones). */
	virtual void setOrientation(int orientation) = 0;
	/** true lets the machine dim and sleep while idle; false keeps it awake. */
	virtual void enableIdleTimer(bool enabled) = 0;
	/** true when the platform has no audio for the game. */
	virtual bool isAudioDisabled() = 0;
	/** Lets the frame pump run again after pauseUpdates (it runs only while the application is active). */
	virtual void resumeUpdates() = 0;
	/** Stops the frame pump while a platform view (video, game-service view) covers the game. */
	virtual void pauseUpdates() = 0;
	virtual void setFullScreenMode(bool fullScreen) = 0;
	virtual bool isInFullScreenMode() = 0;
	virtual bool captureMouse(bool capture) = 0;
	virtual bool isMouseCaptured() = 0;
	/** No meaning on this platform; nothing calls it. */
	virtual void reserved14(int);

protected:
	/** Platform strings; empty and unread on this platform. */
	lang::Array<lang::String> m_strings;

private:
	OSInterface(const OSInterface&) = delete;
	OSInterface& operator=(const OSInterface&) = delete;
};

} // framework
