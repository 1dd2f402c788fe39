// Save files at the limits of Lua data: every table a save accepts loads back; one more is refused unwritten.
#include "HostTestSupport.h"

#include "gameapp/LuaSandbox.h"

#include "io/ByteArrayOutputStream.h"
#include "io/IOException.h"
#include "lua/LuaDataLimits.h"
#include "lua/LuaException.h"
#include "support/ChainedKeys.h"
#include "support/Messages.h"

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

/** Keys of one chain, as 2^CHAINED_KEY_STAGES strings or as many numbers. */
const int CHAINED_KEY_STAGES = 15;

/** The deadline of these loads, in seconds, as the setting takes it. */
const char* const CHAINED_KEY_DEADLINE = "1";
const long long CHAINED_KEY_DEADLINE_MILLIS = 1000;
/** Time a load may take besides its run and its copy, each bounded by the deadline: reading, decrypting. */
const long long LOAD_MARGIN_MILLIS = 1000;

TEST_F(SaveLimitsTest, KeysChosenToShareAChainLoadWithinTheDeadlineOrAreStoppedAndKept)
{
	const std::vector<float> numbers = testsupport::chainedNumberKeys(1 << CHAINED_KEY_STAGES);
	const std::vector<std::string> strings = testsupport::chainedStringKeys(CHAINED_KEY_STAGES);
	using testsupport::numberKeyText;
	const struct
	{
		const char* name;
		const char* file;
		std::string text;
		std::string first; // the first key and the last, as Lua text
		std::string last;
	} cases[] = {
		{"numbers in one chain of the copy only", "settings.lua", testsupport::spacedChainedNumbersSave(numbers),
			numberKeyText(numbers.front()), numberKeyText(numbers.back())},
		{"strings of one hash", "highscores.lua", testsupport::chainedStringsSave(strings),
			"'" + strings.front() + "'", "'" + strings.back() + "'"},
	};
	host();
	pf::PlatformInfo info = pf::PlatformInfo::get();
	info.setSetting(SANDBOX_DEADLINE_SETTING, CHAINED_KEY_DEADLINE);
	pf::PlatformInfo::set(info);
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		writeSave(c.file, c.text);
		const std::string bytes = readDocument(c.file);
		recorded.events().clear();
		const auto start = std::chrono::steady_clock::now();
		host()->setTable("loaded", host()->loadSavedLuaFile(c.file));
		const long long takenMillis = std::chrono::duration_cast<std::chrono::milliseconds>(
			std::chrono::steady_clock::now() - start).count();
		// The run and the copy each keep the deadline; an unbounded copy of the numbers takes seconds more.
		EXPECT_LE(takenMillis, 2 * CHAINED_KEY_DEADLINE_MILLIS + LOAD_MARGIN_MILLIS);
		if (recorded.events().empty())
		{
			run("whole = loaded.n[" + c.first + "] == true and loaded.n[" + c.last + "] == true");
			EXPECT_TRUE(host()->getBoolean("whole"));
			continue;
		}
		// Stopped: reported as a load past its deadline, and the file stays whole, unsaved over.
		ASSERT_EQ(1u, recorded.events().size());
		EXPECT_NE(std::string::npos, recorded.events()[0].reason.find("deadline")) << recorded.events()[0].reason;
		run("other = {level = 1}");
		EXPECT_THROW(host()->saveLuaFile(c.file, "other", true), io::IOException);
		EXPECT_TRUE(bytes == readDocument(c.file));
		EXPECT_EQ("<missing>", readDocument(std::string(c.file) + ".corrupted"));
	}
}

} // namespace
