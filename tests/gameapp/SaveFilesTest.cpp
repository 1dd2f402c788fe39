// Player save files: round trips, broken, hostile and unreadable files, kept copies, and saves cut short by a kill.
#include "HostTestSupport.h"

#include "gameapp/LuaSandbox.h"

#include "io/ByteArrayOutputStream.h"
#include "io/IOException.h"
#include "lua/LuaDataLimits.h"
#include "lua/LuaException.h"
#include "support/FailingCalls.h"
#include "support/Messages.h"
#include "support/NonRegularFiles.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace hosttest;

/** The argument of renameat2 that holds its flags, counted from 0. */
const int RENAMEAT2_FLAGS_ARGUMENT = 4;

/** A fault that stands while a save loads: set and undone, each true when it worked. */
struct Fault
{
	const char* name;
	int error;
	std::function<bool()> set;
	std::function<bool()> undo;
};

/** What a process saw that loaded a save under a fault and then saved over it. */
struct LoadUnderFault
{
	std::string loaded;
	size_t events = 0;
	std::string reason;
	std::string console;
	/** The message of the refused save, or "" when it replaced the file. */
	std::string save;
};

void writeAll(int fd, const std::string& bytes)
{
	for (size_t done = 0; done < bytes.size();)
	{
		const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
		if (n <= 0)
			return;
		done += static_cast<size_t>(n);
	}
}

std::string readAll(int fd)
{
	std::string bytes;
	char buffer[4096];
	for (ssize_t n; (n = read(fd, buffer, sizeof(buffer))) > 0;)
		bytes.append(buffer, static_cast<size_t>(n));
	return bytes;
}

class SaveFilesTest : public HostFixture
{
protected:
	/** Loads name as the host does and returns the table as saved Lua text (empty table: ""). */
	std::string loadedText(const std::string& name)
	{
		lua::LuaTable table = host()->loadSavedLuaFile(name.c_str());
		host()->setTable("loaded", table);
		io::ByteArrayOutputStream out;
		host()->getTable("loaded").write(&out, 0, false);
		return std::string(out.data() ? out.data() : "", static_cast<size_t>(out.size()));
	}

	/**
	 * In a child process: loads settings.lua while fault stands, then, the
	 * fault undone, saves a table in its place, as the game does at quit.
	 */
	LoadUnderFault loadInChild(const Fault& fault)
	{
		int report[2];
		if (pipe(report) != 0)
			return {};
		const pid_t child = fork();
		if (child == 0)
		{
			close(report[0]);
			testing::internal::CaptureStderr();
			if (!fault.set())
				_exit(2);
			host()->setTable("loaded", host()->loadSavedLuaFile("settings.lua"));
			if (!fault.undo())
				_exit(3);
			const std::string console = testing::internal::GetCapturedStderr();
			run("settings = {level = 1}");
			std::string save;
			try
			{
				host()->saveLuaFile("settings.lua", "settings", true);
			}
			catch (const io::IOException& e)
			{
				save = testsupport::messageOf(e);
			}
			io::ByteArrayOutputStream loaded;
			host()->getTable("loaded").write(&loaded, 0, false);
			const auto& events = recorded.events();
			const std::string fields[] = {std::string(loaded.data() ? loaded.data() : "", size_t(loaded.size())),
				std::to_string(events.size()), events.empty() ? "" : events[0].reason, console, save};
			for (const std::string& field : fields)
				writeAll(report[1], field + '\0');
			_exit(0);
		}
		close(report[1]);
		const std::string out = child < 0 ? "" : readAll(report[0]);
		close(report[0]);
		int status = -1;
		if (child > 0)
			waitpid(child, &status, 0);
		EXPECT_EQ(0, status) << "the child failed at its step " << WEXITSTATUS(status);
		std::vector<std::string> fields;
		for (size_t at = 0, end; (end = out.find('\0', at)) != std::string::npos; at = end + 1)
			fields.push_back(out.substr(at, end - at));
		if (fields.size() != 5)
			return {};
		return {fields[0], std::stoul(fields[1]), fields[2], fields[3], fields[4]};
	}

	void setSetting(const char* key, const char* value)
	{
		pf::PlatformInfo info = pf::PlatformInfo::get();
		info.setSetting(key, value);
		pf::PlatformInfo::set(info);
	}

