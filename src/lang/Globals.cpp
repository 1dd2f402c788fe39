// Storage of the engine-wide pointer record.
#include "lang/Globals.h"

namespace lang
{

// Constant-initialised, so every pointer is null before any constructor of any file runs.
Globals globals = {nullptr, nullptr, nullptr};

} // lang
