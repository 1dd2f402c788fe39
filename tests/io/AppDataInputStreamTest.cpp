// Player-file input: paths below the folder, the folder's lifecycle, reads, seeks, measuring and refusals.
#include "io/AppDataInputStream.h"
#include "io/IOException.h"

#include "support/Messages.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

using io::AppDataInputStream;
using testsupport::messageOf;
using testsupport::shownFileName;

namespace
{

// Fixture: each test starts with a docs folder in a scratch directory holding five.bin ("12345")
// and sub/a.lua ("sub-a"), and with AppDataInputStream's folder pointed at it.
class AppDataInputStreamTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_docs = m_dir.file("docs");
		mkdir(m_docs.c_str(), 0777);
		mkdir((m_docs + "/sub").c_str(), 0777);
		testsupport::writeFile(m_docs + "/five.bin", "12345");
		testsupport::writeFile(m_docs + "/sub/a.lua", "sub-a");
		// setAppDataPath is static, so every stream opened afterwards resolves its name against
		// this folder; TearDown sets it back to empty so no later test inherits it.
		AppDataInputStream::setAppDataPath(m_docs.c_str());
	}

	void TearDown() override { AppDataInputStream::setAppDataPath(""); }

	/** The message of the io::IOException that opening name throws. */
	std::string openFailure(const std::string& name)
	{
		// When the open succeeds, "<no exception>" comes back instead of a message, so a test that
		// expects a refusal fails visibly rather than passing.
		try
		{
			AppDataInputStream in(name.c_str());
		}
		catch (const io::IOException& e)
		{
			return messageOf(e);
		}
		return "<no exception>";
	}

	static std::string readAll(AppDataInputStream& in)
	{
		char buf[64];
		// A single read of up to 64 bytes is enough for these files of at most five bytes; a zero
		// or negative result gives an empty string.
		const int got = in.read(buf, sizeof(buf));
		return std::string(buf, got > 0 ? got : 0);
	}

	testsupport::ScratchDir m_dir;
	std::string m_docs;
};

