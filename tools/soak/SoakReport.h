// What the soak saw: counts of what it did, the faults it found, and the game's memory over time.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace soak
{

class SoakReport
{
public:
	/** A game that lived this long after its first minute has its memory judged over minutes. */
	static constexpr int MEMORY_JUDGED_AFTER_SECONDS = 180;
	/** Its memory is taken over this span at the start of its second minute and at its end. */
	static constexpr int MEMORY_SPAN_SECONDS = 60;
	/** Growth between the two beyond this is a fault (the sanitizer's quarantine is kept below it). */
	static constexpr long MEMORY_GROWTH_LIMIT_KB = 64 * 1024;

	/**
	 * Every game with samples enough is judged for fast growth too, over those taken from this long after
	 * its first frame on: the first screens load in bursts.
	 */
	static constexpr int WARM_UP_SECONDS = 5;
	/**
	 * Those samples are taken in three parts of as many each, at least this many: the median of each
	 * stands for its part, so that a burst of a sample or two (a page's process starting and going)
	 * moves none of them.
	 */
	static constexpr int PART_LEAST_SAMPLES = 5;
	/**
	 * The parts' middles are at least this many seconds apart, however seldom a busy machine samples: a
	 * rise at the rate below is then at least as many MB from each part to the next, more than a median's
	 * noise and more than half a screen's load, which, spread over seconds across the middle part, lifts
	 * each of the two rises by half its size.
	 */
	static constexpr int PART_LEAST_SECONDS = 20;
	/**
	 * Memory that rises faster than this from each part to the next grows fast. A rise at one time
	 * only (a page opened and kept) is no fault; the game's healthy growth (the sanitizer's quarantine
	 * filling) is a fraction of it.
	 */
	static constexpr long FAST_GROWTH_KB_PER_SECOND = 1024;

	/** Counts what the soak did, by name ("clicks", "windows destroyed", ...). */
	void count(const std::string& what, int n = 1) { m_counts[what] += n; }
	/** A fault, at the soak's second; logPath names the game's output. */
	void fault(int second, const std::string& what, const std::string& logPath);
	bool passed() const { return m_faults.empty(); }
	/** How game number game ended ("ended by itself", "closed, its window destroyed", ...), one line each. */
	void ended(int game, const std::string& how);

	/** One memory sample of game number game, at its own millisecond. */
	void sample(int game, long gameMs, long memoryKB);
	/**
	 * Judges the memory of a game that has ended or is ending, which had run its first frame by its
	 * millisecond upMs (-1: never).
	 */
	void judgeMemory(int game, long upMs, int soakSecond, const std::string& logPath);
	/** The newest sample of a game, in kB; 0 when none. */
	long lastKB(int game) const;

	/** Prints the report; the last line says PASS or FAIL. */
	void print(unsigned seed, int seconds, const std::string& kept) const;

private:
	struct Sample
	{
		long ms;
		long kB;
	};
	std::map<std::string, int> m_counts;
	std::vector<std::string> m_faults;
	std::map<int, std::vector<Sample>> m_memory;
	std::vector<std::string> m_memoryLines;
	std::vector<std::string> m_endings;

	static long meanOver(const std::vector<Sample>& samples, long fromMs, long toMs);
	/** Judges growth over minutes; false when the game was too short for it. */
	bool judgeGrowthOverMinutes(int game, const std::vector<Sample>& samples, int soakSecond, const std::string& logPath);
	/** Judges fast growth after the warm-up; false when the game's samples after it were too few or too brief. */
	bool judgeFastGrowth(int game, const std::vector<Sample>& samples, long upMs, int soakSecond,
		const std::string& logPath);
};

} // soak
