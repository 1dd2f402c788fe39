// Player-file output: the old file survives until a successful close, a crash, an exception, a full disk and bad names.
#include "io/AppDataOutputStream.h"
#include "io/IOException.h"

#include "support/Messages.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using io::AppDataOutputStream;
using testsupport::messageOf;

namespace
{

const char OLD_SAVE[] = "-- the player's old save, whole";

class AppDataOutputStreamTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_docs = m_dir.file("docs");
		mkdir(m_docs.c_str(), 0777);
		m_save = m_docs + "/settings.lua";
		testsupport::writeFile(m_save, OLD_SAVE);
		AppDataOutputStream::setAppDataPath(m_docs.c_str());
	}

	void TearDown() override { AppDataOutputStream::setAppDataPath(""); }

	/** The documents folder holds the save and nothing else: no temporary file was left behind. */
	void expectOnlyTheSave()
	{
		EXPECT_EQ(testsupport::listFolder(m_docs), std::vector<std::string>{"settings.lua"});
	}

	/** The message of the io::IOException that opening name throws. */
	std::string openFailure(const std::string& name)
	{
		try
		{
			AppDataOutputStream out(name.c_str());
		}
		catch (const io::IOException& e)
		{
			return messageOf(e);
		}
		return "<no exception>";
	}

	testsupport::ScratchDir m_dir;
	std::string m_docs;
	std::string m_save;
};

TEST_F(AppDataOutputStreamTest, CloseReplacesTheFileOnlyThen)
{
	AppDataOutputStream out("settings.lua");
	EXPECT_EQ(std::string(out.toString().c_str()), m_save);
	out.write("-- new", 6);
	out.write(" save", 5);
	EXPECT_EQ(testsupport::readFile(m_save), OLD_SAVE);
	out.close();
	EXPECT_EQ(testsupport::readFile(m_save), "-- new save");
	expectOnlyTheSave();
	out.close(); // closing again does nothing
	EXPECT_THROW(out.write("x", 1), io::IOException);
	EXPECT_EQ(testsupport::readFile(m_save), "-- new save");
}

TEST_F(AppDataOutputStreamTest, CreatesNewFilesAndEmptyOnes)
{
	{
		AppDataOutputStream out("/fresh.lua");
		out.write("fresh", 5);
	}
	EXPECT_EQ(testsupport::readFile(m_docs + "/fresh.lua"), "fresh");
	{
		AppDataOutputStream out("settings.lua");
		out.close();
	}
	EXPECT_EQ(testsupport::readFile(m_save), "");
}

TEST_F(AppDataOutputStreamTest, DestructorCommitsAStreamLeftOpen)
{
	{
		AppDataOutputStream out("settings.lua");
		out.write("by destructor", 13);
	}
	EXPECT_EQ(testsupport::readFile(m_save), "by destructor");
	expectOnlyTheSave();
}

TEST_F(AppDataOutputStreamTest, ExceptionUnwindingPastTheStreamKeepsTheOldFile)
{
	try
	{
		AppDataOutputStream out("settings.lua");
		out.write("half a sa", 9);
		throw std::runtime_error("the table writer failed");
	}
	catch (const std::runtime_error&)
	{
	}
	EXPECT_EQ(testsupport::readFile(m_save), OLD_SAVE);
	expectOnlyTheSave();
}

TEST_F(AppDataOutputStreamTest, WriterKilledBetweenWriteAndCloseLeavesTheOldFileWhole)
{
	const std::string big(100000, 'n'); // more than the C library holds back, so part of it reaches the disk
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0)
	{
		AppDataOutputStream out("settings.lua");
		out.write(big.data(), static_cast<int>(big.size()));
		_exit(0); // dies without closing: no destructor, no flush
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(testsupport::readFile(m_save), OLD_SAVE);

	// The crash leaves only its temporary file, beside the save; the next save works normally.
	const std::vector<std::string> left = testsupport::listFolder(m_docs);
	EXPECT_EQ(left.size(), 2u);
	for (const std::string& name : left)
	{
		if (name != "settings.lua")
			unlink((m_docs + "/" + name).c_str());
	}
	AppDataOutputStream out("settings.lua");
	out.write("next", 4);
	out.close();
	EXPECT_EQ(testsupport::readFile(m_save), "next");
	expectOnlyTheSave();
}

/**
 * In a child process limited to FILE_LIMIT bytes per file (writes beyond fail as on a full disk):
 * writes `bytes` bytes and closes. Exit status 0: the write (when writeFails) or else the close threw the
 * expected message, and a close after a failed write failed too. Any other status names what went wrong.
 */
const rlim_t FILE_LIMIT = 1000;

/** The message of a write beyond the limit: the reason in words as well as the errno. */
std::string fileTooLarge(const std::string& path, int bytes)
{
	return "Failed to write " + std::to_string(bytes) + " bytes to " + path + ", with errno " + std::to_string(EFBIG) +
		" (File too large)";
}

int fullDiskChild(const std::string& path, int bytes, bool writeFails)
{
	const rlimit limit = {FILE_LIMIT, FILE_LIMIT};
	signal(SIGXFSZ, SIG_IGN);
	if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
		return 10;
	const std::string data(bytes, 'f');
	AppDataOutputStream out("settings.lua");
	try
	{
		out.write(data.data(), bytes);
		if (writeFails)
			return 11;
	}
	catch (const io::IOException& e)
	{
		if (!writeFails)
			return 12;
		if (messageOf(e) != fileTooLarge(path, bytes))
			return 13;
	}
	try
	{
		out.close();
		return 14;
	}
	catch (const io::IOException& e)
	{
		if (messageOf(e) != fileTooLarge(path, bytes))
			return 15;
	}
	return 0;
}

