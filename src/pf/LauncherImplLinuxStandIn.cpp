// The URL launcher's platform half on Linux desktops: the desktop's opener (xdg-open) gets the URL.
#include "pf/LauncherImpl.h"

#include "pf/SpawnAttributes.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace pf
{

namespace
{
/** The desktop's opener, found on PATH: it hands a URL to the browser or mail program the desktop chose. */
const char DESKTOP_OPENER[] = "xdg-open";

std::atomic<LauncherImpl::Opener> g_opener{&LauncherImpl::openWithDesktop};

bool isAlpha(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeChar(char c)
{
	return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}
} // namespace

bool LauncherImpl::isOpenableURL(const lang::String& url)
{
	const char* text = url.c_str();
	const int length = url.length();
	if (static_cast<int>(std::strlen(text)) != length || length == 0 || !isAlpha(text[0]))
		return false;
	for (int i = 1; i < length; ++i)
	{
		if (text[i] == ':')
			return true;
		if (!isSchemeChar(text[i]))
			return false;
	}
	return false;
}

bool LauncherImpl::openURL(const lang::String& url)
{
	if (!isOpenableURL(url))
		return false;
	return g_opener.load()(url.c_str());
}

void LauncherImpl::setOpener(Opener opener)
{
	g_opener.store(opener ? opener : &LauncherImpl::openWithDesktop);
}

bool LauncherImpl::openWithDesktop(const char* url)
{
	// The URL is the opener's one argument, never read by a shell. As every program the game starts, the
	// opener, and the browser it starts, get every signal at its default: none inherits the ignored SIGPIPE.
	char* argv[] = {const_cast<char*>(DESKTOP_OPENER), const_cast<char*>(url), nullptr};
	const SpawnAttributes attributes;
	pid_t opener = -1;
	if (posix_spawnp(&opener, DESKTOP_OPENER, nullptr, attributes.get(), argv, environ) != 0)
		return false;
	// The opener may wait for the browser it started: the game never waits for it, and reaps it apart once
	// it ends, so no zombie is left. It is never killed: the browser may outlive the game.
	std::thread([opener] {
		while (waitpid(opener, nullptr, 0) < 0 && errno == EINTR)
		{
		}
	}).detach();
	return true;
}

} // pf
