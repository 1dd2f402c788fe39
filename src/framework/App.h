// The platform-neutral application object: key states, touches, exit request, data folder, platform object.
#pragma once

#include "framework/TouchEvent.h"
#include "io/PathName.h"
#include "lang/Array.h"
#include "lang/String.h"

namespace gr
{
class Context;
}

namespace framework
{

class OSInterface;

/**
 * Base class of the one application the shell drives: the shell calls update
 * once per frame and feeds input; the game derives from it. Constructing an
 * application makes it the current one (App::getInstance); destroying it
 * clears that. All operations run on the main thread.
 */
class App
{
public:
	/** The engine's 90 key codes; getKeyName gives the names scripts see. */
	enum KeyCode
	{
		KEY_NONE = 0,
		KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
		KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
		KEY_PAGEDOWN = 27, KEY_PAGEUP, KEY_HOME, KEY_END, KEY_INSERT, KEY_DELETE, KEY_RETURN, KEY_SHIFT,
		KEY_CONTROL, KEY_TAB, KEY_SPACE, KEY_BACKSPACE, KEY_PAUSE, KEY_ESCAPE,
		KEY_F1 = 41, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
		KEY_LEFT = 53, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_LBUTTON, KEY_MBUTTON, KEY_RBUTTON,
		KEY_0 = 60, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
		KEY_MULTIPLY = 70, KEY_ADD, KEY_SUBTRACT, KEY_DIVIDE, KEY_LEFTSOFT, KEY_RIGHTSOFT, KEY_MIDDLE,
		KEY_ASTERISK, KEY_HASH, KEY_CLEAR, KEY_EDIT, KEY_SEND, KEY_VOLUME_UP, KEY_VOLUME_DOWN,
		KEY_GAMING_A, KEY_GAMING_B, KEY_BACK, KEY_MENU, KEY_ALT, KEY_DASH,
		KEY_COUNT // 90
	};

	/** Stores the platform object (not owned) and becomes the current application. */
	explicit App(OSInterface* os);
	/** Clears the current application (whichever it is). */
	virtual ~App();

	/** Draws one frame; dt in seconds. */
	virtual void update(float dt, gr::Context* context) = 0;
	virtual void keyDown(int key);
	virtual void keyUp(int key);
	virtual void orientationChanged();
	virtual void resolutionChanged();
	virtual void mouseMove(int x, int y);
	virtual void mouseWheel(int delta);
	/** Appends the touch to the list of touches down. */
	virtual void touchBegan(const TouchEvent& touch);
	/** Overwrites the first touch down with the same identity; unknown identities change nothing. */
	virtual void touchMoved(const TouchEvent& touch);
	/** Removes the first touch down with the same identity, keeping the others in order. */
	virtual void touchEnded(const TouchEvent& touch);
	/** Whatever the flag: releases every key and forgets every touch. */
	virtual void activate(bool active);
	virtual bool activateAudio(bool active);
	/** What happened in this run, for the summary the shell prints at the end; "" says nothing. */
	virtual lang::String describeRun();

	/** The current application, or null. */
	static App* getInstance();
	static bool hasInstance();
	/** Deletes the current application, then clears the application-data folders. */
	static void shutdown();

	/** Key states of codes 0 to 89; they do not call keyDown or keyUp. */
	void setKeyState(int key, bool down) { m_keyDown[key] = down; }
	bool isKeyDown(int key) const { return m_keyDown[key]; }
	/** The name of a code 0 to 89 ("NONE", "A", ..., "LBUTTON", ..., "DASH"). */
	static const char* getKeyName(int key);

	/** The touches down, in the order they began. */
	const lang::Array<TouchEvent>& getTouches() const { return m_touches; }

	/** Records an exit request; the application keeps running. */
	void requestExit(int code);
	bool isExitRequested() const { return m_exitRequested; }
	int getExitCode() const { return m_exitCode; }

	/** The data folder below the bundle, e.g. "data_iphone". */
	void setResourcePath(const lang::String& folder);
	/** bundle path / data folder / name, each part joined and cleaned as a path. */
	lang::String getResourcePath(const lang::String& name);

	/** The platform object the application was made with. */
	OSInterface* getOSInterface() const { return m_os; }

protected:
	OSInterface* m_os;
	io::PathName m_resourcePath;
	bool m_keyDown[KEY_COUNT];
	bool m_exitRequested;
	int m_exitCode;
	lang::Array<TouchEvent> m_touches;

private:
	App(const App&) = delete;
	App& operator=(const App&) = delete;

	/** Index of the first touch with this identity, or -1. */
	int findTouch(intptr_t id) const;
};

} // framework
