// The desktop's input as the handset's: mouse and fingers become touches, keys become engine key codes.
#pragma once

#include "framework/MyEAGLViewController.h"

#include <SDL_events.h>

#include <cstdint>
#include <map>

class AppController;

namespace framework
{

/** The engine key code (0 to 89) of an SDL key, or -1 when it has none. */
int keyCodeForSdlKey(SDL_Keycode key);

/**
 * Turns SDL's input events into the view controller's touches and the
 * application's keys. The left mouse button is one touch with a fixed
 * identity; each SDL finger is a touch identified by its finger id. Window
 * positions are mapped back to portrait points of the handset's screen
 * before the controller maps them to the engine's logical screen.
 */
class ShellInput
{
public:
	/** The identity of the touch that the left mouse button makes. */
	static constexpr intptr_t MOUSE_IDENTITY = -1;

	explicit ShellInput(AppController& controller);

	/** Handles one input event; false when the event is not input. */
	bool handle(const SDL_Event& event);

	/** Ends every touch still down, as cancelled (the window lost the focus). */
	void cancelAllTouches();

	/** How many touches are down. */
	int touchesDown() const { return static_cast<int>(m_down.size()); }

private:
	AppController& m_controller;
	/** The touches down, with their last position. */
	std::map<intptr_t, MyEAGLViewController::Touch> m_down;

	/** A touch at a window position (in window pixels), in portrait points. */
	MyEAGLViewController::Touch touchAt(intptr_t identity, float windowX, float windowY) const;
	enum Phase
	{
		BEGAN,
		MOVED,
		ENDED
	};
	void deliver(Phase phase, const MyEAGLViewController::Touch& touch);
	void key(SDL_Keycode key, bool down);
};

} // framework
