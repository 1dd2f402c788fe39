// The soak's X connection: the game's windows on the soak's server, input into them, pings and force-closes.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace soak
{

/**
 * The game's windows are the windows on the root whose clients run in the
 * game's processes (the game, a dialog, a page's process), told by the
 * server's own record of each client's process (the X-Resource extension),
 * not by what a window says of itself: not every window names its process.
 * Requests about a window that has just gone fail quietly: windows come
 * and go while the soak plays.
 */
class GameWindows
{
public:
	struct Place
	{
		Window window;
		int x, y, width, height;
		/** The process of the window's client; 0 when the server does not know it. */
		pid_t owner;
		/** Mapped, drawn and on the screen: a window a player sees and clicks. */
		bool shown;
	};

	explicit GameWindows(const std::string& display);
	~GameWindows();
	GameWindows(const GameWindows&) = delete;
	GameWindows& operator=(const GameWindows&) = delete;

	bool ok() const { return m_display != nullptr; }
	/** Whether the connection broke (the server went away). */
	static bool broken();

	/**
	 * The windows on the root, bottom to top, shown or not (a toolkit's hidden windows are unmapped, or
	 * mapped off the screen), with their places and processes.
	 */
	std::vector<Place> windows();

	void click(int x, int y, int button);
	void press(int x, int y);
	void moveTo(int x, int y);
	void release(int x, int y);
	/** Presses and releases the key of a key symbol. */
	void key(KeySym symbol);
	void resize(Window window, int width, int height);
	/** Destroys the window from outside, as a window manager's force-close does. */
	void destroy(Window window);
	/** Closes the X connection of the window's client, as xkill does: every window of that client goes. */
	void killClient(Window window);

	/** Asks the window's client to answer a ping (_NET_WM_PING), where it takes part in pings; false else. */
	bool ping(Window window, unsigned long serial);
	/** The serials of the pings answered since the last call. */
	std::vector<unsigned long> answeredPings();

	/** Sends what is queued. */
	void flush();

	/** The process of the client that made the window; 0 when it is gone or the server cannot tell. */
	pid_t ownerOf(Window window);

private:
	Display* m_display;
	Window m_root;
	Atom m_protocols;
	Atom m_ping;
};

} // soak
