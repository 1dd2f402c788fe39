// The desktop's input as the handset's: mouse and fingers become touches, keys become engine key codes.
#include "framework/ShellInput.h"

#include "framework/App.h"
#include "framework/AppController.h"
#include "framework/MyEAGLView.h"

#include <SDL.h>

#include <algorithm>

namespace framework
{

namespace
{
// Maps a run of consecutive SDL key codes onto consecutive engine codes.
struct KeyRange
{
	SDL_Keycode first;
	SDL_Keycode last;
	int code;
};

/** Runs of SDL keys that map onto runs of engine codes. */
const KeyRange KEY_RANGES[] = {
	{SDLK_a, SDLK_z, App::KEY_A},
	{SDLK_0, SDLK_9, App::KEY_0},
	{SDLK_F1, SDLK_F12, App::KEY_F1},
};

struct KeyPair
{
	SDL_Keycode key;
	int code;
};

// Several SDL keys may share one engine code; for example, both shift keys give KEY_SHIFT.
const KeyPair KEY_PAIRS[] = {
	{SDLK_PAGEDOWN, App::KEY_PAGEDOWN}, {SDLK_PAGEUP, App::KEY_PAGEUP}, {SDLK_HOME, App::KEY_HOME},
	{SDLK_END, App::KEY_END}, {SDLK_INSERT, App::KEY_INSERT}, {SDLK_DELETE, App::KEY_DELETE},
	{SDLK_RETURN, App::KEY_RETURN}, {SDLK_KP_ENTER, App::KEY_RETURN}, {SDLK_LSHIFT, App::KEY_SHIFT},
	{SDLK_RSHIFT, App::KEY_SHIFT}, {SDLK_LCTRL, App::KEY_CONTROL}, {SDLK_RCTRL, App::KEY_CONTROL},
	{SDLK_TAB, App::KEY_TAB}, {SDLK_SPACE, App::KEY_SPACE}, {SDLK_BACKSPACE, App::KEY_BACKSPACE},
	{SDLK_PAUSE, App::KEY_PAUSE}, {SDLK_ESCAPE, App::KEY_ESCAPE},
	{SDLK_LEFT, App::KEY_LEFT}, {SDLK_RIGHT, App::KEY_RIGHT}, {SDLK_UP, App::KEY_UP}, {SDLK_DOWN, App::KEY_DOWN},
	{SDLK_KP_MULTIPLY, App::KEY_MULTIPLY}, {SDLK_KP_DIVIDE, App::KEY_DIVIDE}, {SDLK_ASTERISK, App::KEY_ASTERISK},
	{SDLK_HASH, App::KEY_HASH}, {SDLK_CLEAR, App::KEY_CLEAR},
	// The handset's volume buttons sit on + and - (and the keyboard's own volume keys).
	{SDLK_PLUS, App::KEY_VOLUME_UP}, {SDLK_EQUALS, App::KEY_VOLUME_UP}, {SDLK_KP_PLUS, App::KEY_VOLUME_UP},
	{SDLK_VOLUMEUP, App::KEY_VOLUME_UP}, {SDLK_MINUS, App::KEY_VOLUME_DOWN}, {SDLK_KP_MINUS, App::KEY_VOLUME_DOWN},
	{SDLK_VOLUMEDOWN, App::KEY_VOLUME_DOWN},
	{SDLK_AC_BACK, App::KEY_BACK}, {SDLK_MENU, App::KEY_MENU}, {SDLK_APPLICATION, App::KEY_MENU},
	{SDLK_LALT, App::KEY_ALT}, {SDLK_RALT, App::KEY_ALT},
};
} // namespace

// Ranges are checked before pairs. Inside a range the offset carries over: SDLK_c is SDLK_a + 2,
// so it gives KEY_A + 2.
int keyCodeForSdlKey(SDL_Keycode key)
{
	for (const KeyRange& range : KEY_RANGES)
	{
		if (key >= range.first && key <= range.last)
			return range.code + (key - range.first);
	}
	for (const KeyPair& pair : KEY_PAIRS)
	{
		if (pair.key == key)
			return pair.code;
	}
	return -1;
}

ShellInput::ShellInput(AppController& controller) : m_controller(controller)
{
}

bool ShellInput::touchAt(intptr_t identity, float windowX, float windowY, MyEAGLViewController::Touch& touch) const
{
	touch = {identity, windowX, windowY};
	MyEAGLView* view = m_controller.getView();
	SDL_Window* window = m_controller.getWindow();
	// Without a view or window, the window position is used as points unchanged, and the touch
	// counts as on the frame.
	if (!view || !window)
		return true;
	int width, height;
	SDL_GetWindowSize(window, &width, &height);
	// The pointer goes back through the transform the frame is drawn with, to the screen's points.
	float u, v;
	const bool onFrame = view->fitIn(width, height).portraitFromWindow(windowX, windowY, u, v);
	// u and v are scaled by the portrait bounds: u of 0.5 on a 320-point-wide screen gives x 160.
	touch.x = u * float(view->getBoundsWidth());
	touch.y = v * float(view->getBoundsHeight());
	return onFrame;
}

void ShellInput::pointer(Phase phase, intptr_t identity, float windowX, float windowY)
{
	MyEAGLViewController::Touch touch;
	// A touch begins only on the frame; one that began there keeps to its edge across the bars.
	if (touchAt(identity, windowX, windowY, touch) || phase != BEGAN)
		submitTouch(phase, touch);
}

void ShellInput::submitTouch(Phase phase, const MyEAGLViewController::Touch& touch)
{
	// m_down changes when input is submitted, not when it is delivered. This keeps handle's checks
	// of which touches are down in step with SDL, even while input waits.
	if (phase == ENDED)
		m_down.erase(touch.identity);
	else
		m_down[touch.identity] = touch;
	submit({phase, touch, 0});
}

void ShellInput::key(SDL_Keycode sdlKey, bool down)
{
	const int code = keyCodeForSdlKey(sdlKey);
	// Codes outside 0 to KEY_COUNT - 1 are dropped, along with keys that have no mapping.
	if (code >= 0 && code < App::KEY_COUNT)
		submit({down ? KEY_DOWN : KEY_UP, MyEAGLViewController::Touch(), code});
}

bool ShellInput::mustWait(const Input& input) const
{
	// Only a begin or an end counts as a change. A move never waits on its own account, but it
	// does queue behind input that is already waiting.
	return (input.phase == BEGAN || input.phase == ENDED) &&
		std::find(m_changed.begin(), m_changed.end(), input.touch.identity) != m_changed.end();
}

void ShellInput::submit(const Input& input)
{
	// No frame will come to clear m_changed or flush the queue. So waiting input goes first, which
	// keeps the order, and the changes are forgotten.
	if (!m_controller.isPumpRunning())
	{
		// No frame would come to hand waiting input over: all of it goes now, as it comes.
		deliverWaiting();
		deliver(input);
		m_changed.clear();
	}
	else if (m_waiting.empty() && !mustWait(input))
		deliver(input);
	else
		m_waiting.push_back(input);
}

void ShellInput::deliver(const Input& input)
{
	if (input.phase == KEY_DOWN || input.phase == KEY_UP)
	{
		App* app = App::getInstance();
		if (!app)
			return;
		app->setKeyState(input.keyCode, input.phase == KEY_DOWN);
		if (input.phase == KEY_DOWN)
			app->keyDown(input.keyCode);
		else
			app->keyUp(input.keyCode);
		return;
	}
	// Changes are recorded when delivered, so mustWait counts what the game has actually received
	// since the last frame. The record is kept even when no controller is there to take the touch.
	if (input.phase != MOVED)
		m_changed.push_back(input.touch.identity);
	MyEAGLViewController* controller = m_controller.getViewController();
	if (!controller)
		return;
	if (input.phase == BEGAN)
		controller->touchesBegan(&input.touch, 1);
	else if (input.phase == MOVED)
		controller->touchesMoved(&input.touch, 1);
	else
		controller->touchesEnded(&input.touch, 1);
}

void ShellInput::deliverWaiting()
{
	for (; !m_waiting.empty(); m_waiting.pop_front())
		deliver(m_waiting.front());
}

void ShellInput::frameDrawn()
{
	// For a click between two frames, the down is delivered at once and the up waits. Here the
	// changes are cleared and the up is delivered. The loop stops at the first input that would be
	// a second change, which keeps the order.
	m_changed.clear();
	for (; !m_waiting.empty() && !mustWait(m_waiting.front()); m_waiting.pop_front())
		deliver(m_waiting.front());
}

void ShellInput::cancelAllTouches()
{
	// Waiting input is delivered first, so the cancels come after everything that came before
	// them.
	deliverWaiting();
	m_changed.clear();
	MyEAGLViewController* controller = m_controller.getViewController();
	std::map<intptr_t, MyEAGLViewController::Touch> down;
	// m_down is emptied before the controller is called. The cancels go straight to the
	// controller, so they bypass submit and m_changed.
	down.swap(m_down);
	for (const auto& entry : down)
	{
		if (controller)
			controller->touchesCancelled(&entry.second, 1);
	}
}

bool ShellInput::handle(const SDL_Event& event)
{
	switch (event.type)
	{
	case SDL_MOUSEBUTTONDOWN:
		// Mouse events that SDL makes from touches are skipped, since the finger events already
		// carry those touches. A second press while the mouse touch is down is ignored.
		if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID &&
			!m_down.count(MOUSE_IDENTITY))
			pointer(BEGAN, MOUSE_IDENTITY, float(event.button.x), float(event.button.y));
		return true;
	case SDL_MOUSEMOTION:
		// Motion counts only while the button is down; a hover makes no touch.
		if (event.motion.which != SDL_TOUCH_MOUSEID && m_down.count(MOUSE_IDENTITY))
			pointer(MOVED, MOUSE_IDENTITY, float(event.motion.x), float(event.motion.y));
		return true;
	case SDL_MOUSEBUTTONUP:
		if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID &&
			m_down.count(MOUSE_IDENTITY))
			pointer(ENDED, MOUSE_IDENTITY, float(event.button.x), float(event.button.y));
		return true;
	case SDL_FINGERDOWN:
	case SDL_FINGERMOTION:
	case SDL_FINGERUP:
	{
		// Finger positions are fractions of the window.
		int width = 0, height = 0;
		if (SDL_Window* window = m_controller.getWindow())
			SDL_GetWindowSize(window, &width, &height);
		const intptr_t identity = static_cast<intptr_t>(event.tfinger.fingerId);
		const float x = event.tfinger.x * float(width);
		const float y = event.tfinger.y * float(height);
		const bool isDown = m_down.count(identity) != 0;
		if (event.type == SDL_FINGERUP)
		{
			// A finger that never began a touch, such as one that went down in the bars, ends
			// nothing.
			if (isDown)
				pointer(ENDED, identity, x, y);
		}
		else
			pointer(isDown ? MOVED : BEGAN, identity, x, y);
		return true;
	}
	case SDL_KEYDOWN:
		// Key repeats are skipped so that a held key gives one keyDown. A release is always passed
		// on.
		if (!event.key.repeat)
			key(event.key.keysym.sym, true);
		return true;
	case SDL_KEYUP:
		key(event.key.keysym.sym, false);
		return true;
	default:
		// Other events are not input, and false leaves them to the caller.
		return false;
	}
}

} // framework
