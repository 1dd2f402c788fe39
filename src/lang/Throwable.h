// Base of every engine exception: nothing but a formatted message.
#pragma once

#include "lang/Format.h"

namespace lang
{

/**
 * The message of an error. Exceptions are thrown by value and caught by
 * reference through their static type, so there are no virtual operations.
 * Building one from a Format expands the message once (for the debug
 * channel), so a malformed pattern raises FormatException in its place.
 */
class Throwable
{
public:
	/** Size of the debug expansion at construction; the kept message is never cut. */
	static const int DEBUG_TEXT_SIZE = 256;

	Throwable() {}
	Throwable(const Format& message);

	const Format& getMessage() const { return m_message; }

	/** Stands in for an empty message in what print writes, so no report is ever blank. */
	static const char* const NO_MESSAGE_TEXT;

	/** Writes "EXCEPTION: " and the whole message with a line feed to standard output. */
	void print() const;

	/** Writes the same line to standard error, where a message that ends the run also goes. */
	void printToStandardError() const;

private:
	Format m_message;
};

} // lang
