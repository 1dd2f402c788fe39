// A stream, file, archive or network error.
#pragma once

#include "lang/Exception.h"

namespace io
{

class IOException : public lang::Exception
{
public:
	IOException() {}
	IOException(const lang::Format& message) : lang::Exception(message) {}
	/** A failure of a system call, whose errno the catcher may weigh (a missing file is not a broken one). */
	IOException(const lang::Format& message, int error) : lang::Exception(message), m_errno(error) {}

	/** The errno of the system call that failed, or 0 when the thrower named none. */
	int getErrno() const { return m_errno; }

private:
	int m_errno = 0;
};

} // io
