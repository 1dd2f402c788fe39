// The platform half of the alert box: the button titles of each set, the code of each button, the box itself.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace pf
{

class AlertBoxImpl : public lang::Object
{
public:
	/**
	 * Shows a modal box with the buttons in the given order and waits; returns
	 * the pressed button's index, any negative index when the box was closed
	 * without a button, or NO_BOX when no box could be shown at all.
	 */
	typedef int (*MessageBox)(const char* title, const char* message, const char* const* buttons, int count);

	static constexpr int NO_BOX = -1000;

	/** Shows the box of the type and returns the code of the pressed button (pf::AlertBox::Result). */
	int show(const lang::String& title, const lang::String& message, int type);

	/** The titles of a type's buttons in their order; returns how many (at most 3). */
	static int buttonsOf(int type, const char* const** titles);

	/** The code of the button at index for a type. */
	static int resultOf(int type, int index);

	/** Replaces the box layer (tests record with one); null restores the platform's. */
	static void setMessageBox(MessageBox box);

	/** The platform's box (SDL's message box). */
	static int showSystemBox(const char* title, const char* message, const char* const* buttons, int count);
};

} // pf
