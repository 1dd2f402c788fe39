// Keeps an exception raised inside a callback of a C library and throws it once the library has returned.
#pragma once

#include <exception>

namespace io
{

/**
 * C code has no unwind information, so no exception may pass through its
 * frames. A callback runs its body through call: an exception is kept and
 * the callback reports the given failure value to the library instead. Once
 * one failure is kept, later callbacks fail at once without running, so the
 * library gives up quickly and the first cause is the one the caller sees.
 * After every library call the owner calls rethrow.
 */
class ZipCallbackGuard
{
public:
	template <class R, class F>
	R call(R failure, F body) noexcept
	{
		if (m_failure)
			return failure;
		try
		{
			return body();
		}
		catch (...)
		{
			m_failure = std::current_exception();
			return failure;
		}
	}

	bool failed() const { return static_cast<bool>(m_failure); }

	/** Throws the kept exception, if any, and forgets it. */
	void rethrow();

private:
	std::exception_ptr m_failure;
};

} // io
