// Where the game window is on the screen, asked of the window system rather than taken from SDL's record.
#include "framework/WindowPosition.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

namespace framework
{

void windowPosition(SDL_Window* window, int* x, int* y)
{
	SDL_GetWindowPosition(window, x, y);
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return;
	Display* display = info.info.x11.display;
	int screenX = 0, screenY = 0;
	Window child = 0;
	// False when the window is on another screen than the root asked about, or gone: SDL's record then.
	if (XTranslateCoordinates(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, &screenX, &screenY,
			&child))
		*x = screenX, *y = screenY;
}

} // framework