TEST_F(AppDataOutputStreamTest, FullDiskFailsWriteOrCloseAndKeepsTheOldFile)
{
	struct Case
	{
		int bytes;
		bool writeFails;
	};
	// A small file is held back until close; a large one is flushed, and fails, while it is written.
	const Case cases[] = {{2000, false}, {100000, true}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.bytes);
		const pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0)
			_exit(fullDiskChild(m_save, c.bytes, c.writeFails));
		int status = 0;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 0);
		EXPECT_EQ(testsupport::readFile(m_save), OLD_SAVE);
		expectOnlyTheSave();
	}
}

TEST_F(AppDataOutputStreamTest, MissingFolderReportsErrno)
{
	const std::string missing = "no-such-folder/";
	const std::string shortName = "settings.lua";
	// The long name makes the full path 240 bytes, near the path limit, sized from wherever the scratch folder lives.
	const int longName = 240 - static_cast<int>(m_docs.size() + 1 + missing.size());
	ASSERT_GE(longName, static_cast<int>(shortName.size())) << "no room for a long name below " << m_docs;
	for (const std::string name : {shortName, std::string(static_cast<size_t>(longName), 'n')})
	{
		EXPECT_EQ(openFailure(missing + name), "Failed to open " + m_docs + "/" + missing + name +
													   " for writing, with errno " + std::to_string(ENOENT) +
													   " (No such file or directory)");
	}
}

TEST_F(AppDataOutputStreamTest, NamesLeavingTheFolderAreRefusedAndNothingIsWritten)
{
	const std::string outside = m_dir.file("level.lua");
	const std::string refused = " for writing, with errno " + std::to_string(EACCES) + " (Permission denied)";
	EXPECT_EQ(openFailure("../level.lua"), "Failed to open " + outside + refused);
	EXPECT_EQ(openFailure("x../level.lua"), "Failed to open " + outside + refused);
	EXPECT_EQ(testsupport::readFile(outside), "<missing>");
	EXPECT_EQ(testsupport::listFolder(m_dir.path()), std::vector<std::string>{"docs"});
	expectOnlyTheSave();
}

TEST_F(AppDataOutputStreamTest, RenameFailureNamesItsReasonAndLeavesNoTemporaryFile)
{
	// A folder where the file should go cannot be replaced by it.
	ASSERT_EQ(0, mkdir((m_docs + "/folder.lua").c_str(), 0777));
	AppDataOutputStream out("folder.lua");
	out.write("save", 4);
	const std::string reason = "/folder.lua: renaming them into place failed with errno " + std::to_string(EISDIR) +
		" (Is a directory)";
	EXPECT_EQ(testsupport::thrownMessage<io::IOException>([&] { out.close(); }),
			  "Failed to write 4 bytes to " + m_docs + reason);
	// The stream stays failed: a later write reports the same reason.
	EXPECT_EQ(testsupport::thrownMessage<io::IOException>([&] { out.write("x", 1); }),
			  "Failed to write 1 bytes to " + m_docs + reason);
	const std::vector<std::string> left = testsupport::listFolder(m_docs);
	EXPECT_EQ(std::set<std::string>(left.begin(), left.end()), (std::set<std::string>{"settings.lua", "folder.lua"}));
}

TEST_F(AppDataOutputStreamTest, TemporaryFilesOfKilledWritersOfTheFileGoAtItsNextSave)
{
	// A process that cannot be alive: the system gives only ids below pid_max, so that one never runs.
	long long pidMax = 0;
	ASSERT_TRUE(std::ifstream("/proc/sys/kernel/pid_max") >> pidMax);
	ASSERT_EQ(ESRCH, kill(static_cast<pid_t>(pidMax), 0) == 0 ? 0 : errno);
	const std::string dead = std::to_string(pidMax);
	const std::string live = std::to_string(getppid());
	const std::string self = std::to_string(getpid());

	const std::vector<std::string> stale = {"settings.lua." + dead + ".0.tmp", "settings.lua." + dead + ".17.tmp"};
	const std::vector<std::string> kept = {
		"settings.lua." + live + ".0.tmp",      // a live writer may still rename it
		"settings.lua." + self + ".99.tmp",     // this process's own
		"highscores.lua." + dead + ".0.tmp",    // another file's: its own next save clears it
		"settings.lua." + dead + ".tmp",        // no counter: not the writer's name
		"settings.lua.x" + dead + ".0.tmp",     // no process id
		"settings.lua." + dead + ".0.tmp.bak",  // not the writer's name
	};
	for (const std::vector<std::string>* names : {&stale, &kept})
		for (const std::string& name : *names)
			testsupport::writeFile(m_docs + "/" + name, "half a save");

	AppDataOutputStream out("settings.lua");
	out.write("next", 4);
	out.close();

	EXPECT_EQ(testsupport::readFile(m_save), "next");
	const std::vector<std::string> left = testsupport::listFolder(m_docs);
	std::set<std::string> expected(kept.begin(), kept.end());
	expected.insert("settings.lua");
	EXPECT_EQ(std::set<std::string>(left.begin(), left.end()), expected);
}

} // namespace
