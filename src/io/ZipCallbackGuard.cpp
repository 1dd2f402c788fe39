// Keeps an exception raised inside a callback of a C library and throws it once the library has returned.
#include "io/ZipCallbackGuard.h"

#include <utility>

namespace io
{

void ZipCallbackGuard::rethrow()
{
	if (!m_failure)
		return;
	std::exception_ptr failure;
	std::swap(failure, m_failure);
	std::rethrow_exception(failure);
}

} // io
