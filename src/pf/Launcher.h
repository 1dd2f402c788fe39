// Hands a URL to the platform to open: the web browser for web addresses, the mail program for mail links.
#pragma once

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace pf
{

class LauncherImpl;

/** Cheap to make: one may be created for a single call and dropped right after. */
class Launcher : public lang::Object
{
public:
	Launcher();
	~Launcher() override;

	/** Asks the platform to open the UTF-8 URL; true when it accepted it. Throws nothing. */
	bool openURL(const lang::String& url);

private:
	lang::Ptr<LauncherImpl> m_impl;
};

} // pf
