// The platform half of the URL launcher, and the opener it hands accepted URLs to.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace pf
{

class LauncherImpl : public lang::Object
{
public:
	/**
	 * Opens one URL, given as a single argument (never through a shell); true
	 * when the opener accepted it.
	 */
	typedef bool (*Opener)(const char* url);

	/** Refuses text that is no URL, else passes it to the opener. */
	bool openURL(const lang::String& url);

	/**
	 * Only "scheme:" text can be a URL: a letter, then letters, digits, '+',
	 * '-' or '.', then ':'. So nothing starting with '-' (an option to the
	 * opener) and no bare path passes; nor text with a zero byte inside,
	 * which would reach the opener cut short.
	 */
	static bool isOpenableURL(const lang::String& url);

	/** Replaces the opener (tests use one that records); null restores the platform's. */
	static void setOpener(Opener opener);

	/**
	 * The platform's opener: the desktop's URL handler (xdg-open on PATH),
	 * started with every signal at its default and never waited for; false
	 * when it cannot be started.
	 */
	static bool openWithDesktop(const char* url);
};

} // pf
