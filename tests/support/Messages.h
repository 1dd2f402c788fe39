// The expanded message of an engine exception, for comparing with the expected text.
#pragma once

#include "lang/Format.h"
#include "lang/String.h"
#include "lang/Throwable.h"

#include <string>

namespace testsupport
{

inline std::string messageOf(const lang::Throwable& t)
{
	const lang::String text = t.getMessage().format();
	return std::string(text.c_str(), text.length());
}

} // testsupport
