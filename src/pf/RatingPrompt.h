// The engine's calls to the rating prompt: it hears of launches and of returns to the foreground.
#pragma once

/** The application was launched. */
void ratingPromptAppLaunched();
/** The application came back to the foreground; the prompt may ask now. */
void ratingPromptAppEnteredForeground();

namespace pf
{

/**
 * The rating prompt on this platform asks nothing: it counts launches and
 * returns in a small file of the documents folder, where a later prompt
 * could base its decision on them.
 */
class RatingPrompt
{
public:
	static const char* const FILE_NAME;

	struct Counts
	{
		int launches = 0;
		int foregrounds = 0;
	};

	/** The counts so far; zero where the file is missing, damaged or oversized. */
	static Counts counts();
	static void countLaunch();
	static void countForeground();
};

} // pf
