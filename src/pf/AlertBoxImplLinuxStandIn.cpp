// The alert box's platform half on Linux desktops: SDL's modal message box over the game, replaceable for tests.
#include "pf/AlertBoxImpl.h"

#include "pf/AlertBox.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

#include <atomic>
#include <vector>

namespace pf
{

namespace
{
std::atomic<AlertBoxImpl::MessageBox> s_box{&AlertBoxImpl::showSystemBox};

/**
 * The window SDL's box is placed over. SDL centres the box across its parent
 * window and a third of the way down, from the parent's place in its own
 * parent plus the parent's place on the screen: right where a window manager
 * frames the window (the place in the frame is small), but counted twice
 * where the window sits straight on the screen's root window, with no window
 * manager (or one that does not frame). There an unmapped input-only child
 * spanning the game window stands in as the parent: its place in its parent
 * is 0, 0, and its place on the screen the game window's.
 */
class BoxParent
{
public:
	explicit BoxParent(SDL_Window* window) : m_window(window), m_standIn(nullptr), m_display(nullptr), m_child(0)
	{
		SDL_SysWMinfo info;
		SDL_VERSION(&info.version);
		if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
			return;
		Display* display = info.info.x11.display;
		const Window game = info.info.x11.window;
		Window root = 0, parent = 0;
		Window* children = nullptr;
		unsigned count = 0;
		XWindowAttributes attributes;
		if (!XQueryTree(display, game, &root, &parent, &children, &count))
			return;
		if (children)
			XFree(children);
		if (parent != root || !XGetWindowAttributes(display, game, &attributes))
			return;
		m_display = display;
		m_child = XCreateWindow(display, game, 0, 0, attributes.width, attributes.height, 0, CopyFromParent,
			InputOnly, CopyFromParent, 0, nullptr);
		// The box is made by a process of its own with a connection of its own: the child must exist first.
		XSync(display, False);
		m_standIn = SDL_CreateWindowFrom(reinterpret_cast<const void*>(m_child));
	}

	~BoxParent()
	{
		if (m_standIn)
			SDL_DestroyWindow(m_standIn);
		if (m_child)
		{
			XDestroyWindow(m_display, m_child);
			XFlush(m_display);
		}
	}

	SDL_Window* window() const { return m_standIn ? m_standIn : m_window; }

private:
	SDL_Window* m_window;
	SDL_Window* m_standIn;
	Display* m_display;
	Window m_child;

	BoxParent(const BoxParent&) = delete;
	BoxParent& operator=(const BoxParent&) = delete;
};
} // namespace

void AlertBoxImpl::setMessageBox(MessageBox box)
{
	s_box.store(box ? box : &AlertBoxImpl::showSystemBox);
}

int AlertBoxImpl::showSystemBox(const char* title, const char* message, const char* const* buttons, int count)
{
	std::vector<SDL_MessageBoxButtonData> data(count);
	for (int i = 0; i < count; ++i)
	{
		// SDL lays buttons out as it likes; the id carries the index, so the answer does not depend on the layout.
		data[i].flags = 0;
		data[i].buttonid = i;
		data[i].text = buttons[i];
	}
	data[0].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
	data[count - 1].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
	SDL_MessageBoxData box = {};
	box.flags = SDL_MESSAGEBOX_INFORMATION;
	const BoxParent parent(SDL_GL_GetCurrentWindow());
	box.window = parent.window();
	box.title = title;
	box.message = message;
	box.numbuttons = count;
	box.buttons = data.data();
	int pressed = -1;
	if (SDL_ShowMessageBox(&box, &pressed) != 0)
		return NO_BOX;  // no display to show it on: the caller's own popup takes over
	return pressed;
}

int AlertBoxImpl::show(const lang::String& title, const lang::String& message, int type)
{
	const char* const* titles = nullptr;
	const int count = buttonsOf(type, &titles);
	const int pressed = s_box.load()(title.c_str(), message.c_str(), titles, count);
	if (pressed == NO_BOX)
		return AlertBox::RESULT_NO_SYSTEM_BOX;
	return resultOf(type, pressed);
}

} // pf
