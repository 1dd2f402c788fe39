// An Xvfb of the soak's own, with no window manager: the game's windows sit straight on its root.
#pragma once

#include <string>
#include <sys/types.h>

namespace soak
{

class XServer
{
public:
	/** How long Xvfb may take to accept clients. */
	static constexpr int START_SECONDS = 20;
	static constexpr int WIDTH = 1280;
	static constexpr int HEIGHT = 1024;

	/** Starts Xvfb on a display it picks itself; ok() tells whether it accepts clients. */
	XServer();
	/** Ends the server. */
	~XServer();
	XServer(const XServer&) = delete;
	XServer& operator=(const XServer&) = delete;

	bool ok() const { return !m_display.empty(); }
	/** ":N". */
	const std::string& display() const { return m_display; }
	/** Whether the server still runs. */
	bool alive();

private:
	pid_t m_pid;
	std::string m_display;
};

} // soak
