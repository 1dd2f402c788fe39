// Save files at the limits of Lua data: every table a save accepts loads back; one more is refused unwritten.
#include "HostTestSupport.h"

#include "gameapp/LuaSandbox.h"

#include "io/ByteArrayOutputStream.h"
#include "io/IOException.h"
#include "lua/LuaDataLimits.h"
#include "lua/LuaException.h"
#include "support/ChainedKeys.h"
#include "support/Messages.h"
#include "support/SteppingDeadlineClock.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace
{

using namespace hosttest;

/** Lua that builds the table t of 99,999 short distinct string keys and values. */
const char* const SHORT_ENTRIES = "t = {} for i = 1, 99999 do t['k' .. i] = 'v' .. i end";

class SaveLimitsTest : public HostFixture
{
protected:
	void SetUp() override
	{
		HostFixture::SetUp();
		// Loads here are as slow as the sanitizers make them; the clock is no limit these tests mean.
		pf::PlatformInfo info = pf::PlatformInfo::get();
		info.setSetting(SANDBOX_DEADLINE_SETTING, "600");
		pf::PlatformInfo::set(info);
		// Whether b holds the data of a, nested tables too, and nothing more; functions load as nothing.
		run("function sameData(a, b) "
			"  for k, v in _G.pairs(a) do "
			"    local w = b[k] "
			"    if _G.type(v) == 'table' then "
			"      if _G.type(w) ~= 'table' or not sameData(v, w) then return false end "
			"    elseif _G.type(v) ~= 'function' and v ~= w then return false end "
			"  end "
			"  for k in _G.pairs(b) do if a[k] == nil then return false end end "
			"  return true "
			"end");
	}

	/** The bytes of the writer's text for the host's table t. */
	int textSize()
	{
		io::ByteArrayOutputStream out;
		host()->getTable("t").write(&out, 0, false);
		return out.size();
	}

	/** Adds the string s to t, so long that t's text is size bytes. */
	void addStringForText(int size)
	{
		// "s = \"" and "\"\n" around the string.
		const int framing = 7;
		run("t.s = _G.string.rep('x', " + std::to_string(size - textSize() - framing) + ")");
	}

	/** Everything in the documents folder and its editor folder: names and bytes. */
	std::vector<std::string> folderPrint()
	{
		std::vector<std::string> print;
		for (const std::string& folder : {documents.path(), documents.file("editor")})
		{
			for (const std::string& name : testsupport::listFolder(folder))
				print.push_back(folder + "/" + name + "=" + testsupport::readFile(folder + "/" + name));
		}
		std::sort(print.begin(), print.end());
		return print;
	}
};

TEST_F(SaveLimitsTest, EveryTableWithinTheLimitsSavesAndLoadsBackEqual)
{
	const struct
	{
		const char* name;
		std::string table; // Lua that builds t
		int textBytes;     // when not 0, a string is added to make the text this long
	} cases[] = {
		{"64 tables deep", "t = {} local c = t for i = 1, 64 do c.n = {} c = c.n end c.leaf = true", 0},
		// Lua's compiler holds up to fifty values of a run in registers, with the table's constructor.
		{"64 lists of 49 values, each ending in the next",
			"local function list(d) local l = {} for i = 1, 49 do l[i] = i end "
			"if d > 1 then l[50] = list(d - 1) end return l end t = {l = list(64)}",
			0},
		{"100,000 values in lists 64 deep",
			"local function list(d) local l = {} for i = 1, 1561 do l[i] = i end "
			"if d > 1 then l[1562] = list(d - 1) end return l end t = {l = list(64)}",
			0},
		// The shape that needs the loader's memory most: every key and value a string of its own.
		{"100,000 short strings", std::string(SHORT_ENTRIES) + " t.last = 'v'", 0},
		{"100,000 values in records",
			"t = {r = {}, a = 1, b = 2, c = 3} for i = 1, 24999 do t.r[i] = {x = i, y = 'y' .. i, z = true} end", 0},
		// Entries that are not data are left out of the text, which loads them as nothing: they are not
		// counted, and each would otherwise cost the loader a constant of its own.
		{"100,000 values beside functions",
			std::string(SHORT_ENTRIES) + " t.k1 = nil t.f = _G.print t.list = {_G.print, true}", 0},
		{"100,000 strings beside 70,000 functions",
			std::string(SHORT_ENTRIES) + " t.last = 'v' for i = 1, 70000 do t['f' .. i] = _G.print end", 0},
		{"262,144 functions, more than the loader has constants", "t = {} for i = 1, 262144 do t['f' .. i] = _G.print end",
			0},
		{"one string as long as the text", "t = {}", lua::MAX_DATA_TEXT_BYTES},
		{"100,000 strings and the longest text", SHORT_ENTRIES, lua::MAX_DATA_TEXT_BYTES},
	};
	host();
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		run(c.table);
		if (c.textBytes)
			addStringForText(c.textBytes);
		host()->saveLuaFile("settings.lua", "t", true);
		if (c.textBytes)
			EXPECT_EQ(static_cast<size_t>(c.textBytes), savedPlain("settings.lua").size());

		host()->setTable("loaded", host()->loadSavedLuaFile("settings.lua"));
		EXPECT_TRUE(recorded.events().empty()) << recorded.events()[0].reason;
		run("same = sameData(t, loaded)");
		EXPECT_TRUE(host()->getBoolean("same"));
		recorded.events().clear();
	}
}