	/** The bytes of a precompiled chunk of text. */
	std::string bytecodeOf(const std::string& text) { return hosttest::bytecodeOf(lua->getLua(), text); }
};

TEST_F(SaveFilesTest, ASavedTableLoadsBackEqualWithEveryDigitOfItsNumbers)
{
	run("scores = {level1 = 1234567, ratio = 0.1, on = true, off = false, name = 'say \"hi\"\\nbye',"
		" list = {1, 2.5, {x = -3}}}");
	host()->saveLuaFile("highscores.lua", "scores", true);

	const std::string file = readDocument("highscores.lua");
	EXPECT_EQ(std::string::npos, file.find("level1")) << "the save is not plain text";
	const std::string text = savedPlain("highscores.lua");
	EXPECT_NE(std::string::npos, text.find("level1 = 1234567\n")) << text;

	const lua::LuaTable loaded = host()->loadSavedLuaFile("highscores.lua");
	EXPECT_EQ(1234567.f, loaded.getNumber("level1"));
	EXPECT_EQ(0.1f, loaded.getNumber("ratio"));
	EXPECT_TRUE(loaded.getBoolean("on"));
	EXPECT_TRUE(loaded.isBoolean("off"));
	EXPECT_EQ(std::string("say \"hi\"\nbye"), loaded.getString("name").c_str());
	EXPECT_EQ(2.5f, loaded.getTable("list").getNumber(2));
	EXPECT_EQ(-3.f, loaded.getTable("list").getTable(3).getNumber("x"));
	EXPECT_TRUE(recorded.events().empty());
}

TEST_F(SaveFilesTest, OnlyATableIsSavedAndAFailedSaveKeepsTheOldFile)
{
	run("count = 3; loop = {}; loop.inner = {back = loop}");
	writeDocument("settings.lua", "old bytes");
	host()->saveLuaFile("settings.lua", "missing", true);
	host()->saveLuaFile("settings.lua", "count", true);
	const std::string message =
		testsupport::thrownMessage<lua::LuaException>([&] { host()->saveLuaFile("settings.lua", "loop", true); });
	EXPECT_EQ("Cannot save loop to settings.lua: Lua table to write contains itself", message);
	EXPECT_THROW(run("saveLuaFile('settings.lua', 'count')"), lua::LuaException);
	EXPECT_EQ("old bytes", readDocument("settings.lua"));
}

TEST_F(SaveFilesTest, APlainSaveGoesToTheEditorFolderUnencrypted)
{
	run("level = {name = 'one', stars = 3}");
	host()->saveLuaFile("level.lua", "level", false);
	EXPECT_EQ("<missing>", readDocument("level.lua"));
	EXPECT_EQ("<missing>", testsupport::readFile(bundle.file("level.lua")));
	const std::string text = readDocument("editor/level.lua");
	EXPECT_NE(std::string::npos, text.find("stars = 3\n")) << text;
	// Missing folders below the editor folder are made; a file where a folder should be fails the save.
	host()->saveLuaFile("new-folder/level.lua", "level", false);
	EXPECT_NE(std::string::npos, readDocument("editor/new-folder/level.lua").find("stars = 3\n"));
	writeDocument("editor/blocked", "a file");
	EXPECT_THROW(host()->saveLuaFile("blocked/level.lua", "level", false), io::IOException);
}

TEST_F(SaveFilesTest, MissingAndEmptyFilesLoadAsEmptyTablesSilently)
{
	writeDocument("levelStarLimits.lua", "");
	EXPECT_EQ("", loadedText("levelStarLimits.lua"));
	EXPECT_EQ("<missing>", readDocument("levelStarLimits.lua.corrupted"));
	EXPECT_EQ("", loadedText("absent.lua"));
	EXPECT_TRUE(recorded.events().empty());
}

