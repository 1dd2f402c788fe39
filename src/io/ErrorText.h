// The C library's words for an errno value, for messages that name why a file operation failed.
#pragma once

#include "lang/String.h"

namespace io
{

/** The words for error (as strerror gives them, e.g. "No space left on device"); safe on any thread. */
lang::String errorText(int error);

/** errno after a failed C library call, or EIO when the failure left none behind: a reason is always named. */
int failureErrno();

} // io
