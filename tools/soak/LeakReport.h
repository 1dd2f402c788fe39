// The leaks LeakSanitizer reported in a game's output, judged by their stacks: the game's own or the system's.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace soak
{

/**
 * A leak is the game's when a frame of its stack is code of the game's own (its module or its source
 * file below one of the folders given: the sources, the build with the game, its modules and programs;
 * source paths relative to the build only count through their modules); a leak wholly inside
 * system libraries (the toolkits keep some memory to the end) is not. Every frame counts, so a leak our
 * code makes inside a library's callback is the game's.
 */
class LeakReport
{
public:
	/** Judges every leak of the text, by the folders of the game's own code. */
	LeakReport(const std::string& text, const std::vector<std::string>& ownFolders);

	/** One line for each of the game's leaks: its first line and the first frame of the game's own. */
	const std::vector<std::string>& ownLeaks() const { return m_ownLeaks; }
	/** How many leaks were wholly inside system libraries. */
	int systemLeaks() const { return m_systemLeaks; }
	/** Whether the text holds a leak report at all. */
	bool any() const { return !m_ownLeaks.empty() || m_systemLeaks > 0; }

private:
	std::vector<std::string> m_ownLeaks;
	int m_systemLeaks;
};

/**
 * Whether the text holds the line the sanitizer build of the game prints once the leak check of that
 * process has run (framework/LeakCheck.h): a check that finds nothing says nothing else.
 */
bool leakCheckRan(const std::string& text, pid_t process);

} // soak
