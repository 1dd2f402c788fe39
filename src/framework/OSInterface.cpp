// The platform object's base: the string list and the two reserved operations.
#include "framework/OSInterface.h"

namespace framework
{

OSInterface::OSInterface()
{
}

OSInterface::~OSInterface()
{
}

void OSInterface::reserved2(int)
{
}

void OSInterface::reserved14(int)
{
}

} // framework
