// The expanded message of an engine exception, and of the one a piece of test code throws.
#pragma once

#include "lang/Format.h"
#include "lang/String.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport
{

inline std::string messageOf(const lang::Throwable& t)
{
	const lang::String text = t.getMessage().format();
	return std::string(text.c_str(), text.length());
}

/** Runs body and returns the message of the T it throws; fails the test when nothing is thrown. */
template <class T, class Body>
std::string thrownMessage(Body body)
{
	try
	{
		body();
	}
	catch (const T& e)
	{
		return messageOf(e);
	}
	ADD_FAILURE() << "nothing was thrown";
	return std::string();
}

} // testsupport
