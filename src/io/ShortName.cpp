// A long file name cut to its tail for open-failure messages.
#include "io/ShortName.h"

namespace io
{

lang::String shortName(const lang::String& name)
{
	const int length = name.length();
	if (length <= SHORT_NAME_MAX_BYTES)
		return name;
	// The tail names the file; its folders matter less in a one-line message.
	lang::String shown("... ");
	shown.append(name, length - SHORT_NAME_TAIL_BYTES, SHORT_NAME_TAIL_BYTES);
	return shown;
}

} // io
