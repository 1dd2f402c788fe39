// The URL launcher's platform half on Linux desktops: SDL hands the URL to the desktop's opener.
#include "pf/LauncherImpl.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

namespace pf
{

namespace
{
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
	// SDL starts the desktop's opener (xdg-open) with the URL as its one argument, without a shell.
	return SDL_OpenURL(url) == 0;
}

} // pf
