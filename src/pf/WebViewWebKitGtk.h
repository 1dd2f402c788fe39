// The web view's Linux backend: a WebKitGTK browser view in an undecorated window over the game window.
#pragma once

#include <functional>

namespace pf
{

/**
 * Where the game window is: its top-left corner on the screen in pixels and
 * the pixels per game point; false when it is not known (then the corner is
 * the screen's and a point is a pixel).
 */
typedef std::function<bool(int* x, int* y, float* pixelsPerPoint)> GameWindowPlacement;

/**
 * Makes new web views WebKitGTK views placed by placement. GTK's main context
 * runs from the shell's loop (a main-thread ticker per view), never from a
 * loop of its own. Where GTK finds no display, creating a view fails and its
 * loads report failure.
 */
void useWebKitGtkWebViews(GameWindowPlacement placement = GameWindowPlacement());

} // pf