TEST_F(SaveLimitsTest, ATableOverALimitIsRefusedBeforeAnyFileIsTouched)
{
	const struct
	{
		const char* name;
		std::string table; // Lua that builds t
		int textBytes;     // when not 0, a string is added to make the text this long
		const char* limit; // in the message
	} cases[] = {
		{"65 tables deep", "t = {} local c = t for i = 1, 65 do c.n = {} c = c.n end", 0, "deeper than 64"},
		{"200,000 tables deep", "t = {} local c = t for i = 1, 200000 do c.n = {} c = c.n end", 0,
			"deeper than 64"},
		{"100,001 short strings", std::string(SHORT_ENTRIES) + " t.last = 'v' t.more = 'v'", 0,
			"more than 100000 values"},
		{"25,000 records", "t = {r = {}} for i = 1, 25000 do t.r[i] = {x = i, y = 'y' .. i, z = true} end", 0,
			"more than 100000 values"},
		{"a table shared until it counts too often", "local s = {1} for i = 1, 17 do s = {s, s} end t = {s = s}", 0,
			"more than 100000 values"},
		{"a text one byte over", SHORT_ENTRIES, lua::MAX_DATA_TEXT_BYTES + 1, "longer than 4194304 bytes"},
		{"a string sixteen times the text", "t = {s = _G.string.rep('x', 64 * 1024 * 1024)}", 0,
			"longer than 4194304 bytes"},
	};
	host();
	run("old = {score = 5}");
	host()->saveLuaFile("settings.lua", "old", true);
	host()->saveLuaFile("level.lua", "old", false);
	const std::vector<std::string> before = folderPrint();
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		run(c.table);
		if (c.textBytes)
			addStringForText(c.textBytes);
		for (const bool encrypted : {true, false})
		{
			const char* file = encrypted ? "settings.lua" : "level.lua";
			const std::string message = testsupport::thrownMessage<lua::LuaException>(
				[&] { host()->saveLuaFile(file, "t", encrypted); });
			EXPECT_NE(std::string::npos, message.find(file)) << message;
			EXPECT_NE(std::string::npos, message.find(c.limit)) << message;
			EXPECT_TRUE(before == folderPrint()) << "a refused save changed the folder";
		}
	}
	EXPECT_EQ("score = 5\n", savedPlain("settings.lua"));
}

/** Keys of one chain, as 2^stages strings or as many numbers: few enough to load within the deadline, or many. */
const int FEW_CHAINED_KEY_STAGES = 9;
const int MANY_CHAINED_KEY_STAGES = 15;

