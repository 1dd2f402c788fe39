// The authentication observers of a game service backend, told of a change between frames.
#include "pf/GameServiceObservers.h"

#include "lang/Ptr.h"
#include "pf/MainThreadQueue.h"

namespace pf
{

int GameServiceObservers::add(std::function<void()> observer)
{
	const int handle = m_next++;
	m_observers[handle] = std::move(observer);
	return handle;
}

void GameServiceObservers::remove(int handle)
{
	m_observers.erase(handle);
}

void GameServiceObservers::notifyLater(lang::Object* owner)
{
	const lang::Ptr<lang::Object> keep(owner);
	MainThreadQueue::post([keep, this] {
		// An observer may remove itself or another: walk a copy, and skip the removed.
		const std::map<int, std::function<void()>> observers = m_observers;
		for (const auto& entry : observers)
		{
			if (m_observers.count(entry.first))
				entry.second();
		}
	});
}

} // pf
