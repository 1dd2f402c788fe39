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

void Throwable::print() const
{
	printf("EXCEPTION: %s\n", m_message.format().c_str());
}

} // lang
