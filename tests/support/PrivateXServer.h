// An X server of the test's own (Xvfb, no window manager) that it may also end, and the windows on it.
#pragma once

// Before Xlib, whose macros (None, Bool, ...) would break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport
{

/**
 * In a child just forked: it gets signal when the test's process ends, however that ends (a kill
 * included), so nothing a test started outlives it. Only system calls: it runs between fork and exec.
 */
inline void endWithTest(pid_t test, int signal)
{
	prctl(PR_SET_PDEATHSIG, signal);
	// The test may have ended before the call.
	if (getppid() != test)
		_exit(127);
}

/** The test's own requests about another client's windows fail when those vanish meanwhile: no test failure. */
inline int ignoreXError(Display*, XErrorEvent*)
{
	return 0;
}

/** The first line that fd gives, waiting up to ms for each character, without its end; empty when none came whole. */
inline std::string lineFrom(int fd, int ms)
{
	std::string line;
	pollfd in = {fd, POLLIN, 0};
	char c = 0;
	while (poll(&in, 1, ms) > 0 && read(fd, &c, 1) == 1 && c != '\n')
		line += c;
	return c == '\n' ? line : "";
}

/**
 * Starts Xvfb on a display it picks itself (-displayfd) and ends it with the
 * object. ok() tells whether it accepts clients; display() is its name
 * (":N"). Its screen is 1280 by 1024 unless the test asks for another size,
 * black where no window is, and nothing manages its windows. It does not reset when its last client leaves: a
 * reset drops every client still connecting then.
 */
class PrivateXServer
{
public:
	/** How long the server may take to accept clients. */
	static constexpr int START_MS = 10000;

	explicit PrivateXServer(int width = 1280, int height = 1024)
	{
		const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
		int ready[2];
		if (pipe(ready) != 0)
			return;
		// Only system calls between fork and exec: everything is made before.
		const std::string fd = std::to_string(ready[1]);
		const pid_t test = getpid();
		m_pid = fork();
		if (m_pid == 0)
		{
			endWithTest(test, SIGTERM);
			close(ready[0]);
			const int quiet = open("/dev/null", O_WRONLY);
			dup2(quiet, STDOUT_FILENO);
			dup2(quiet, STDERR_FILENO);
			execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", screen.c_str(), "-br",
				"-nolisten", "tcp", static_cast<char*>(nullptr));
			_exit(127);
		}
		close(ready[1]);
		// Xvfb writes its display number once it accepts clients.
		const std::string number = m_pid > 0 ? lineFrom(ready[0], START_MS) : "";
		close(ready[0]);
		if (!number.empty())
			m_display = ":" + number;
	}

	~PrivateXServer() { end(); }

	bool ok() const { return !m_display.empty(); }
	const std::string& display() const { return m_display; }

	/**
	 * A connection of the test's own, or null. Xlib's default handler would
	 * end the test at an error about a window that was gone by the time it
	 * was asked about; the test judges by the answers instead.
	 */
	Display* connect() const
	{
		XSetErrorHandler(ignoreXError);
		return XOpenDisplay(m_display.c_str());
	}

	/**
	 * Starts a program as a client of this server: DISPLAY names it, SDL's
	 * video driver is SDL's own choice (not the offscreen one of headless
	 * runs), and environment ("NAME=value") adds or replaces variables.
	 * Standard output and error go to the file output. The process id, or -1;
	 * it is killed when the test's process ends (OwnedProcess ends it sooner).
	 */
	pid_t startClient(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
		const std::string& output) const
	{
		std::vector<std::string> variables = environment;
		variables.push_back("DISPLAY=" + m_display);
		for (char** e = environ; *e; ++e)
		{
			const std::string entry = *e;
			const std::string name = entry.substr(0, entry.find('='));
			bool replaced = name == "SDL_VIDEODRIVER";
			for (const std::string& v : variables)
				replaced = replaced || v.compare(0, v.find('='), name) == 0;
			if (!replaced)
				variables.push_back(entry);
		}
		std::vector<char*> args, envp;
		for (const std::string& a : argv)
			args.push_back(const_cast<char*>(a.c_str()));
		args.push_back(nullptr);
		for (const std::string& v : variables)
			envp.push_back(const_cast<char*>(v.c_str()));
		envp.push_back(nullptr);
		// Only system calls between fork and exec: everything is made before.
		const pid_t test = getpid();
		const pid_t pid = fork();
		if (pid == 0)
		{
			endWithTest(test, SIGKILL);
			const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
			dup2(out, STDOUT_FILENO);
			dup2(out, STDERR_FILENO);
			execve(args[0], args.data(), envp.data());
			_exit(127);
		}
		return pid;
	}

	/** Ends the server now (its clients lose their connections). */
	void end()
	{
		if (m_pid <= 0)
			return;
		kill(m_pid, SIGTERM);
		waitpid(m_pid, nullptr, 0);
		m_pid = -1;
	}

	PrivateXServer(const PrivateXServer&) = delete;
	PrivateXServer& operator=(const PrivateXServer&) = delete;

private:
	pid_t m_pid = -1;
	std::string m_display;
};

/**
 * Waits up to ms for the process to end and reaps it: true with its wait
 * status in status; false when it did not end in time (it is killed then).
 */
