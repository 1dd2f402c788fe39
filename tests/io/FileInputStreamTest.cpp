// File input stream: plain files, bundle entries read as whole files, positions outside an entry, open and read failures.
#include "io/FileBundle.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"

#include "support/Messages.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using io::FileInputStream;
using testsupport::messageOf;

namespace
{

const int DATA_FILE_BYTES = 1500;

/** Byte i of the data file: a pattern that tells every position from its neighbours. */
char patternByte(int i)
{
	return static_cast<char>(i % 251);
}

std::string patternBytes(int from, int count)
{
	std::string bytes;
	for (int i = from; i < from + count; ++i)
		bytes += patternByte(i);
	return bytes;
}

/** A data file with entries packed in it, published as the engine-wide bundle for the test's length. */
class FileInputStreamTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_data = m_dir.file("packed.dat");
		testsupport::writeFile(m_data, patternBytes(0, DATA_FILE_BYTES));
		m_bundle.add("levels/a.lua", m_data.c_str(), 1000, 200);
		m_bundle.add("first.bin", m_data.c_str(), 0, 300);
		m_bundle.add("gone.bin", m_dir.file("missing.dat").c_str(), 0, 10);
		m_bundle.add("overhang.bin", m_data.c_str(), 1400, 101);
		io::defaultFileBundle = &m_bundle;
	}

	void TearDown() override { io::defaultFileBundle = nullptr; }

	/** The message of the io::IOException that opening name throws. */
	std::string openFailure(const std::string& name)
	{
		try
		{
			FileInputStream in(name.c_str());
		}
		catch (const io::IOException& e)
		{
			return messageOf(e);
		}
		return "<no exception>";
	}

	testsupport::ScratchDir m_dir;
	std::string m_data;
	io::FileBundle m_bundle;
};

TEST_F(FileInputStreamTest, EntryReadsAsIfItWereTheWholeFile)
{
	FileInputStream in("levels/a.lua");
	EXPECT_EQ(in.available(), 200);
	std::string buf(500, '\0');
	ASSERT_EQ(in.read(&buf[0], 500), 200);
	EXPECT_EQ(buf.substr(0, 200), patternBytes(1000, 200));
	EXPECT_EQ(in.read(&buf[0], 500), 0);
	EXPECT_EQ(in.available(), 0);
	EXPECT_STREQ(in.toString().c_str(), "levels/a.lua");
}

TEST_F(FileInputStreamTest, EntrySeeksAndSkipsCountFromTheEntry)
{
	FileInputStream in("levels/a.lua");
	char buf[8];
	in.read(buf, 8);
	EXPECT_TRUE(in.seek(0, 0));
	EXPECT_EQ(in.available(), 200);
	EXPECT_TRUE(in.seek(-10, 2));
	EXPECT_EQ(in.available(), 10);
	EXPECT_TRUE(in.seek(5, 1));
	EXPECT_EQ(in.available(), 5);
	EXPECT_EQ(in.skip(300), 5);
	EXPECT_EQ(in.available(), 0);

	EXPECT_TRUE(in.seek(50, 0));
	EXPECT_EQ(in.skip(20), 20);
	ASSERT_EQ(in.read(buf, 4), 4);
	EXPECT_EQ(std::string(buf, 4), patternBytes(1070, 4));
	EXPECT_FALSE(in.seek(0, 3));
	EXPECT_EQ(in.available(), 126);
}

TEST_F(FileInputStreamTest, EntryAtOffsetZeroReadsFromTheFirstByte)
{
	FileInputStream in("first.bin");
	char buf[4];
	ASSERT_EQ(in.read(buf, 4), 4);
	EXPECT_EQ(std::string(buf, 4), patternBytes(0, 4));
	EXPECT_EQ(in.available(), 296);
}

TEST_F(FileInputStreamTest, PositionsOutsideAnEntryNeverDeliverTheNeighboursBytes)
{
	FileInputStream in("levels/a.lua");
	char buf[64];
	struct Case
	{
		int offset;
		int whence;
	};
	// Before the first byte (still inside the data file) and past the end (where the next bytes lie).
	const Case outside[] = {{-10, 0}, {-1, 0}, {10, 2}, {1, 2}, {-1000, 0}, {300, 0}};
	for (const Case& c : outside)
	{
		SCOPED_TRACE(testing::Message() << c.offset << "/" << c.whence);
		ASSERT_TRUE(in.seek(c.offset, c.whence));
		EXPECT_EQ(in.read(buf, 64), 0);
		EXPECT_EQ(in.skip(64), 0);
		EXPECT_EQ(in.available(), 0);
	}
	// A position before the data file itself cannot be reached at all.
	EXPECT_FALSE(in.seek(-1001, 0));

	// Coming back inside reads the entry again.
	ASSERT_TRUE(in.seek(-310, 1)); // from 300 to -10
	ASSERT_TRUE(in.seek(12, 1));
	ASSERT_EQ(in.read(buf, 4), 4);
	EXPECT_EQ(std::string(buf, 4), patternBytes(1002, 4));
}

