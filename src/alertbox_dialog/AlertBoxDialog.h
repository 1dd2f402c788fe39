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
 * back to the game's window when it answers or is closed; it names itself to
 * window managers (_NET_WM_PID, WM_CLASS).
 */
[[noreturn]] void runAlertBoxDialog(const AlertBoxRequest& request, int channel);

/**
 * How the program ends: a status for each way. The channel answers the
 * game; the game reads the status only to say in one line that a box ended
 * by itself other than by design (pf/AlertBoxWindowX11.cpp).
 */
enum AlertBoxDialogStatus
{
	DIALOG_ANSWERED = 0,
	DIALOG_CLOSED = 64,        // its close asked for, its window or the one it sits over destroyed, the game gone
	DIALOG_X_ERROR = 65,
	DIALOG_DISPLAY_LOST = 66,
	DIALOG_NO_DISPLAY = 67,
	DIALOG_FAILED = 68,        // no font, or anything thrown
	DIALOG_NO_REQUEST = 69,    // the command line or the request was not the game's
};

} // pf