TEST_F(AppDataInputStreamTest, NamesAreJoinedToTheFolderAndCleaned)
{
	struct Case
	{
		std::string folder;
		const char* name;
		const char* file;
	};
	// Each case joins a folder spelling and a name and expects the same file below m_docs: a
	// trailing slash on the folder, a leading slash on the name, a backslash separator and a
	// cancelled ".." step all clean up to one path.
	const Case cases[] = {
		{m_docs, "five.bin", "/five.bin"},
		{m_docs + "/", "five.bin", "/five.bin"},
		{m_docs, "/five.bin", "/five.bin"},
		{m_docs, "sub\\a.lua", "/sub/a.lua"},
		{m_docs, "sub/../five.bin", "/five.bin"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		AppDataInputStream::setAppDataPath(c.folder.c_str());
		AppDataInputStream in(c.name);
		// toString reports the resolved path, and the read that follows shows that the stream
		// opened that very file.
		EXPECT_EQ(std::string(in.toString().c_str()), m_docs + c.file);
		EXPECT_EQ(readAll(in), testsupport::readFile(m_docs + c.file));
	}
}

TEST_F(AppDataInputStreamTest, MissingFileNamesTheFullPathWithoutErrno)
{
	// The message names the full path but carries no errno text.
	EXPECT_EQ(openFailure("settings.lua"), "Failed to open " + shownFileName(m_docs + "/settings.lua"));
	// A name that makes the full path 240 bytes, well past the cut and short of the path limit, sized from
	// wherever the scratch folder lives: the message keeps the path's tail.
	const int longLength = 240 - static_cast<int>(m_docs.size() + 1);
	// For example, with m_docs 60 bytes long the name is 240 - 61 = 179 bytes, so the full path is
	// exactly 240 bytes and the message shows "... " and its last 124 characters.
	ASSERT_GT(longLength, 0) << "no room for a name below " << m_docs;
	const std::string longName(static_cast<size_t>(longLength), 'n');
	const std::string full = m_docs + "/" + longName;
	EXPECT_EQ(openFailure(longName), "Failed to open ... " + full.substr(full.size() - 124));
}

TEST_F(AppDataInputStreamTest, NamesLeavingTheFolderAreRefusedEvenWhenTheFileExists)
{
	// outside.lua really exists beside docs, so the refusal comes from the folder check, not from
	// a missing file; the message names the resolved path outside.
	testsupport::writeFile(m_dir.file("outside.lua"), "secret");
	const std::string refused = "Failed to open " + shownFileName(m_dir.file("outside.lua"));
	EXPECT_EQ(openFailure("../outside.lua"), refused);
	// After sub/.. cancels out, the second ".." climbs one level above the folder, which is the
	// same file as in the first case.
	EXPECT_EQ(openFailure("sub/../../outside.lua"), refused);
}

TEST_F(AppDataInputStreamTest, SkipReadsAndStopsAtTheEnd)
{
	AppDataInputStream in("five.bin");
	// skip returns the bytes actually passed, 5 of the 10 asked; at the end a read returns 0, and
	// so does a read of negative length.
	EXPECT_EQ(in.skip(10), 5);
	char buf[4];
	EXPECT_EQ(in.read(buf, 4), 0);
	EXPECT_EQ(in.read(buf, -2), 0);
}

TEST_F(AppDataInputStreamTest, AvailableFollowsReadsAndSeeks)
{
	AppDataInputStream in("five.bin");
	char buf[2];
	ASSERT_EQ(in.read(buf, 2), 2);
	EXPECT_EQ(std::string(buf, 2), "12");
	EXPECT_EQ(in.available(), 3);
	// Origin 0 counts from the start, 1 from the current position and 2 from the end; origin 3 is
	// refused and the position stays at 0.
	EXPECT_TRUE(in.seek(0, 0));
	EXPECT_EQ(in.available(), 5);
	EXPECT_FALSE(in.seek(0, 3));
	EXPECT_EQ(in.available(), 5);
	EXPECT_TRUE(in.seek(-1, 2));
	EXPECT_EQ(readAll(in), "5");
	// From the end at 5, moving back 3 gives position 2, so 3 bytes remain; moving back 10 more
	// would reach -8, which is refused and leaves position 2.
	EXPECT_TRUE(in.seek(-3, 1));
	EXPECT_EQ(in.available(), 3);
	EXPECT_FALSE(in.seek(-10, 1));
	EXPECT_EQ(in.available(), 3);
}

TEST_F(AppDataInputStreamTest, OpenStreamKeepsItsPathWhenTheFolderChanges)
{
	const std::string other = m_dir.file("other");
	mkdir(other.c_str(), 0777);
	testsupport::writeFile(other + "/five.bin", "other");
	// before resolves its name while the folder is still m_docs; after the folder changes it keeps
	// reporting and reading that old file, so the path is fixed when the stream is constructed.
	AppDataInputStream before("five.bin");
	AppDataInputStream::setAppDataPath(other.c_str());
	AppDataInputStream after("five.bin");
	EXPECT_EQ(std::string(before.toString().c_str()), m_docs + "/five.bin");
	EXPECT_EQ(readAll(before), "12345");
	EXPECT_EQ(readAll(after), "other");
}

TEST_F(AppDataInputStreamTest, EmptyFolderOpensTheNameInTheCurrentDirectory)
{
	AppDataInputStream::setAppDataPath("");
	// The process id in the name keeps concurrent test runs from sharing one file in the working
	// directory.
	const std::string name = "appdata-input-" + std::to_string(getpid()) + ".bin";
	testsupport::writeFile(name, "here");
	{
		AppDataInputStream in(name.c_str());
		EXPECT_EQ(std::string(in.toString().c_str()), name);
		EXPECT_EQ(readAll(in), "here");
	}
	unlink(name.c_str());
	// Even with no folder, a name that climbs above the current directory is refused, and the
	// message shows the name as given.
	EXPECT_EQ(openFailure("../" + name), "Failed to open ../" + name);
}

} // namespace
