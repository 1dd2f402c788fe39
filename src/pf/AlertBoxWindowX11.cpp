// The alert box's window on an X display, shown by the dialog program in a process of its own.
#include "pf/AlertBoxWindowX11.h"

#include "pf/AlertBoxDialogStatus.h"
#include "pf/AlertBoxRequest.h"

#include <cerrno>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace pf
{

namespace
{
/**
 * How long the process of a box whose socket ended may take to be gone: a process's descriptors close
 * as it ends, so this is a moment.
 */
const int END_WAIT_MS = 1000;

/**
 * Whether the dialog program ended by design (pressed, or closed from outside: its window or the one it
 * sits over destroyed, an X error, its display lost).
 */
bool endedByDesign(const ChildProgram& program)
{
	for (const int status : {DIALOG_ANSWERED, DIALOG_CLOSED, DIALOG_X_ERROR, DIALOG_DISPLAY_LOST})
	{
		if (program.exitedWith(status))
			return true;
	}
	return false;
}
} // namespace

const char* const AlertBoxWindowX11::PROGRAM = "alertbox-dialog";

lang::Ptr<AlertBoxWindowX11> AlertBoxWindowX11::open(const std::string& display, unsigned long parent,
	const std::string& title, const std::string& message, const std::vector<std::string>& buttons)
{
	AlertBoxRequest request;
	request.display = display;
	request.parent = parent;
	request.title = title;
	request.message = message;
	request.buttons = buttons;
	if (!request.fits())
		return nullptr;
	lang::String error;
	// Its standard error is the game's: what goes wrong in it is seen where the game's own lines are.
	std::unique_ptr<ChildProgram> program =
		ChildProgram::start(PROGRAM, {std::to_string(getpid())}, ChildProgram::Output::KEEP, &error);
	if (!program)
	{
		fprintf(stderr, "%s\n", error.c_str());
		return nullptr;
	}
	lang::Ptr<AlertBoxWindowX11> box =
		new AlertBoxWindowX11(std::move(program), request.encode(), static_cast<int>(buttons.size()));
	box->send();
	return box;
}

AlertBoxWindowX11::AlertBoxWindowX11(std::unique_ptr<ChildProgram> program, std::string request, int buttons)
	: m_program(std::move(program)), m_request(std::move(request)), m_sent(0), m_buttons(buttons), m_answer(OPEN)
{
}

AlertBoxWindowX11::~AlertBoxWindowX11() {}

bool AlertBoxWindowX11::send()
{
	while (m_sent < m_request.size())
	{
		// No SIGPIPE where the program is gone: the failure says so.
		const ssize_t sent = ::send(m_program->channel(), m_request.data() + m_sent, m_request.size() - m_sent,
			MSG_NOSIGNAL);
		if (sent < 0 && errno == EINTR)
			continue;
		if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
			return true;
		if (sent <= 0)
			return false;
		m_sent += static_cast<size_t>(sent);
	}
	return true;
}

int AlertBoxWindowX11::end(int answer)
{
	m_answer = answer;
	// A box that ended with no answer ended of itself: a crash, a sanitizer's report, a failure of the
	// program's own is said in one line, as a page's is; a close by design is a dismissal, and says nothing.
	if (answer == CLOSED && m_program->waitForEnd(END_WAIT_MS))
	{
		const std::string how = m_program->howItEnded();
		if (!how.empty() && !endedByDesign(*m_program))
			fprintf(stderr, "A message box closed: its process %s\n", how.c_str());
	}
	m_program.reset(); // kills it where it still runs, and reaps it
	m_request.clear();
	return m_answer;
}

int AlertBoxWindowX11::answer()
{
	if (m_answer != OPEN)
		return m_answer;
	if (!send())
		return end(CLOSED);
	unsigned char index = 0;
	const ssize_t got = read(m_program->channel(), &index, 1);
	if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
		return OPEN;
	// One byte is the pressed button; the end of the socket without it, a box closed without one.
	return end(got == 1 && index < m_buttons ? index : CLOSED);
}

} // pf
