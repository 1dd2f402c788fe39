// The display orientation the game reports, and the dispatcher that turns every live web view with it.
#include "pf/Orientation.h"

namespace pf
{

namespace
{
// A static object whose address is a constant, so the global pointer is set before any code runs.
WebViewOrientationDispatcher s_dispatcher;
} // namespace

OrientationObserver* orientationObserver = &s_dispatcher;
int currentOrientation = 3;

WebViewOrientationDispatcher& WebViewOrientationDispatcher::get()
{
	return s_dispatcher;
}

void WebViewOrientationDispatcher::orientationChanged(int orientation)
{
	// A copy: an observer may close a web view (and so unregister) while being told.
	const lang::Array<OrientationObserver*> observers = m_observers;
	for (int i = 0; i < observers.size(); ++i)
	{
		if (contains(observers[i]))
			observers[i]->orientationChanged(orientation);
	}
}

bool WebViewOrientationDispatcher::contains(OrientationObserver* observer) const
{
	for (int i = 0; i < m_observers.size(); ++i)
	{
		if (m_observers[i] == observer)
			return true;
	}
	return false;
}

void WebViewOrientationDispatcher::add(OrientationObserver* observer)
{
	m_observers.add(observer);
}

void WebViewOrientationDispatcher::remove(OrientationObserver* observer)
{
	for (int i = 0; i < m_observers.size(); ++i)
	{
		if (m_observers[i] == observer)
		{
			m_observers.remove(i);
			return;
		}
	}
}

} // pf
