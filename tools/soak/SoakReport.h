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
	/** A game that lived this long after its first minute has its memory judged. */
	static constexpr int MEMORY_JUDGED_AFTER_SECONDS = 180;
	/** Its memory is taken over this span at the start of its second minute and at its end. */
	static constexpr int MEMORY_SPAN_SECONDS = 60;
	/** Growth between the two beyond this is a fault (the sanitizer's quarantine is kept below it). */
	static constexpr long MEMORY_GROWTH_LIMIT_KB = 64 * 1024;

	/** Counts what the soak did, by name ("clicks", "windows destroyed", ...). */
	void count(const std::string& what, int n = 1) { m_counts[what] += n; }
	/** A fault, at the soak's second; logPath names the game's output. */
	void fault(int second, const std::string& what, const std::string& logPath);
	bool passed() const { return m_faults.empty(); }

	/** One memory sample of game number game, at its own second and the soak's. */
	void sample(int game, int gameSecond, long memoryKB);
	/** Judges the memory of a game that has ended or is ending. */
	void judgeMemory(int game, int soakSecond, const std::string& logPath);
	/** The newest sample of a game, in kB; 0 when none. */
	long lastKB(int game) const;

	/** Prints the report; the last line says PASS or FAIL. */
	void print(unsigned seed, int seconds, const std::string& kept) const;

private:
	struct Sample
	{
		int second;
		long kB;
	};
	std::map<std::string, int> m_counts;
	std::vector<std::string> m_faults;
	std::map<int, std::vector<Sample>> m_memory;
	std::vector<std::string> m_memoryLines;

	static long meanOver(const std::vector<Sample>& samples, int from, int to);
};

} // soak
