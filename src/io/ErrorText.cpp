// The C library's words for an errno value, and the messages that name why a file operation failed.
#include "io/ErrorText.h"

#include <cerrno>
#include <cstring>

namespace io
{

namespace
{
/** Room for the longest text the C library gives. */
const int ERROR_TEXT_BYTES = 256;

// strerror_r is the GNU form (returning the text) or the POSIX form (filling the buffer), by build settings.
[[maybe_unused]] const char* chosenText(const char* text, const char*)
{
	return text;
}

[[maybe_unused]] const char* chosenText(int result, const char* buffer)
{
	return result == 0 ? buffer : "Unknown error";
}
} // namespace

lang::String errorText(int error)
{
	// strerror may share one buffer between threads; a level download saves on a thread of its own.
	char buffer[ERROR_TEXT_BYTES] = "";
	return lang::String(chosenText(strerror_r(error, buffer, sizeof(buffer)), buffer));
}

int failureErrno()
{
	return errno != 0 ? errno : EIO;
}

lang::Format openFailure(const lang::String& path, int error)
{
	return lang::Format("Failed to open {0} for writing, with errno {1} ({2})", path, error, errorText(error));
}

lang::Format writeFailure(const lang::String& path, double bytes, int error)
{
	return lang::Format("Failed to write {1} bytes to {0}, with errno {2} ({3})", path, bytes, error, errorText(error));
}

} // io
