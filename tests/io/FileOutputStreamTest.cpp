// File output stream: truncating, writing, closing, and failures to open, write and close.
#include "io/FileNotFoundException.h"
#include "io/FileOutputStream.h"

#include "support/Messages.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using io::FileOutputStream;
using testsupport::messageOf;

namespace
{

/** A device whose every flushed write fails as on a full disk. */
const char FULL_DEVICE[] = "/dev/full";

TEST(FileOutputStreamTest, TruncatesAnExistingFileAndWritesIt)
{
	testsupport::ScratchDir dir;
	const std::string path = dir.file("out.bin");
	testsupport::writeFile(path, "old contents that are longer");
	{
		FileOutputStream out(path.c_str());
		EXPECT_EQ(testsupport::readFile(path), "");
		EXPECT_STREQ(out.toString().c_str(), path.c_str());
		out.write("new", 3);
		out.write("", 0);
		out.write(" bytes", 6);
		out.close();
		out.close(); // a second close does nothing
		EXPECT_EQ(testsupport::readFile(path), "new bytes");
	}
	{
		// Without close the destructor still gets the bytes to the file.
		FileOutputStream out(path.c_str());
		out.write("kept", 4);
	}
	EXPECT_EQ(testsupport::readFile(path), "kept");
}

TEST(FileOutputStreamTest, MissingFolderIsFileNotFound)
{
	testsupport::ScratchDir dir;
	const std::string path = dir.file("no-such-folder/out.bin");
	try
	{
		FileOutputStream out(path.c_str());
		FAIL() << "no exception";
	}
	catch (const io::FileNotFoundException& e)
	{
		EXPECT_EQ(messageOf(e), "Failed to open " + path + " for writing, with errno " + std::to_string(ENOENT) +
									" (No such file or directory)");
	}
}

TEST(FileOutputStreamTest, FullDiskFailsTheWriteThatFlushes)
{
	FileOutputStream out(FULL_DEVICE);
	// Larger than the C library holds back; six digits, so the plain placeholder still prints it exactly.
	const std::string big(100000, 'x');
	try
	{
		out.write(big.data(), static_cast<int>(big.size()));
		FAIL() << "no exception";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ(messageOf(e), "Failed to write 100000 bytes to /dev/full, with errno " + std::to_string(ENOSPC) +
									" (No space left on device)");
	}
}

TEST(FileOutputStreamTest, FullDiskFailsTheCloseThatFlushes)
{
	FileOutputStream out(FULL_DEVICE);
	out.write("0123456789", 10); // held back by the C library
	out.write("ab", 2);
	try
	{
		out.close();
		FAIL() << "no exception";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ(messageOf(e), "Failed to write 12 bytes to /dev/full, with errno " + std::to_string(ENOSPC) +
									" (No space left on device)");
	}
	// The stream is closed either way; writing to it now fails.
	EXPECT_THROW(out.write("z", 1), io::IOException);
}

} // namespace
