// How the alert box's dialog program ends: the exit statuses the program gives and the game reads.
#pragma once

namespace pf
{

/**
 * How the dialog program (alertbox-dialog) ends: a status for each way. The
 * channel answers the game; the game reads the status only to say in one
 * line that a box ended by itself other than by design
 * (pf/AlertBoxWindowX11.cpp).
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
