// The expanded message of an engine exception, and of the one a piece of test code throws.
#pragma once

#include "lang/Format.h"
#include "lang/String.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport
{

/**
 * A file name as open-failure messages show it: whole up to 128 bytes, else "... " and its last
 * 124 bytes. Scratch paths grow with the checkout's path, so a message naming one is built with this.
 */
inline std::string shownFileName(const std::string& path)
{
	return path.size() <= 128 ? path : "... " + path.substr(path.size() - 124);
}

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