TEST_F(SaveFilesTest, SavesThatDoNotDecryptAreReportedAndKeptAsTheyWereAndALaterSaveKeepsTheCopy)
{
	// Three cipher blocks, so a cut can end on a block's edge.
	const std::string text = "score = 7\nname = \"a longer name\"\n";
	const std::string good = encrypted(SAVE_KEY_HEX, text);
	std::string flipped = good;
	flipped.back() = static_cast<char>(flipped.back() ^ 0x01);
	const char* const earlierBuildKey = "0f0e0d0c0b0a09080706050403020100f0e1d2c3b4a5968778695a4b3c2d1e0f";
	const struct
	{
		const char* name;
		std::string bytes;
		const char* reason;
	} cases[] = {
		{"a bit flipped in the last byte", flipped, "decrypted"},
		{"cut short", good.substr(0, good.size() - 5), "decrypted"},
		{"cut at a block's edge", good.substr(0, 32), "decrypted"},
		{"plain text", text, "decrypted"},
		{"the keys of an earlier data build", encrypted(earlierBuildKey, text), "decrypted"},
		{"the content key", encrypted(CONTENT_KEY_HEX, text), "decrypted"},
		{"larger than a save of the longest text",
			encrypted(SAVE_KEY_HEX, text + "-- " + std::string(size_t(lua::MAX_DATA_TEXT_BYTES), 'x')),
			"Larger than 4194320 bytes, the most a save may hold"},
	};
	host();
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		recorded.events().clear();
		testsupport::removeTree(documents.file("settings.lua.corrupted"));
		writeDocument("settings.lua", c.bytes);
		EXPECT_EQ("", loadedText("settings.lua"));
		ASSERT_EQ(1u, recorded.events().size());
		EXPECT_EQ("Load failed", recorded.events()[0].name);
		EXPECT_EQ("settings.lua", recorded.events()[0].fileName);
		EXPECT_NE(std::string::npos, recorded.events()[0].reason.find(c.reason)) << recorded.events()[0].reason;
		EXPECT_TRUE(readDocument("settings.lua.corrupted") == c.bytes) << "the kept copy differs from the save";

		// The next save replaces the damaged file, never its copy.
		run("settings = {score = 8}");
		host()->saveLuaFile("settings.lua", "settings", true);
		EXPECT_EQ("score = 8\n", savedPlain("settings.lua"));
		EXPECT_TRUE(readDocument("settings.lua.corrupted") == c.bytes) << "a save changed the kept copy";
	}
}

TEST_F(SaveFilesTest, SomethingOtherThanAFileInPlaceOfASaveIsReportedAndNeverWaitedOn)
{
	using testsupport::NonRegularFile;
	host();
	const std::string path = documents.file("highscores.lua");
	for (NonRegularFile kind : {NonRegularFile::FIFO, NonRegularFile::FOLDER, NonRegularFile::SOCKET})
	{
		SCOPED_TRACE(testsupport::kindName(kind));
		recorded.events().clear();
		testsupport::removeTree(path);
		ASSERT_TRUE(testsupport::makeNonRegularFile(kind, path));

		// Nothing writes to the FIFO: a read that waited for a writer would stall here until the time limit.
		EXPECT_EQ("", loadedText("highscores.lua"));
		if (kind == NonRegularFile::FIFO)
			EXPECT_FALSE(testsupport::fifoHasReader(path)) << "the load still holds the FIFO open";
		ASSERT_EQ(1u, recorded.events().size());
		EXPECT_EQ(path + " is a " + testsupport::kindName(kind) + ", not a regular file", recorded.events()[0].reason);
		EXPECT_EQ("<missing>", readDocument("highscores.lua.corrupted"));

		// There are no bytes to keep: a save takes the place of anything but a folder.
		run("scores = {best = 5}");
		if (kind == NonRegularFile::FOLDER)
		{
			EXPECT_THROW(host()->saveLuaFile("highscores.lua", "scores", true), io::IOException);
		}
		else
		{
			host()->saveLuaFile("highscores.lua", "scores", true);
			EXPECT_EQ("best = 5\n", savedPlain("highscores.lua"));
		}
	}
}

TEST_F(SaveFilesTest, ASaveTooLargeToLoadIsRenamedAsideWithoutWritingAByte)
{
	host();
	// A hundred gigabytes that take no room: a copy of them would fill the disk.
	const std::string path = documents.file("settings.lua");
	const off_t size = 100LL << 30;
	const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	ASSERT_LE(0, fd) << strerror(errno);
	ASSERT_EQ(0, ftruncate(fd, size)) << strerror(errno);
	close(fd);
	struct stat save;
	ASSERT_EQ(0, stat(path.c_str(), &save));

	testing::internal::CaptureStderr();
	EXPECT_EQ("", loadedText("settings.lua"));
	const std::string console = testing::internal::GetCapturedStderr();

	struct stat kept;
	ASSERT_EQ(0, stat((path + ".corrupted").c_str(), &kept)) << strerror(errno);
	EXPECT_EQ(save.st_ino, kept.st_ino) << "the save was copied, not renamed";
	EXPECT_EQ(size, kept.st_size);
	EXPECT_EQ(save.st_blocks, kept.st_blocks);
	EXPECT_NE(0, stat(path.c_str(), &kept)) << "the save is still in place";
	ASSERT_EQ(1u, recorded.events().size());
	EXPECT_EQ("Larger than 4194320 bytes, the most a save may hold", recorded.events()[0].reason);
	// One line the player sees: the file, why, and where it is kept.
	EXPECT_EQ(1, std::count(console.begin(), console.end(), '\n')) << console;
	EXPECT_NE(std::string::npos, console.find("settings.lua")) << console;
	EXPECT_NE(std::string::npos, console.find(recorded.events()[0].reason)) << console;
	EXPECT_NE(std::string::npos, console.find(path + ".corrupted")) << console;
}

