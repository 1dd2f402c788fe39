// The desktop's input as the handset's: mouse and fingers become touches, keys become engine key codes.
#pragma once

#include "framework/MyEAGLViewController.h"

#include <SDL_events.h>

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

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
 * through the view's frame fit (MyEAGLView::fitIn) before the controller maps
 * them to the engine's logical screen: a touch that would begin in the bars
 * beside the frame is none, and one that began on the frame keeps to its
 * edge while it crosses them.
 *
 * The game sees touches only as frames find them, so a touch that began and
 * ended between two frames (a quick click, a tap) would never be seen. While
 * frames run, each touch therefore begins or ends at most once between two
 * frames: from the second change on, input waits, in the order it came, for
 * the next frame (frameDrawn). Nothing waits while no frames run.
 */
class ShellInput
{
public:
	/** The identity of the touch that the left mouse button makes. */
	static constexpr intptr_t MOUSE_IDENTITY = -1;

	explicit ShellInput(AppController& controller);

	/** Handles one input event; false when the event is not input. */
	bool handle(const SDL_Event& event);

	/** A frame has been drawn: hands over the input that waited for it, up to a touch's next second change. */
	void frameDrawn();

	/** Hands over the input still waiting, then ends every touch still down, as cancelled (the window lost the focus). */
	void cancelAllTouches();

	/** How many touches are down. */
	int touchesDown() const { return static_cast<int>(m_down.size()); }

private:
	AppController& m_controller;
	/** The touches down as SDL reported them, with their last position (input that waits included). */
	std::map<intptr_t, MyEAGLViewController::Touch> m_down;

	enum Phase
	{
		BEGAN,
		MOVED,
		ENDED,
		KEY_DOWN,
		KEY_UP
	};
	/** One input for the application: a touch's phase, or a key's press or release. */
	struct Input
	{
		Phase phase;
		MyEAGLViewController::Touch touch;
		int keyCode;
	};
	/** Input that waits for the next frame, in the order it came. */
	std::deque<Input> m_waiting;
	/** The touches that began or ended since the last frame. */
	std::vector<intptr_t> m_changed;

	/**
	 * The touch at a window position (in window pixels), in portrait points;
	 * false when the position lies in the bars beside the frame (the touch is
	 * then at the nearest point of the frame's edge).
	 */
	bool touchAt(intptr_t identity, float windowX, float windowY, MyEAGLViewController::Touch& touch) const;
	/** The mouse or a finger at a window position: a touch begins, moves or ends there. */
	void pointer(Phase phase, intptr_t identity, float windowX, float windowY);
	void submitTouch(Phase phase, const MyEAGLViewController::Touch& touch);
	void key(SDL_Keycode key, bool down);
	/** Hands input over now, or makes it wait for the next frame. */
	void submit(const Input& input);
	/** Whether input would change a touch a second time since the last frame. */
	bool mustWait(const Input& input) const;
	void deliver(const Input& input);
	void deliverWaiting();
};

} // framework
