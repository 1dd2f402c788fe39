// The button sets of the alert box and the code each button answers.
#include "pf/AlertBoxImpl.h"

#include "pf/AlertBox.h"

namespace pf
{

int AlertBoxImpl::buttonsOf(int type, const char* const** titles)
{
	static const char* const ok[] = {"Ok"};
	static const char* const okCancel[] = {"Ok", "Cancel"};
	static const char* const abortRetryIgnore[] = {"Abort", "Retry", "Ignore"};
	static const char* const yesNo[] = {"Yes", "No"};
	static const char* const retryCancel[] = {"Retry", "Cancel"};
	switch (type)
	{
	case AlertBox::TYPE_OK_CANCEL: *titles = okCancel; return 2;
	case AlertBox::TYPE_ABORT_RETRY_IGNORE: *titles = abortRetryIgnore; return 3;
	case AlertBox::TYPE_YES_NO: *titles = yesNo; return 2;
	case AlertBox::TYPE_RETRY_CANCEL: *titles = retryCancel; return 2;
	default: *titles = ok; return 1;  // unknown types too: a box needs a button to close it
	}
}

int AlertBoxImpl::resultOf(int type, int index)
{
	// The first button has its own code; any other index, a closed box's included, answers the set's last one.
	switch (type)
	{
	case AlertBox::TYPE_OK_CANCEL: return index == 0 ? AlertBox::RESULT_OK : AlertBox::RESULT_CANCEL;
	case AlertBox::TYPE_ABORT_RETRY_IGNORE:
		return index == 0 ? AlertBox::RESULT_ABORT : index == 1 ? AlertBox::RESULT_RETRY : AlertBox::RESULT_IGNORE;
	case AlertBox::TYPE_YES_NO: return index == 0 ? AlertBox::RESULT_YES : AlertBox::RESULT_NO;
	case AlertBox::TYPE_RETRY_CANCEL: return index == 0 ? AlertBox::RESULT_RETRY : AlertBox::RESULT_CANCEL;
	default: return AlertBox::RESULT_OK;
	}
}

} // pf