TEST_F(SaveFilesTest, EachSaveSetAsideKeepsANameOfItsOwnThatTheConsoleGives)
{
	host();
	const std::string path = documents.file("settings.lua");
	const int copies = 3;
	for (int n = 0; n < copies; ++n)
	{
		SCOPED_TRACE(n);
		// A save that stops loading again, after the keys changed once more: each copy may hold progress.
		writeDocument("settings.lua", "damaged save " + std::to_string(n));
		testing::internal::CaptureStderr();
		EXPECT_EQ("", loadedText("settings.lua"));
		const std::string console = testing::internal::GetCapturedStderr();
		const std::string kept = path + ".corrupted" + (n == 0 ? "" : "." + std::to_string(n));
		EXPECT_NE(std::string::npos, console.find("kept as " + kept + "\n")) << console;
	}
	for (int n = 0; n < copies; ++n)
	{
		const std::string kept = path + ".corrupted" + (n == 0 ? "" : "." + std::to_string(n));
		EXPECT_EQ("damaged save " + std::to_string(n), testsupport::readFile(kept)) << kept;
	}
}

TEST_F(SaveFilesTest, WhereTheFileSystemCannotRenameWithoutReplacingNoKeptCopyIsReplacedEither)
{
	host();
	const std::string path = documents.file("settings.lua");
	const std::string keptBefore = encrypted(SAVE_KEY_HEX, "stars = 3\n") + std::string("\0\xff", 2);
	writeDocument("settings.lua.corrupted", keptBefore);
	writeDocument("settings.lua", "damaged save");
	// Some file systems refuse RENAME_NOREPLACE with EINVAL; the set-aside falls back on another way there.
	const std::string said = testsupport::inChildWithFailingCalls(
		{{SYS_renameat2, EINVAL, RENAMEAT2_FLAGS_ARGUMENT, RENAME_NOREPLACE}}, [&] {
			testing::internal::CaptureStderr();
			loadedText("settings.lua");
			return testing::internal::GetCapturedStderr();
		});
	SKIP_WITHOUT_CALL_FILTER(said);
	EXPECT_NE(std::string::npos, said.find("kept as " + path + ".corrupted.1\n")) << said;
	EXPECT_TRUE(readDocument("settings.lua.corrupted") == keptBefore) << "the copy kept before was replaced";
	EXPECT_EQ("damaged save", readDocument("settings.lua.corrupted.1"));
	EXPECT_EQ("<missing>", readDocument("settings.lua"));
}