inline bool waitForEnd(pid_t pid, int ms, int* status)
{
	const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
	while (std::chrono::steady_clock::now() < limit)
	{
		if (waitpid(pid, status, WNOHANG) == pid)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	kill(pid, SIGKILL);
	waitpid(pid, status, 0);
	return false;
}

/**
 * Waits up to ms for the process to end: its exit status, or -1 when it did
 * not end in time (it is killed then) or was ended by a signal.
 */
inline int waitForExit(pid_t pid, int ms)
{
	int status = 0;
	return (waitForEnd(pid, ms, &status) && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

/**
 * A process the test started, ended with the object whatever way the test
 * ends (a failed assertion's return included): killed and reaped, unless
 * the test waited for its end.
 */
class OwnedProcess
{
public:
	explicit OwnedProcess(pid_t pid = -1) : m_pid(pid) {}
	~OwnedProcess() { end(); }

	OwnedProcess(OwnedProcess&& other) : m_pid(other.m_pid) { other.m_pid = -1; }
	OwnedProcess& operator=(OwnedProcess&& other)
	{
		if (this != &other)
		{
			end();
			m_pid = other.m_pid;
			other.m_pid = -1;
		}
		return *this;
	}

	pid_t pid() const { return m_pid; }

	/** As testsupport::waitForExit; the process is reaped either way. */
	int waitForExit(int ms)
	{
		if (m_pid <= 0)
			return -1;
		const int status = testsupport::waitForExit(m_pid, ms);
		m_pid = -1;
		return status;
	}

	/** Kills it now and reaps it. */
	void end()
	{
		if (m_pid <= 0)
			return;
		kill(m_pid, SIGKILL);
		waitpid(m_pid, nullptr, 0);
		m_pid = -1;
	}

	OwnedProcess(const OwnedProcess&) = delete;
	OwnedProcess& operator=(const OwnedProcess&) = delete;

private:
	pid_t m_pid;
};

/** Closes the test's connection to an X server (before the server ends: Xlib would end the process then). */
struct DisplayCloser
{
	void operator()(Display* display) const { XCloseDisplay(display); }
};
typedef std::unique_ptr<Display, DisplayCloser> OwnedDisplay;

/** The first top-level window on the display that matches (display, window) -> bool, or 0. */
template <class Matches>
Window firstTopLevelWindow(Display* display, Matches matches)
{
	Window root = 0, parent = 0, found = 0;
	Window* children = nullptr;
	unsigned count = 0;
	if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
		return 0;
	for (unsigned i = 0; i < count && !found; ++i)
	{
		if (matches(display, children[i]))
			found = children[i];
	}
	if (children)
		XFree(children);
	return found;
}

/** The top-level window titled title on the display, or 0. */
inline Window topLevelWindowNamed(Display* display, const std::string& title)
{
	return firstTopLevelWindow(display, [&](Display* d, Window window) {
		// Read as bytes: the title may be kept as STRING, UTF8_STRING or COMPOUND_TEXT, all alike for ASCII.
		XTextProperty name;
		if (!XGetWMName(d, window, &name) || !name.value)
			return false;
		const bool named = title == std::string(reinterpret_cast<const char*>(name.value), name.nitems);
		XFree(name.value);
		return named;
	});
}

/** Waits up to ms for a mapped top-level window titled title; 0 when none comes. */
inline Window waitForWindow(Display* display, const std::string& title, int ms)
{
	const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
	while (std::chrono::steady_clock::now() < limit)
	{
		if (const Window window = topLevelWindowNamed(display, title))
		{
			XWindowAttributes attributes;
			if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
				return window;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return 0;
}

/** Whether the window shows more than black at that pixel (the screen is black where no window is). */
inline bool drawnAt(Display* display, Window window, int x, int y)
{
	XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
	if (!image)
		return false;
	const unsigned long pixel = XGetPixel(image, 0, 0);
	XDestroyImage(image);
	return (pixel & 0xFFFFFF) != 0;
}

/** Asks a window to close, as a window manager's close button does (WM_DELETE_WINDOW). */
inline void askToClose(Display* display, Window window)
{
	XEvent event;
	std::memset(&event, 0, sizeof(event));
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
	XSendEvent(display, window, False, NoEventMask, &event);
	XFlush(display);
}

/** Sends a key's press to a window, as the server would send it to the window with the focus. */
inline void pressKey(Display* display, Window window, KeySym key)
{
	XEvent event;
	std::memset(&event, 0, sizeof(event));
	event.xkey.type = KeyPress;
	event.xkey.display = display;
	event.xkey.window = window;
	event.xkey.root = DefaultRootWindow(display);
	event.xkey.same_screen = True;
	event.xkey.keycode = XKeysymToKeycode(display, key);
	XSendEvent(display, window, False, NoEventMask, &event);
	XFlush(display);
}

/** Where a window's inside is on the screen, and its size. */
struct ScreenRect
{
	int x = 0;
	int y = 0;
	int width = 0;
	int height = 0;
};

inline ScreenRect screenRectOf(Display* display, Window window)
{
	ScreenRect rect;
	XWindowAttributes attributes;
	Window child = 0;
	if (XGetWindowAttributes(display, window, &attributes))
	{
		rect.width = attributes.width;
		rect.height = attributes.height;
		XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rect.x, &rect.y, &child);
	}
	return rect;
}

} // testsupport