/** The deadline of these loads, in seconds as the setting takes it. */
const char* const CHAINED_KEY_DEADLINE = "1";
const std::chrono::milliseconds CHAINED_KEY_DEADLINE_MILLIS(1000);
/**
 * The move of the tests' clock at each look: the deadline passes after a thousand looks, which a load of
 * the few keys stays well within and one of the many passes, in its run or in its copy, on any machine.
 */
const std::chrono::milliseconds CLOCK_STEP(1);

/** A save of keys that share one chain, and the first key and the last as Lua text. */
struct ChainedKeysSave
{
	std::string text;
	std::string first;
	std::string last;
};

/** Numbers of one chain of the game's table only: the loader's table has room for them to spread. */
ChainedKeysSave chainedNumbers(int stages)
{
	const std::vector<float> keys = testsupport::chainedNumberKeys(1 << stages);
	return {testsupport::spacedChainedNumbersSave(keys), testsupport::numberKeyText(keys.front()),
		testsupport::numberKeyText(keys.back())};
}

/** Strings of one hash: they share a chain of the string tables and of every table. */
ChainedKeysSave chainedStrings(int stages)
{
	const std::vector<std::string> keys = testsupport::chainedStringKeys(stages);
	return {testsupport::chainedStringsSave(keys), "'" + keys.front() + "'", "'" + keys.back() + "'"};
}

TEST_F(SaveLimitsTest, KeysChosenToShareAChainLoadWithinTheDeadlineOrAreStoppedAndKept)
{
	const struct
	{
		const char* name;
		const char* file;
		ChainedKeysSave save;
		bool whole; // loads within the deadline, else it is stopped
	} cases[] = {
		{"a few numbers of one chain", "settings.lua", chainedNumbers(FEW_CHAINED_KEY_STAGES), true},
		{"a few strings of one hash", "highscores.lua", chainedStrings(FEW_CHAINED_KEY_STAGES), true},
		{"many numbers of one chain", "settings.lua", chainedNumbers(MANY_CHAINED_KEY_STAGES), false},
		{"many strings of one hash", "highscores.lua", chainedStrings(MANY_CHAINED_KEY_STAGES), false},
	};
	host();
	pf::PlatformInfo info = pf::PlatformInfo::get();
	info.setSetting(SANDBOX_DEADLINE_SETTING, CHAINED_KEY_DEADLINE);
	pf::PlatformInfo::set(info);
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		writeSave(c.file, c.save.text);
		const std::string bytes = readDocument(c.file);
		recorded.events().clear();
		testsupport::SteppingDeadlineClock clock(CLOCK_STEP);
		host()->setTable("loaded", host()->loadSavedLuaFile(c.file));
		// The run and the copy each keep the deadline, and stop at their first looks past it.
		EXPECT_LE(clock.elapsedMillis(), 2 * clock.latestStopMillis(CHAINED_KEY_DEADLINE_MILLIS));
		if (c.whole)
		{
			EXPECT_TRUE(recorded.events().empty()) << recorded.events()[0].reason;
			run("whole = loaded.n[" + c.save.first + "] == true and loaded.n[" + c.save.last + "] == true");
			EXPECT_TRUE(host()->getBoolean("whole"));
			continue;
		}
		// Stopped: reported as a load past its deadline, and the file stays whole, unsaved over.
		ASSERT_EQ(1u, recorded.events().size());
		EXPECT_NE(std::string::npos, recorded.events()[0].reason.find("deadline")) << recorded.events()[0].reason;
		EXPECT_GT(clock.elapsedMillis(), CHAINED_KEY_DEADLINE_MILLIS.count());
		run("other = {level = 1}");
		EXPECT_THROW(host()->saveLuaFile(c.file, "other", true), io::IOException);
		EXPECT_TRUE(bytes == readDocument(c.file));
		EXPECT_EQ("<missing>", readDocument(std::string(c.file) + ".corrupted"));
	}
}

} // namespace