TEST_F(SaveFilesTest, ADamagedSaveThatCannotBeKeptAsideIsNotReplacedUntilItIs)
{
	const std::string damaged = "not a save of this data set";
	writeDocument("settings.lua", damaged);
	// Every name a kept copy may take is taken, the first by a folder with a file in it.
	const std::string copy = documents.file("settings.lua.corrupted");
	ASSERT_TRUE(testsupport::makeNonRegularFile(testsupport::NonRegularFile::FOLDER, copy));
	writeDocument("settings.lua.corrupted/note", "the player's");
	for (int n = 1; n <= GameLua::MAX_KEPT_COPY_NUMBER; ++n)
		writeDocument("settings.lua.corrupted." + std::to_string(n), "copy " + std::to_string(n));
	testing::internal::CaptureStderr();
	host();  // loads the player's files
	const std::string console = testing::internal::GetCapturedStderr();
	ASSERT_EQ(1u, recorded.events().size());
	EXPECT_EQ("settings.lua", recorded.events()[0].fileName);
	EXPECT_EQ(damaged, readDocument("settings.lua"));
	EXPECT_NE(std::string::npos, console.find(copy + "." + std::to_string(GameLua::MAX_KEPT_COPY_NUMBER)))
		<< console;
	EXPECT_NE(std::string::npos, console.find(strerror(EEXIST))) << console;

	run("settings = {level = 2}");
	EXPECT_THROW(host()->saveLuaFile("settings.lua", "settings", true), io::IOException);
	EXPECT_EQ(damaged, readDocument("settings.lua"));

	// Once a name is free, the save is kept aside there, and the save goes ahead; no other copy changes.
	const std::string freed = copy + ".7";
	ASSERT_EQ(0, unlink(freed.c_str()));
	testing::internal::CaptureStderr();
	host()->saveLuaFile("settings.lua", "settings", true);
	const std::string saving = testing::internal::GetCapturedStderr();
	EXPECT_EQ(damaged, testsupport::readFile(freed));
	EXPECT_NE(std::string::npos, saving.find(freed)) << saving;
	EXPECT_EQ("the player's", readDocument("settings.lua.corrupted/note"));
	EXPECT_EQ("copy 8", readDocument("settings.lua.corrupted.8"));
	EXPECT_EQ("level = 2\n", savedPlain("settings.lua"));
}

TEST_F(SaveFilesTest, ASaveThatCannotBeReadIsReportedAndNotSavedOverInThatRun)
{
	host();
	const std::string path = documents.file("settings.lua");
	const std::string bytes = encrypted(SAVE_KEY_HEX, "stars = 42\n");
	writeDocument("settings.lua", bytes);
	ASSERT_EQ(0, chmod(path.c_str(), 0600));

	// The sanitizers check an object's type the first time through a pipe, which a process without a free
	// descriptor cannot make: the report's types are checked once here, before any fault.
	reportLoadFailure("settings.lua", "a first report");
	recorded.events().clear();

	struct rlimit files;
	ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &files));
	const uid_t nobody = 65534;
	const Fault faults[] = {
		{"every descriptor in use", EMFILE,
			[&] {
				// The lowest free descriptor is the first one past the limit.
				const int next = open("/dev/null", O_RDONLY | O_CLOEXEC);
				close(next);
				struct rlimit low = files;
				low.rlim_cur = static_cast<rlim_t>(next);
				return next >= 0 && setrlimit(RLIMIT_NOFILE, &low) == 0;
			},
			[&] { return setrlimit(RLIMIT_NOFILE, &files) == 0; }},
		// The tests run as root, whom no mode stops: the load runs as another user.
		{"no permission", EACCES, [&] { return geteuid() == 0 ? seteuid(nobody) == 0 : chmod(path.c_str(), 0) == 0; },
			[&] { return getuid() == 0 ? seteuid(0) == 0 : chmod(path.c_str(), 0600) == 0; }},
	};
	for (const Fault& fault : faults)
	{
		SCOPED_TRACE(fault.name);
		const LoadUnderFault seen = loadInChild(fault);
		EXPECT_EQ("", seen.loaded);
		ASSERT_EQ(1u, seen.events);
		// The report names the file and the errno in words, and so does the console.
		EXPECT_NE(std::string::npos, seen.reason.find(path)) << seen.reason;
		EXPECT_NE(std::string::npos, seen.reason.find(strerror(fault.error))) << seen.reason;
		EXPECT_NE(std::string::npos, seen.console.find(seen.reason)) << seen.console;
		EXPECT_NE(std::string::npos, seen.save.find("not saved over")) << seen.save;
		// The file is as it was, nothing was set aside, and it loads whole once the fault is gone.
		EXPECT_TRUE(bytes == readDocument("settings.lua"));
		EXPECT_EQ("<missing>", readDocument("settings.lua.corrupted"));
		EXPECT_EQ("stars = 42\n", loadedText("settings.lua"));
	}
}

