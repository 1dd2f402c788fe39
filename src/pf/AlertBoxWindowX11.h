// The alert box's window on an X display, shown by the dialog program in a process of its own.
#pragma once

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "pf/ChildProgram.h"

#include <memory>
#include <string>
#include <vector>

namespace pf
{

/**
 * A box with a title, a message and one to three buttons over a window of an
 * X display. The dialog program (src/alertbox_dialog) draws and runs it in a
 * process of its own, started clean (pf/ChildProgram.h), with a connection of
 * its own, so the game never waits for it: the game asks now and then
 * whether it has answered and plays on meanwhile. The texts go to it over the
 * socket, the pressed button comes back the same way, whatever SIGCHLD's
 * setting. The box ends on a button, its window closed or destroyed, the
 * window it sits over destroyed, an X error, its display lost; also when the
 * object is released and when the game's process ends.
 */
class AlertBoxWindowX11 : public lang::Object
{
public:
	/** answer() while the box is open. */
	static constexpr int OPEN = -1;
	/** answer() once the box ended without a button: closed, its window or display gone, an X error, killed. */
	static constexpr int CLOSED = -2;

	/** The dialog program's name in the modules folder. */
	static const char* const PROGRAM;

	/**
	 * Starts the box over the window parent (an X window id) of the display
	 * named display: centred across it and a third of the way down, inside
	 * the screen. Null when there is no button or more than three, a text is
	 * beyond what the program takes, or the program cannot be started (the
	 * reason then goes to standard error).
	 */
	static lang::Ptr<AlertBoxWindowX11> open(const std::string& display, unsigned long parent,
		const std::string& title, const std::string& message, const std::vector<std::string>& buttons);

	/** The pressed button's index once the box has closed, CLOSED, or OPEN while it is open; never waits. */
	int answer();

	/** Ends the box's process when it is still open. */
	~AlertBoxWindowX11() override;

private:
	AlertBoxWindowX11(std::unique_ptr<ChildProgram> program, std::string request, int buttons);

	/** Sends what the socket takes of the request; false once the program is gone. */
	bool send();
	int end(int answer);

	std::unique_ptr<ChildProgram> m_program;
	/** The request's bytes, sent as the socket takes them: a long message need not fit its buffer. */
	std::string m_request;
	size_t m_sent;
	int m_buttons;
	int m_answer;

	AlertBoxWindowX11(const AlertBoxWindowX11&) = delete;
	AlertBoxWindowX11& operator=(const AlertBoxWindowX11&) = delete;
};

} // pf
