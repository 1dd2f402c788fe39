// Where the game window is on the screen, asked of the window system rather than taken from SDL's record.
#pragma once

struct SDL_Window;

namespace framework
{

/**
 * The screen position of the window's inside (its top-left pixel). On X11 it
 * is asked of the X server at each call: SDL keeps its own record from the
 * window's configure events, and that record misses a move that another
 * program makes to where the first of those events was expected (0,0 on a
 * window that never had one), keeping the old place until the next move.
 * Elsewhere it is SDL's record. One round trip to the X server; main thread
 * only.
 */
void windowPosition(SDL_Window* window, int* x, int* y);

} // framework