TEST_F(SaveFilesTest, ALoadStoppedByItsDeadlineLeavesTheSaveAndNothingSavesOverIt)
{
	host();
	// A save that needs far more than a millisecond: on a slow machine, a sound save can take longer than
	// the deadline allows.
	const std::string bytes = encrypted(SAVE_KEY_HEX, "stars = 42\nfor i = 1, 5000000 do end\n");
	writeDocument("settings.lua", bytes);
	setSetting(SANDBOX_DEADLINE_SETTING, "0.001");
	testing::internal::CaptureStderr();
	loadedText("settings.lua");
	const std::string console = testing::internal::GetCapturedStderr();
	ASSERT_EQ(1u, recorded.events().size());
	EXPECT_NE(std::string::npos, recorded.events()[0].reason.find("deadline")) << recorded.events()[0].reason;
	EXPECT_NE(std::string::npos, console.find("not saved over")) << console;
	EXPECT_TRUE(bytes == readDocument("settings.lua"));
	EXPECT_EQ("<missing>", readDocument("settings.lua.corrupted"));

	run("settings = {level = 1}");
	EXPECT_THROW(host()->saveLuaFile("settings.lua", "settings", true), io::IOException);
	EXPECT_TRUE(bytes == readDocument("settings.lua"));
	// Given the time, the same save loads whole.
	setSetting(SANDBOX_DEADLINE_SETTING, "600");
	EXPECT_EQ("stars = 42\n", loadedText("settings.lua"));
}

TEST_F(SaveFilesTest, BrokenOrHostileTextIsReportedAndKeptAside)
{
	const struct
	{
		const char* name;
		std::string plain;
		std::string kept;   // what the text assigned before it failed, as saved text
		const char* reason; // text in the "Load failed" reason
	} cases[] = {
		{"syntax error", "a = = 1\n", "", "Error while compiling Lua"},
		{"error after assignments", "a = 1\nb = {2}\nc = b.missing.field\nd = 3\n", "a = 1\nb = {\n    2\n}\n",
			"attempt to index field 'missing'"},
		{"precompiled chunk", bytecodeOf("a = 1"), "", "Precompiled Lua chunk refused"},
		{"endless loop", "a = 1\nwhile true do end\n", "a = 1\n", "instruction budget"},
		{"huge allocation", memoryBombText(), "", "bytes of memory"},
		{"reaching the globals", "a = print ~= nil or os ~= nil or _G ~= nil\nb = ('x'):rep(3)\n", "a = false\n",
			"attempt to index a string value"},
	};
	host();
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		recorded.events().clear();
		testsupport::removeTree(documents.file("settings.lua.corrupted"));
		const std::string bytes = encrypted(SAVE_KEY_HEX, c.plain);
		writeDocument("settings.lua", bytes);

		EXPECT_EQ(c.kept, loadedText("settings.lua"));
		if (!c.reason)
		{
			EXPECT_TRUE(recorded.events().empty());
			continue;
		}
		ASSERT_EQ(1u, recorded.events().size());
		EXPECT_EQ("Load failed", recorded.events()[0].name);
		EXPECT_EQ("settings.lua", recorded.events()[0].fileName);
		EXPECT_NE(std::string::npos, recorded.events()[0].reason.find(c.reason)) << recorded.events()[0].reason;
		EXPECT_EQ(bytes, readDocument("settings.lua.corrupted"));
	}
	// The limits are gone once a run ends: the scripts run on as before.
	EXPECT_EQ(nullptr, lua_gethook(lua->getLua()));
	run("big = _G.string.rep('y', 32 * 1024 * 1024)");
	EXPECT_TRUE(host()->isString("big"));
}

TEST_F(SaveFilesTest, AProcessKilledWhileSavingLeavesAWholeSave)
{
	run("settings = {old = 1}");
	host()->saveLuaFile("settings.lua", "settings", true);
	run("settings = {}; for i = 1, 20000 do settings['key' .. i] = i end");

	for (int pause : {0, 200, 1000, 3000, 10000, 30000})
	{
		SCOPED_TRACE(pause);
		const pid_t child = fork();
		ASSERT_NE(-1, child);
		if (child == 0)
		{
			for (;;)
				host()->saveLuaFile("settings.lua", "settings", true);
		}
		usleep(static_cast<useconds_t>(pause));
		kill(child, SIGKILL);
		int status = 0;
		waitpid(child, &status, 0);

		const lua::LuaTable loaded = host()->loadSavedLuaFile("settings.lua");
		const bool old = loaded.getNumber("old") == 1.f && loaded.size() == 1;
		const bool complete = loaded.size() == 20000 && loaded.getNumber("key20000") == 20000.f;
		EXPECT_TRUE(old || complete) << loaded.size() << " entries";
	}
	EXPECT_TRUE(recorded.events().empty());
}

} // namespace
