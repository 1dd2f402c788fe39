// The C library's words for an errno value, and the messages that name why a file operation failed.
#pragma once

#include "lang/Format.h"
#include "lang/String.h"

namespace io
{

/** The words for error (as strerror gives them, e.g. "No space left on device"); safe on any thread. */
lang::String errorText(int error);

/** errno after a failed C library call, or EIO when the failure left none behind: a reason is always named. */
int failureErrno();

/** "Failed to open PATH for writing, with errno E (its words)": an output stream that cannot create its file. */
lang::Format openFailure(const lang::String& path, int error);

/** "Failed to write BYTES bytes to PATH, with errno E (its words)": bytes an output stream could not write. */
lang::Format writeFailure(const lang::String& path, double bytes, int error);

} // io
