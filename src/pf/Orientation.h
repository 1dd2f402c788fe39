// The display orientation the game reports, and the dispatcher that turns every live web view with it.
#pragma once

#include "lang/Array.h"

namespace pf
{

/** Told of each display orientation change (0 to 3 as in the graphics context; 1 and 3 are landscape). */
class OrientationObserver
{
public:
	virtual void orientationChanged(int orientation) = 0;

protected:
	~OrientationObserver() {}
};

/**
 * Forwards each change to every registered observer, first registered first.
 * One instance for the process; the observers are the live web views, which
 * register and unregister themselves. Main thread only: no lock.
 */
class WebViewOrientationDispatcher : public OrientationObserver
{
public:
	void orientationChanged(int orientation) override;

	void add(OrientationObserver* observer);

	/** Forgets observer; the later ones move down one place. */
	void remove(OrientationObserver* observer);

	bool contains(OrientationObserver* observer) const;

	/** The process's dispatcher. */
	static WebViewOrientationDispatcher& get();

private:
	lang::Array<OrientationObserver*> m_observers;
};

/** The one dispatcher, as the game's frame update sees it. */
extern OrientationObserver* orientationObserver;

/** The last orientation the game reported (initially 3); a new web view starts turned to it. */
extern int currentOrientation;

} // pf
