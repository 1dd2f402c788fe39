// An Xvfb of the soak's own, with no window manager: the game's windows sit straight on its root.
#include "XServer.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace soak
{

XServer::XServer() : m_pid(-1)
{
	int ready[2];
	if (pipe(ready) != 0)
		return;
	const std::string fd = std::to_string(ready[1]);
	const std::string screen = std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + "x24";
	const pid_t soak = getpid();
	m_pid = fork();
	if (m_pid == 0)
	{
		close(ready[0]);
		const int quiet = open("/dev/null", O_WRONLY);
		dup2(quiet, STDOUT_FILENO);
		dup2(quiet, STDERR_FILENO);
		// A group of its own: a terminal's interrupt reaches the soak, which ends the server itself, and the
		// server ends with the soak however the soak ends.
		setpgid(0, 0);
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		if (getppid() != soak)
			_exit(127);
		execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
			static_cast<char*>(nullptr));
		_exit(127);
	}
	close(ready[1]);
	// Xvfb writes its display number once it accepts clients.
	std::string number;
	pollfd in = {ready[0], POLLIN, 0};
	char c = 0;
	while (m_pid > 0 && poll(&in, 1, START_SECONDS * 1000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
		number += c;
	close(ready[0]);
	if (!number.empty() && c == '\n')
		m_display = ":" + number;
}

XServer::~XServer()
{
	if (m_pid <= 0)
		return;
	kill(m_pid, SIGTERM);
	waitpid(m_pid, nullptr, 0);
}

bool XServer::alive()
{
	return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0;
}

} // soak
