// The alert box's window on an X display, run by a process forked for it that leaves only through _exit.
#pragma once

#include "lang/Object.h"
#include "lang/Ptr.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace pf
{

/**
 * A box with a title, a message and one to three buttons over a window of an
 * X display. A process forked for it draws and runs it with a connection of
 * its own, so the game never waits for it: the game asks now and then
 * whether it has answered and plays on meanwhile. That process is a copy of
 * the game and leaves through _exit on every path (a button, its window
 * closed or destroyed, the window it sits over destroyed, an X error, its
 * display lost), so none of the game's exit handlers run in it. It also ends
 * when the object is released and when the game's process ends. Its look is
 * AlertBoxLookX11's.
 */
class AlertBoxWindowX11 : public lang::Object
{
public:
	/** answer() while the box is open. */
	static constexpr int OPEN = -1;
	/** answer() once the box ended without a button: closed, its window or display gone, an X error, killed. */
	static constexpr int CLOSED = -2;

	/** The most buttons a box has. */
	static constexpr int MAX_BUTTONS = 3;

	/**
	 * Starts the box over the window parent (an X window id) of the display
	 * named display: centred across it and a third of the way down, inside
	 * the screen. Null when there is no button or no process can be started.
	 */
	static lang::Ptr<AlertBoxWindowX11> open(const std::string& display, unsigned long parent,
		const std::string& title, const std::string& message, const std::vector<std::string>& buttons);

	/** The pressed button's index once the box has closed, CLOSED, or OPEN while it is open; never waits. */
	int answer();

	/** Ends the box's process when it is still open. */
	~AlertBoxWindowX11() override;

private:
	AlertBoxWindowX11(pid_t pid, int buttons);

	pid_t m_pid;
	int m_buttons;
	int m_answer;

	AlertBoxWindowX11(const AlertBoxWindowX11&) = delete;
	AlertBoxWindowX11& operator=(const AlertBoxWindowX11&) = delete;
};

} // pf
