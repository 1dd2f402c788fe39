// The alert box's window on an X display: shown, run until it closes, its pressed button answered to the game.
#pragma once

#include "pf/AlertBoxRequest.h"

namespace pf
{

/**
 * Runs the box of a request in this process (the dialog program) and never
 * returns: it leaves through _exit on every path. A pressed button (a click,
 * Return for the first, Escape for the last) is written to the channel as one
 * byte before the exit; its close asked for, its window or the one it sits
 * over destroyed, an X error, its display lost, or the channel's end (the
 * game let go of the box, or ended) end it without an answer. It takes the
 * keyboard focus once shown, with or without a window manager, and gives it
 * back to the game when it answers or is closed: to the game's window, or
 * under a window manager to a dialog that window holds modal, where there is
 * one; it names itself to window managers (_NET_WM_PID, WM_CLASS).
 */
[[noreturn]] void runAlertBoxDialog(const AlertBoxRequest& request, int channel);

} // pf
