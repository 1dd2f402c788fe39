// Out-of-line destructor of the byte output interface, so its vtable lives in one object file.
#include "io/OutputStream.h"

namespace io
{

OutputStream::~OutputStream() {}

} // io