TEST_F(FileInputStreamTest, EntryReachingPastItsDataFileIsRefused)
{
	// The data file is the one cut short, and the message says so rather than blaming the entry.
	EXPECT_EQ(openFailure("overhang.bin"),
		"Failed to seek overhang.bin: the data file is cut short, it holds 1500 bytes and the entry ends at byte 1501");
}

TEST_F(FileInputStreamTest, EntryOffsetsAreWorkedOutInSixtyFourBits)
{
	// A sparse data file whose entry straddles the 2 GiB mark: offset plus size overflows an int.
	const std::string big = m_dir.file("big.dat");
	const off_t entryOffset = INT_MAX - 99;
	const int entrySize = 200;
	const int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
	ASSERT_GE(fd, 0);
	const std::string bytes = patternBytes(0, entrySize);
	ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), entryOffset), static_cast<ssize_t>(bytes.size()));
	struct stat info;
	ASSERT_EQ(fstat(fd, &info), 0);
	close(fd);
	if (static_cast<long long>(info.st_blocks) * 512 > (1LL << 30))
		GTEST_SKIP() << "the scratch file system does not keep files sparse";

	m_bundle.add("big.bin", big.c_str(), static_cast<int>(entryOffset), entrySize);
	FileInputStream in("big.bin");
	EXPECT_EQ(in.available(), entrySize);
	EXPECT_TRUE(in.seek(-10, 2));
	char buf[16];
	ASSERT_EQ(in.read(buf, 16), 10);
	EXPECT_EQ(std::string(buf, 10), patternBytes(entrySize - 10, 10));
	EXPECT_TRUE(in.seek(150, 0));
	EXPECT_EQ(in.available(), 50);
	ASSERT_EQ(in.read(buf, 4), 4);
	EXPECT_EQ(std::string(buf, 4), patternBytes(150, 4));
}

TEST_F(FileInputStreamTest, PlainFileMeasuresSkipsAndSeeks)
{
	const std::string path = m_dir.file("plain.bin");
	testsupport::writeFile(path, patternBytes(0, 1000));
	FileInputStream in(path.c_str());
	EXPECT_EQ(in.available(), 1000);
	EXPECT_EQ(in.skip(2000), 1000);
	char buf[8];
	EXPECT_EQ(in.read(buf, 8), 0);
	EXPECT_TRUE(in.seek(-10, 2));
	EXPECT_EQ(in.available(), 10);
	EXPECT_TRUE(in.seek(-4, 1));
	ASSERT_EQ(in.read(buf, 8), 8);
	EXPECT_EQ(std::string(buf, 8), patternBytes(986, 8));
	EXPECT_TRUE(in.seek(3, 0));
	EXPECT_EQ(in.available(), 997);
	EXPECT_FALSE(in.seek(-1, 0));
	EXPECT_FALSE(in.seek(0, 5));
	EXPECT_EQ(in.read(buf, -1), 0);
	EXPECT_EQ(in.skip(-1), 0);
	EXPECT_STREQ(in.toString().c_str(), path.c_str());
}

TEST_F(FileInputStreamTest, NamesOutsideTheBundleAndUnpublishedBundlesOpenPlainFiles)
{
	const std::string path = m_dir.file("loose.txt");
	testsupport::writeFile(path, "loose");
	{
		FileInputStream in(path.c_str());
		EXPECT_EQ(in.available(), 5);
	}
	// The data file itself is an ordinary file when nothing is published.
	io::defaultFileBundle = nullptr;
	FileInputStream in(m_data.c_str());
	EXPECT_EQ(in.available(), DATA_FILE_BYTES);
	// And a packed name is then looked for as a file of that name.
	EXPECT_EQ(openFailure("levels/a.lua"), "Failed to open levels/a.lua with errno " + std::to_string(ENOENT));
}

TEST_F(FileInputStreamTest, OpenFailuresNameTheCallersFile)
{
	const std::string missing = m_dir.file("nope.bin");
	EXPECT_EQ(openFailure(missing),
			  "Failed to open " + testsupport::shownFileName(missing) + " with errno " + std::to_string(ENOENT));
	// A packed name whose data file is missing shows the packed name, never the data file.
	EXPECT_EQ(openFailure("gone.bin"), "Failed to open gone.bin with errno " + std::to_string(ENOENT));

	const std::string longName = "/no/such/" + std::string(191, 'n');
	ASSERT_EQ(longName.size(), 200u);
	EXPECT_EQ(openFailure(longName), "Failed to open ... " + longName.substr(76) + " with errno " + std::to_string(ENOENT));
	const std::string limit = "/no/such/" + std::string(119, 'n');
	ASSERT_EQ(limit.size(), 128u);
	EXPECT_EQ(openFailure(limit), "Failed to open " + limit + " with errno " + std::to_string(ENOENT));
}

TEST_F(FileInputStreamTest, ReadErrorThrows)
{
	// The process's own memory is a regular file whose first bytes, at address 0, cannot be read.
	FileInputStream in("/proc/self/mem");
	char buf[16];
	try
	{
		in.read(buf, 16);
		FAIL() << "no exception";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ(messageOf(e), "Failed to read 16 bytes from /proc/self/mem");
	}
}

} // namespace
