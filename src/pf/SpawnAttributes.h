// How the game starts another program: every signal at its default and none blocked, whatever the game's own.
#pragma once

#include <spawn.h>

namespace pf
{

/**
 * posix_spawn's attributes for every program the game starts. An exec keeps
 * the ignored signals and the mask (the game ignores SIGPIPE, a library may
 * block a signal): with these, the program gets every signal at its
 * default and none blocked, and the game's settings stay with the game.
 */
class SpawnAttributes
{
public:
	SpawnAttributes();
	~SpawnAttributes();

	/** The process leads a process group of its own, which the processes it starts join. */
	void leadOwnGroup();

	const posix_spawnattr_t* get() const { return &m_attributes; }

private:
	posix_spawnattr_t m_attributes;
	short m_flags;

	SpawnAttributes(const SpawnAttributes&) = delete;
	SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

} // pf
