// How the game starts another program: every signal at its default and none blocked, whatever the game's own.
#include "pf/SpawnAttributes.h"

#include <csignal>

namespace pf
{

SpawnAttributes::SpawnAttributes() : m_flags(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK)
{
	posix_spawnattr_init(&m_attributes);
	sigset_t all, none;
	sigfillset(&all);
	sigemptyset(&none);
	posix_spawnattr_setsigdefault(&m_attributes, &all);
	posix_spawnattr_setsigmask(&m_attributes, &none);
	posix_spawnattr_setflags(&m_attributes, m_flags);
}

SpawnAttributes::~SpawnAttributes()
{
	posix_spawnattr_destroy(&m_attributes);
}

void SpawnAttributes::leadOwnGroup()
{
	posix_spawnattr_setpgroup(&m_attributes, 0);
	m_flags |= POSIX_SPAWN_SETPGROUP;
	posix_spawnattr_setflags(&m_attributes, m_flags);
}

} // pf
