// What the soak saw: counts of what it did, the faults it found, and the game's memory over time.
#include "SoakReport.h"

#include <cstdio>

namespace soak
{

void SoakReport::fault(int second, const std::string& what, const std::string& logPath)
{
	const std::string line = "at " + std::to_string(second) + " s: " + what + (logPath.empty() ? "" : " (" + logPath + ")");
	m_faults.push_back(line);
	fprintf(stderr, "soak: FAULT %s\n", line.c_str());
}

void SoakReport::sample(int game, int gameSecond, long memoryKB)
{
	if (memoryKB > 0)
		m_memory[game].push_back({gameSecond, memoryKB});
}

long SoakReport::lastKB(int game) const
{
	const auto found = m_memory.find(game);
	return found == m_memory.end() || found->second.empty() ? 0 : found->second.back().kB;
}

long SoakReport::meanOver(const std::vector<Sample>& samples, int from, int to)
{
	long sum = 0;
	long n = 0;
	for (const Sample& s : samples)
	{
		if (s.second >= from && s.second < to)
		{
			sum += s.kB;
			++n;
		}
	}
	return n > 0 ? sum / n : 0;
}

void SoakReport::judgeMemory(int game, int soakSecond, const std::string& logPath)
{
	const auto found = m_memory.find(game);
	if (found == m_memory.end() || found->second.empty())
		return;
	const std::vector<Sample>& samples = found->second;
	const int lived = samples.back().second;
	// The first minute loads the data set and fills the caches: growth is judged from the second on.
	const long early = meanOver(samples, MEMORY_SPAN_SECONDS, 2 * MEMORY_SPAN_SECONDS);
	const long late = meanOver(samples, lived - MEMORY_SPAN_SECONDS, lived + 1);
	char line[200];
	if (lived < MEMORY_SPAN_SECONDS + MEMORY_JUDGED_AFTER_SECONDS || early == 0)
	{
		snprintf(line, sizeof(line), "game %d: %d s, last %ld MB (too short to judge)", game, lived,
			samples.back().kB / 1024);
		m_memoryLines.push_back(line);
		return;
	}
	const long growth = late - early;
	snprintf(line, sizeof(line), "game %d: %d s, %ld MB in its second minute, %ld MB in its last (%+ld MB)", game,
		lived, early / 1024, late / 1024, growth / 1024);
	m_memoryLines.push_back(line);
	if (growth > MEMORY_GROWTH_LIMIT_KB)
		fault(soakSecond, "the memory of game " + std::to_string(game) + " grew by " + std::to_string(growth / 1024) +
			" MB", logPath);
}

void SoakReport::print(unsigned seed, int seconds, const std::string& kept) const
{
	printf("soak report: seed %u, %d s\n", seed, seconds);
	for (const auto& c : m_counts)
		printf("  %-28s %d\n", c.first.c_str(), c.second);
	printf("memory (proportional sets of the game and the processes it started):\n");
	for (const std::string& line : m_memoryLines)
		printf("  %s\n", line.c_str());
	if (!m_faults.empty())
	{
		printf("faults:\n");
		for (const std::string& line : m_faults)
			printf("  %s\n", line.c_str());
	}
	if (!kept.empty())
		printf("logs and documents kept in %s\n", kept.c_str());
	printf("soak: %s (%zu faults)\n", m_faults.empty() ? "PASS" : "FAIL", m_faults.size());
	fflush(stdout);
}

} // soak
