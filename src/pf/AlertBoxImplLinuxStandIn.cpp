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
#include <utility>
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

/** A box open in its own process, asked between frames whether it has answered. */
class OpenBoxX11 : public AlertBoxImpl::Open
{
public:
	OpenBoxX11(const lang::Ptr<AlertBoxWindowX11>& window, int type, AlertBoxImpl::Closed closed)
		: m_window(window), m_type(type), m_closed(std::move(closed))
	{
	}

	bool isOpen() const override { return m_window; }

	void close() override
	{
		m_window.release(); // ends the box's process
		m_closed = nullptr;
		m_held.release();
	}

	/** The queue's ticker: true while the box is open. */
	bool tick()
	{
		if (!m_window)
			return false;
		const int pressed = m_window->answer();
		if (pressed == AlertBoxWindowX11::OPEN)
			return true;
		m_window.release();
		// Taken out first: the listener may close this box or let go of what holds it.
		const AlertBoxImpl::Closed closed = std::move(m_closed);
		const lang::Ptr<lang::Object> held = std::move(m_held);
		m_closed = nullptr;
		// Closed without a button (negative): the set's last code, as a dismissed box answers.
		if (closed)
			closed(AlertBoxImpl::resultOf(m_type, pressed));
		return false;
	}

private:
	lang::Ptr<AlertBoxWindowX11> m_window;
	int m_type;
	AlertBoxImpl::Closed m_closed;
};
} // namespace

void AlertBoxImpl::setMessageBox(MessageBox box)
{
	s_box.store(box);
}

int AlertBoxImpl::show(
	const lang::String& title, const lang::String& message, int type, Closed closed, lang::Ptr<Open>* open)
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
	const lang::Ptr<OpenBoxX11> shown = new OpenBoxX11(box, type, std::move(closed));
	MainThreadQueue::addTicker([shown] { return shown->tick(); });
	if (open)
		*open = shown;
	return AlertBox::RESULT_OPEN;
}

} // pf
