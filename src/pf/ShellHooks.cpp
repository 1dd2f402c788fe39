// What the platform services need of the application shell above them, as hooks the shell installs.
#include "pf/ShellHooks.h"

namespace pf
{

namespace
{
// The one set of hooks every static call below reads. All its hooks are null until install runs,
// so each call answers its default until then.
ShellHooks s_hooks;
} // namespace

void ShellHooks::install(const ShellHooks& hooks)
{
	// The whole set is copied, so a hook left null in hooks clears one that was installed before.
	s_hooks = hooks;
}

const ShellHooks& ShellHooks::get()
{
	return s_hooks;
}

void ShellHooks::pause()
{
	if (s_hooks.pauseUpdates)
		s_hooks.pauseUpdates();
}

void ShellHooks::resume()
{
	if (s_hooks.resumeUpdates)
		s_hooks.resumeUpdates();
}

int ShellHooks::orientation()
{
	return s_hooks.contextOrientation ? s_hooks.contextOrientation() : 3;
}

void ShellHooks::setStatusBar(int statusBarOrientation)
{
	if (s_hooks.setStatusBarOrientation)
		s_hooks.setStatusBarOrientation(statusBarOrientation);
}

bool ShellHooks::maySwap()
{
	// A missing hook lets the swap go ahead; only an installed hook that answers false stops it.
	return !s_hooks.windowCanSwap || s_hooks.windowCanSwap();
}

bool ShellHooks::hasSoundDevice()
{
	return !s_hooks.soundDeviceFound || s_hooks.soundDeviceFound();
}

int ShellHooks::statusBarFor(int contextOrientation)
{
	switch (contextOrientation)
	{
	case 1: return 3;
	case 2: return 2;
	case 3: return 4;
	default: return 1;
	}
}

} // pf
