// The authentication observers of a game service backend, told of a change between frames.
#pragma once

#include "lang/Object.h"

#include <functional>
#include <map>

namespace pf
{

/** Kept by a backend as a member; main thread only. */
class GameServiceObservers
{
public:
	/** Registers an observer; returns its handle. */
	int add(std::function<void()> observer);
	void remove(int handle);
	int count() const { return static_cast<int>(m_observers.size()); }

	/**
	 * Posts one task to pf::MainThreadQueue that calls every observer, in the
	 * order they were added; one removed before its turn (by another, or by
	 * itself) is skipped. The task keeps owner, the backend holding this list,
	 * alive until it has run.
	 */
	void notifyLater(lang::Object* owner);

private:
	std::map<int, std::function<void()>> m_observers;
	int m_next = 1;
};

} // pf
