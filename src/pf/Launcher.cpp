// Hands a URL to the platform to open.
#include "pf/Launcher.h"

#include "pf/LauncherImpl.h"

namespace pf
{

Launcher::Launcher() : m_impl(new LauncherImpl()) {}

Launcher::~Launcher() {}

bool Launcher::openURL(const lang::String& url)
{
	// Scripts call this; nothing the platform does may unwind into the interpreter.
	try
	{
		return m_impl->openURL(url);
	}
	catch (...)
	{
		return false;
	}
}

} // pf
