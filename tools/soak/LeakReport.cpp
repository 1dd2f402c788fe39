// The leaks LeakSanitizer reported in a game's output, judged by their stacks: the game's own or the system's.
#include "LeakReport.h"

#include "framework/LeakCheck.h"

#include <cstdio>
#include <sstream>

namespace soak
{

namespace
{
/** How a leak's block starts and its first line ends ("Direct leak of 4096 byte(s) in 1 object(s) allocated from:"). */
const char* const LEAK_STARTS[] = {"Direct leak of ", "Indirect leak of "};
const std::string LEAK_LINE_END = " allocated from:";

bool startsLeak(const std::string& line)
{
	const std::string text = line.substr(0, line.find_last_not_of(" \r") + 1);
	if (text.size() < LEAK_LINE_END.size() ||
		text.compare(text.size() - LEAK_LINE_END.size(), LEAK_LINE_END.size(), LEAK_LINE_END) != 0)
		return false;
	for (const char* start : LEAK_STARTS)
	{
		if (text.compare(0, std::string(start).size(), start) == 0)
			return true;
	}
	return false;
}

/**
 * Whether the line is a frame of a stack ("    #3 0x7f... in name /path/file.cpp:12", "(module+0x...)",
 * followed by " <module>" where the frames name their modules).
 */
bool isFrame(const std::string& line)
{
	const size_t at = line.find_first_not_of(" \t");
	return at != std::string::npos && line[at] == '#';
}

/** Whether the frame names a file below one of the folders, as a source path or as a module path. */
bool isOwn(const std::string& frame, const std::vector<std::string>& ownFolders)
{
	for (const std::string& folder : ownFolders)
	{
		if (folder.empty())
			continue;
		const std::string below = folder.back() == '/' ? folder : folder + "/";
		// A path starts after a space or the bracket of a module, so that /a/b does not match /x/a/b.
		for (size_t at = frame.find(below); at != std::string::npos; at = frame.find(below, at + 1))
		{
			if (at > 0 && std::string(" (<").find(frame[at - 1]) != std::string::npos)
				return true;
		}
	}
	return false;
}

std::string trimmed(const std::string& line)
{
	const size_t first = line.find_first_not_of(" \t");
	const size_t last = line.find_last_not_of(" \t\r");
	return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}
} // namespace

LeakReport::LeakReport(const std::string& text, const std::vector<std::string>& ownFolders) : m_systemLeaks(0)
{
	std::istringstream in(text);
	std::string leak;
	std::string ownFrame;
	bool inLeak = false;
	const auto judge = [&]() {
		if (!inLeak)
			return;
		if (ownFrame.empty())
			++m_systemLeaks;
		else
			m_ownLeaks.push_back(trimmed(leak) + " " + trimmed(ownFrame));
		inLeak = false;
	};
	for (std::string line; std::getline(in, line);)
	{
		if (startsLeak(line))
		{
			judge();
			inLeak = true;
			leak = line;
			ownFrame.clear();
		}
		else if (inLeak && isFrame(line))
		{
			if (ownFrame.empty() && isOwn(line, ownFolders))
				ownFrame = line;
		}
		else
			judge();
	}
	judge();
}

bool leakCheckRan(const std::string& text, pid_t process)
{
	char line[128];
	snprintf(line, sizeof(line), framework::LEAK_CHECK_DONE_FORMAT, static_cast<long>(process));
	return text.find(line) != std::string::npos;
}

} // soak
