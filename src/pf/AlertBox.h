// A system alert with a title, a message and one of five button sets; answers which button was pressed.
#pragma once

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "pf/AlertBoxImpl.h"

#include <vector>

namespace pf
{

class AlertBox;

/** Told the answer of a box after it has closed. */
class AlertBoxListener
{
public:
	virtual ~AlertBoxListener() {}
	virtual void alertBoxClosed(AlertBox* box, int result) = 0;
};

class AlertBox : public lang::Object
{
public:
	/** The button sets (the type argument of show). */
	enum Type
	{
		TYPE_OK = 0,
		TYPE_OK_CANCEL = 1,
		TYPE_ABORT_RETRY_IGNORE = 2,
		TYPE_YES_NO = 3,
		TYPE_RETRY_CANCEL = 4
	};

	/** The answers of show. */
	enum Result
	{
		RESULT_NO_SYSTEM_BOX = -1,  // callers draw their own popup
		RESULT_OPEN = 0,            // the box is open: the listener hears the pressed button later
		RESULT_OK = 1,
		RESULT_CANCEL = 2,
		RESULT_ABORT = 3,
		RESULT_RETRY = 4,
		RESULT_IGNORE = 5,
		RESULT_YES = 6,
		RESULT_NO = 7
	};

	AlertBox();
	~AlertBox() override;

	/**
	 * Shows the box over the game and returns without waiting for it, so the
	 * game goes on drawing frames while it is open: RESULT_NO_SYSTEM_BOX where
	 * no box can be shown (no display), the button's code where the box
	 * answered at once, else RESULT_OPEN. The listener, when given, hears the
	 * pressed button's code after the box has closed: at once, or on the main
	 * thread between frames. A box closed without a button, or whose window
	 * is gone, answers as its set's last button. A type outside 0 to 4 shows
	 * one "Ok" button and answers RESULT_OK.
	 *
	 * This object may be held in any way. A box that answers at once takes no
	 * reference to it. While a box stays open, an object held through
	 * lang::Ptr is kept until the box has answered, so a caller may let go of
	 * it at once; one held otherwise (on the stack, as a member) cannot be
	 * kept: destroying it while its box is open closes the box's window, and
	 * nothing is called on it afterwards.
	 */
	int show(const lang::String& title, const lang::String& message, int type, AlertBoxListener* listener);

private:
	lang::Ptr<AlertBoxImpl> m_impl;
	/** Boxes this object could not be kept for (no lang::Ptr holds it); its destructor closes them. */
	std::vector<lang::Ptr<AlertBoxImpl::Open>> m_open;

	AlertBox(const AlertBox&) = delete;
	AlertBox& operator=(const AlertBox&) = delete;
};

} // pf
