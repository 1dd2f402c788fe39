// The soak's X connection: the game's windows on the soak's server, input into them, pings and force-closes.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace soak
{

/**
 * Every client of the soak's server but the soak is the game or a process
 * it started (a dialog, a web view), so the game's windows are the viewable
 * windows on the root. Requests about a window that has just gone fail
 * quietly: windows come and go while the soak plays.
 */
class GameWindows
{
public:
	struct Place
	{
		Window window;
		int x, y, width, height;
	};

	explicit GameWindows(const std::string& display);
	~GameWindows();
	GameWindows(const GameWindows&) = delete;
	GameWindows& operator=(const GameWindows&) = delete;

	bool ok() const { return m_display != nullptr; }
	/** Whether the connection broke (the server went away). */
	static bool broken();

	/** The viewable windows on the root, bottom to top, with their places on the screen. */
	std::vector<Place> viewable();
	/** The process id the window's client gives (_NET_WM_PID); 0 when it gives none. */
	long pidOf(Window window);
	/** Whether window is still one of them. */
	bool isViewable(Window window);

	void click(int x, int y, int button);
	void press(int x, int y);
	void moveTo(int x, int y);
	void release(int x, int y);
	/** Presses and releases the key of a key symbol. */
	void key(KeySym symbol);
	void resize(Window window, int width, int height);
	/** Destroys the window from outside, as a window manager's force-close does. */
	void destroy(Window window);

	/** Asks the window's client to answer a ping (_NET_WM_PING), where it takes part in pings; false else. */
	bool ping(Window window, unsigned long serial);
	/** The serials of the pings answered since the last call. */
	std::vector<unsigned long> answeredPings();

	/** Sends what is queued. */
	void flush();

private:
	Display* m_display;
	Window m_root;
	Atom m_protocols;
	Atom m_ping;
	Atom m_pid;
};

} // soak
