// The rating prompt on Linux: counts launches and returns to the foreground, and never asks.
#include "pf/RatingPrompt.h"

#include "pf/AppDataText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace pf
{

const char* const RatingPrompt::FILE_NAME = "rating-prompt.txt";

namespace
{
const int MAX_FILE_BYTES = 1024;

int countAfter(const std::string& text, const std::string& key)
{
	const size_t at = text.find(key + "=");
	// The key counts only at the text's start or right after a newline. Its number is read with
	// strtol from just past the '='.
	if (at == std::string::npos || (at > 0 && text[at - 1] != '\n'))
		return 0;
	errno = 0;
	const long n = strtol(text.c_str() + at + key.size() + 1, nullptr, 10);
	// A negative or out-of-range number reads as 0; below, a long above INT_MAX is clamped where
	// long is wider than int.
	if (errno != 0 || n < 0)
		return 0;
	return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

void save(const RatingPrompt::Counts& counts)
{
	writeAppDataText(RatingPrompt::FILE_NAME, "launches=" + std::to_string(counts.launches) + "\nforegrounds=" +
		std::to_string(counts.foregrounds) + "\n");
}

int plusOne(int n)
{
	// Saturates at INT_MAX rather than overflowing.
	return n < INT_MAX ? n + 1 : n;
}
} // namespace

RatingPrompt::Counts RatingPrompt::counts()
{
	Counts counts;
	std::string text;
	if (readAppDataText(FILE_NAME, MAX_FILE_BYTES, &text) == AppDataRead::READ)
	{
		counts.launches = countAfter(text, "launches");
		counts.foregrounds = countAfter(text, "foregrounds");
	}
	return counts;
}

void RatingPrompt::countLaunch()
{
	// Read, add one, save: each call saves both counts together, so the other count is carried
	// over unchanged.
	Counts c = counts();
	c.launches = plusOne(c.launches);
	save(c);
}

void RatingPrompt::countForeground()
{
	Counts c = counts();
	c.foregrounds = plusOne(c.foregrounds);
	save(c);
}

} // pf

void ratingPromptAppLaunched()
{
	pf::RatingPrompt::countLaunch();
}

void ratingPromptAppEnteredForeground()
{
	pf::RatingPrompt::countForeground();
}
