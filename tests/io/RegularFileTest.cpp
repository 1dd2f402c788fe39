// Files that are no regular file, in place of plain files, bundle data files and player files: refused at once.
#include "io/AppDataInputStream.h"
#include "io/DataCorruptedException.h"
#include "io/FileBundle.h"
#include "io/FileInputStream.h"
#include "io/RegularFile.h"

#include "support/Messages.h"
#include "support/ScratchDir.h"
#include "support/NonRegularFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>

using testsupport::NonRegularFile;

namespace
{

class RegularFileTest : public ::testing::Test
{
protected:
	void SetUp() override { io::AppDataInputStream::setAppDataPath(m_dir.path().c_str()); }

	void TearDown() override
	{
		io::AppDataInputStream::setAppDataPath("");
		io::defaultFileBundle = nullptr;
	}

	/** The message of the io::DataCorruptedException that open throws, or what happened instead. */
	template <class Open>
	static std::string refusal(Open open)
	{
		try
		{
			open();
		}
		catch (const io::DataCorruptedException& e)
		{
			return testsupport::messageOf(e);
		}
		catch (const io::IOException& e)
		{
			return "<other failure: " + testsupport::messageOf(e) + ">";
		}
		return "<opened>";
	}

	testsupport::ScratchDir m_dir;
};

TEST_F(RegularFileTest, EveryReaderRefusesWhatIsNoRegularFileWithoutWaitingAndLetsItGo)
{
	const NonRegularFile kinds[] = {
		NonRegularFile::FIFO, NonRegularFile::FOLDER, NonRegularFile::SOCKET, NonRegularFile::DEVICE};
	for (NonRegularFile kind : kinds)
	{
		SCOPED_TRACE(testsupport::kindName(kind));
		const std::string name = std::string("thing-") + testsupport::kindName(kind);
		const std::string path = m_dir.file(name);
		ASSERT_TRUE(testsupport::makeNonRegularFile(kind, path));
		const std::string expected = std::string(" is a ") + testsupport::kindName(kind) + ", not a regular file";

		// Nobody ever writes to the FIFO: an open or read that waited for a writer would stall the test.
		EXPECT_EQ(testsupport::shownFileName(path) + expected,
				  refusal([&] { io::FileInputStream in(path.c_str()); }));
		EXPECT_EQ(path + expected, refusal([&] { io::AppDataInputStream in(name.c_str()); }));

		// A packed name whose data file is no regular file names the packed name, as every message does.
		io::FileBundle bundle;
		bundle.add("levels/a.lua", path.c_str(), 0, 0);
		io::defaultFileBundle = &bundle;
		EXPECT_EQ("levels/a.lua" + expected, refusal([&] { io::FileInputStream in("levels/a.lua"); }));
		io::defaultFileBundle = nullptr;

		// Only now is the FIFO's other end opened: no reader may still hold it.
		if (kind == NonRegularFile::FIFO)
			EXPECT_FALSE(testsupport::fifoHasReader(path));
	}
}

TEST_F(RegularFileTest, ARegularFileOpensThroughALinkAndReadsBlocking)
{
	const std::string target = m_dir.file("target.bin");
	testsupport::writeFile(target, "bytes");
	ASSERT_EQ(0, symlink(target.c_str(), m_dir.file("link.bin").c_str()));

	std::unique_ptr<FILE, int (*)(FILE*)> file(io::openRegularFile(m_dir.file("link.bin").c_str(), "link.bin"), fclose);
	ASSERT_NE(nullptr, file);
	EXPECT_EQ(0, fcntl(fileno(file.get()), F_GETFL) & O_NONBLOCK);
	char bytes[8];
	EXPECT_EQ(5u, fread(bytes, 1, sizeof(bytes), file.get()));

	errno = 0;
	EXPECT_EQ(nullptr, io::openRegularFile(m_dir.file("missing.bin").c_str(), "missing.bin"));
	EXPECT_EQ(ENOENT, errno);
}

} // namespace
