// The alert box's platform half on Linux desktops: a box of its own over the game's X window, replaceable for tests.
#include "pf/AlertBoxImpl.h"

#include "pf/AlertBox.h"
#include "pf/AlertBoxWindowX11.h"
#include "pf/MainThreadQueue.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

#include <atomic>
#include <string>
#include <vector>

namespace pf
{

namespace
{
/** Null: the platform's box. */
std::atomic<AlertBoxImpl::MessageBox> s_box{nullptr};

/** The X display's name and the id of the window the game draws in; false where its video is not on X. */
bool gameWindowOnX(std::string* display, unsigned long* window)
{
	SDL_Window* game = SDL_GL_GetCurrentWindow();
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!game || !SDL_GetWindowWMInfo(game, &info) || info.subsystem != SDL_SYSWM_X11)
		return false;
	*display = DisplayString(info.info.x11.display);
	*window = info.info.x11.window;
	return true;
}
} // namespace

void AlertBoxImpl::setMessageBox(MessageBox box)
{
	s_box.store(box);
}

int AlertBoxImpl::show(const lang::String& title, const lang::String& message, int type, Closed closed)
{
	const char* const* titles = nullptr;
	const int count = buttonsOf(type, &titles);
	if (const MessageBox replaced = s_box.load())
	{
		const int pressed = replaced(title.c_str(), message.c_str(), titles, count);
		const int code = pressed == NO_BOX ? AlertBox::RESULT_NO_SYSTEM_BOX : resultOf(type, pressed);
		if (closed)
			closed(code);
		return code;
	}
	// The box runs in a process of its own, so nothing here waits for it: the shell's loop asks it between
	// frames whether it has answered.
	std::string display;
	unsigned long window = 0;
	lang::Ptr<AlertBoxWindowX11> box;
	if (gameWindowOnX(&display, &window))
		box = AlertBoxWindowX11::open(display, window, title.c_str(), message.c_str(),
			std::vector<std::string>(titles, titles + count));
	if (!box)
	{
		// No display to show it on (headless, or not on X): the caller's own popup takes over.
		if (closed)
			closed(AlertBox::RESULT_NO_SYSTEM_BOX);
		return AlertBox::RESULT_NO_SYSTEM_BOX;
	}
	MainThreadQueue::addTicker([box, type, closed] {
		const int pressed = box->answer();
		if (pressed == AlertBoxWindowX11::OPEN)
			return true;
		// Closed without a button (negative): the set's last code, as a dismissed box answers.
		if (closed)
			closed(resultOf(type, pressed));
		return false;
	});
	return AlertBox::RESULT_OPEN;
}

} // pf
