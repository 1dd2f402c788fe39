// The platform half of the alert box: the button titles of each set, the code of each button, the box itself.
#pragma once

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

#include <functional>

namespace pf
{

class AlertBoxImpl : public lang::Object
{
public:
	/**
	 * A box layer that answers at once (tests record with one): shows a box
	 * with the buttons in the given order and returns the pressed button's
	 * index, any negative index when the box was closed without a button, or
	 * NO_BOX when no box could be shown at all.
	 */
	typedef int (*MessageBox)(const char* title, const char* message, const char* const* buttons, int count);

	static constexpr int NO_BOX = -1000;

	/** Hears the code of the pressed button (pf::AlertBox::Result) once the box has closed. */
	typedef std::function<void(int result)> Closed;

	/**
	 * A box that show left open. The main thread queue's ticker holds it
	 * until the box answers; whoever else holds it may close it first.
	 */
	class Open : public lang::Object
	{
	public:
		/** Keeps owner alive until the box has answered (and closed has run) or was closed. */
		void hold(lang::Object* owner) { m_held = owner; }

		/** True until the box has answered or was closed. */
		virtual bool isOpen() const = 0;

		/** Closes the box's window at once; closed is never called, and what it held is let go. */
		virtual void close() = 0;

	protected:
		lang::Ptr<lang::Object> m_held;
	};

	/**
	 * Shows the box of the type and returns without waiting for it: the
	 * game plays on while it is open. Where the answer is known at once (no
	 * box can be shown: AlertBox::RESULT_NO_SYSTEM_BOX; a replaced box layer)
	 * returns that code, which closed (when given) hears before the return.
	 * Otherwise returns AlertBox::RESULT_OPEN, sets *open (when given) to the
	 * open box, and closed hears the pressed button's code on the main thread
	 * between frames (a ticker of pf::MainThreadQueue) unless the box was
	 * closed first; a box closed without a button, or whose window is gone,
	 * answers as its set's last button. A box still open when the queue's
	 * tickers are dropped (the game ends) and held by nothing else goes with
	 * them unanswered.
	 */
	int show(const lang::String& title, const lang::String& message, int type, Closed closed = Closed(),
		lang::Ptr<Open>* open = nullptr);

	/** The titles of a type's buttons in their order; returns how many (at most 3). */
	static int buttonsOf(int type, const char* const** titles);

	/** The code of the button at index for a type. */
	static int resultOf(int type, int index);

	/** Replaces the box layer; null restores the platform's. */
	static void setMessageBox(MessageBox box);
};

} // pf
