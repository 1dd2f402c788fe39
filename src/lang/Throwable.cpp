// Building an exception message and printing it to the console.
#include "lang/Throwable.h"

#include "lang/Debug.h"

#include <cstdio>

namespace lang
{

Throwable::Throwable(const Format& message) :
	m_message(message)
{
	// Expanding once here is what rejects a malformed pattern before the exception exists.
	char text[DEBUG_TEXT_SIZE];
	m_message.format(text, DEBUG_TEXT_SIZE);
	printDebug("Created Throwable( \"%s\" )\n", text);
}

const char* const Throwable::NO_MESSAGE_TEXT = "an error without a message";

namespace
{
void printLine(FILE* stream, const Format& message)
{
	const String text = message.format();
	fprintf(stream, "EXCEPTION: %s\n", text.length() > 0 ? text.c_str() : Throwable::NO_MESSAGE_TEXT);
}
} // namespace

void Throwable::print() const
{
	printLine(stdout, m_message);
}

void Throwable::printToStandardError() const
{
	printLine(stderr, m_message);
}

} // lang
