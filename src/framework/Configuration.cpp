// The start-up configuration record's reset to its defaults.
#include "framework/Configuration.h"

void Configuration::reset()
{
	*this = Configuration();
}
