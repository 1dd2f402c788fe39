// A long file name cut to its tail for open-failure messages.
#pragma once

#include "lang/String.h"

namespace io
{

/** Names longer than this many bytes are shown cut in open-failure messages. */
const int SHORT_NAME_MAX_BYTES = 128;
/** How many of the last bytes of a cut name are kept behind the "... " mark. */
const int SHORT_NAME_TAIL_BYTES = 124;

/** name itself, or "... " followed by its last 124 bytes when it is longer than 128 bytes. */
lang::String shortName(const lang::String& name);

} // io
