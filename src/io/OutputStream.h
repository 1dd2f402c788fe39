// The byte output interface of files, memory buffers and the player's data files.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace io
{

/** Abstract byte sink; failures are reported by exception, never by return value. */
class OutputStream : public lang::Object
{
public:
	~OutputStream() override;

	/** Writes the n bytes at src, or throws. */
	virtual void write(const void* src, int n) = 0;

	/** The stream's name for error messages. */
	virtual lang::String toString() const = 0;
};

} // io
