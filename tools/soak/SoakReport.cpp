// What the soak saw: counts of what it did, the faults it found, and the game's memory over time.
#include "SoakReport.h"

#include <algorithm>
#include <cstdio>

namespace soak
{

namespace
{
const long MS_PER_SECOND = 1000;
// The number of parts that fast growth is judged over; the arrays of judgeFastGrowth are sized by
// it.
const int PARTS = 3;

// Works on its own copy, as nth_element reorders it; for an even count it takes the upper middle:
// {1, 5, 3, 9} gives index 2, which is 5. The values must not be empty.
long medianOf(std::vector<long> values)
{
	std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
	return values[values.size() / 2];
}
} // namespace

void SoakReport::fault(int second, const std::string& what, const std::string& logPath)
{
	// Kept for the report and printed at once, e.g. "at 12 s: hang (game.log)".
	const std::string line = "at " + std::to_string(second) + " s: " + what + (logPath.empty() ? "" : " (" + logPath + ")");
	m_faults.push_back(line);
	fprintf(stderr, "soak: FAULT %s\n", line.c_str());
}

void SoakReport::ended(int game, const std::string& how)
{
	m_endings.push_back("game " + std::to_string(game) + ": " + how);
}

void SoakReport::sample(int game, long gameMs, long memoryKB)
{
	// Readings of 0 or less are dropped, so a failed reading pulls no mean or median down.
	if (memoryKB > 0)
		m_memory[game].push_back({gameMs, memoryKB});
}

long SoakReport::lastKB(int game) const
{
	const auto found = m_memory.find(game);
	return found == m_memory.end() || found->second.empty() ? 0 : found->second.back().kB;
}

// The integer mean of the samples whose time lies in [fromMs, toMs); 0 when none do, which callers
// take as no data.
long SoakReport::meanOver(const std::vector<Sample>& samples, long fromMs, long toMs)
{
	long sum = 0;
	long n = 0;
	for (const Sample& s : samples)
	{
		if (s.ms >= fromMs && s.ms < toMs)
		{
			sum += s.kB;
			++n;
		}
	}
	return n > 0 ? sum / n : 0;
}

void SoakReport::judgeMemory(int game, long upMs, int soakSecond, const std::string& logPath)
{
	const auto found = m_memory.find(game);
	if (found == m_memory.end() || found->second.empty())
		return;
	const std::vector<Sample>& samples = found->second;
	const bool fast = judgeFastGrowth(game, samples, upMs, soakSecond, logPath);
	// Both judgments always run, fast growth first; the short line is written only when neither
	// could judge.
	if (!judgeGrowthOverMinutes(game, samples, soakSecond, logPath) && !fast)
	{
		char line[200];
		snprintf(line, sizeof(line), "game %d: %ld s, last %ld MB (too short to judge)", game,
			samples.back().ms / MS_PER_SECOND, samples.back().kB / 1024);
		m_memoryLines.push_back(line);
	}
}

bool SoakReport::judgeGrowthOverMinutes(int game, const std::vector<Sample>& samples, int soakSecond,
	const std::string& logPath)
{
	const long span = MEMORY_SPAN_SECONDS * MS_PER_SECOND;
	const long lived = samples.back().ms;
	// The first minute loads the data set and fills the caches: growth is judged from the second on.
	const long early = meanOver(samples, span, 2 * span);
	// The last minute up to and including the newest sample, hence the +1.
	const long late = meanOver(samples, lived - span, lived + 1);
	// A game must have lived at least 60000 + 180000 = 240000 ms, and have a sample between 60 and
	// 120 s.
	if (lived < span + MEMORY_JUDGED_AFTER_SECONDS * MS_PER_SECOND || early == 0)
		return false;
	const long growth = late - early;
	char line[200];
	snprintf(line, sizeof(line), "game %d: %ld s, %ld MB in its second minute, %ld MB in its last (%+ld MB)", game,
		lived / MS_PER_SECOND, early / 1024, late / 1024, growth / 1024);
	m_memoryLines.push_back(line);
	if (growth > MEMORY_GROWTH_LIMIT_KB)
		fault(soakSecond, "the memory of game " + std::to_string(game) + " grew by " + std::to_string(growth / 1024) +
			" MB", logPath);
	return true;
}

bool SoakReport::judgeFastGrowth(int game, const std::vector<Sample>& samples, long upMs, int soakSecond,
	const std::string& logPath)
{
	if (upMs < 0)
		return false;
	std::vector<Sample> judged;
	for (const Sample& s : samples)
	{
		if (s.ms >= upMs + WARM_UP_SECONDS * MS_PER_SECOND)
			judged.push_back(s);
	}
	const size_t part = judged.size() / PARTS;
	if (part < static_cast<size_t>(PART_LEAST_SAMPLES))
		return false;
	// Parts of as many samples each, the newest ending with the game; a sample or two left over at the
	// start are not judged.
	const size_t first = judged.size() - PARTS * part;
	long kB[PARTS], ms[PARTS];
	for (size_t p = 0; p < PARTS; ++p)
	{
		std::vector<long> values;
		for (size_t i = first + p * part; i < first + (p + 1) * part; ++i)
			values.push_back(judged[i].kB);
		kB[p] = medianOf(values);
		// The part's time is that of its middle sample, which need not be the sample its median
		// came from.
		ms[p] = judged[first + p * part + part / 2].ms;
		if (p > 0 && ms[p] - ms[p - 1] < PART_LEAST_SECONDS * MS_PER_SECOND)
			return false;
	}
	bool fast = true;
	long slowestPerSecond = 0;
	for (size_t p = 0; p + 1 < PARTS; ++p)
	{
		const long rise = kB[p + 1] - kB[p];
		// E.g. medians of 100000 and 130000 kB with middles 30000 ms apart give 30000 * 1000 /
		// 30000 = 1000 kB a second, under the limit of 1024.
		const long perSecond = rise * MS_PER_SECOND / std::max(1L, ms[p + 1] - ms[p]);
		slowestPerSecond = p == 0 ? perSecond : std::min(slowestPerSecond, perSecond);
		// Fast only when every rise between neighbouring parts beats the limit, so a single jump
		// makes no fault.
		fast = fast && perSecond > FAST_GROWTH_KB_PER_SECOND;
	}
	char line[200];
	snprintf(line, sizeof(line),
		"%ld, %ld and %ld MB in three parts of its last %ld s, rising %+.1f MB a second at the slowest", kB[0] / 1024,
		kB[1] / 1024, kB[2] / 1024, (judged.back().ms - judged[first].ms) / MS_PER_SECOND,
		static_cast<double>(slowestPerSecond) / 1024);
	m_memoryLines.push_back("game " + std::to_string(game) + ": " + std::to_string(samples.back().ms / MS_PER_SECOND) +
		" s, " + line);
	if (fast)
		fault(soakSecond, "the memory of game " + std::to_string(game) + " grew fast: " + line, logPath);
	return true;
}

void SoakReport::print(unsigned seed, int seconds, const std::string& kept) const
{
	printf("soak report: seed %u, %d s\n", seed, seconds);
	for (const auto& c : m_counts)
		printf("  %-28s %d\n", c.first.c_str(), c.second);
	printf("games:\n");
	for (const std::string& line : m_endings)
		printf("  %s\n", line.c_str());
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
	// The count of faults shown here is the number of fault lines, more than one of which may come
	// from a single game.
	printf("soak: %s (%zu faults)\n", m_faults.empty() ? "PASS" : "FAIL", m_faults.size());
	fflush(stdout);
}

} // soak
