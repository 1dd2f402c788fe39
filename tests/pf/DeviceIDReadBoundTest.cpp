// The device identifier's file is read within its bound: one far larger is replaced without being read into memory.
#include "pf/DeviceIDImpl.h"

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

/** The oversized identifier file: sparse, so it takes no disk, yet reading it whole would take this much memory. */
const off_t OVERSIZED_FILE_BYTES = off_t(1) << 30;
/** The address space the reading process may add to what it has: ample for the identifier, a quarter of the file. */
const rlim_t ADDRESS_SPACE_HEADROOM = rlim_t(256) << 20;

/** The process's address space now, in bytes. */
rlim_t addressSpaceBytes()
{
	unsigned long pages = 0;
	FILE* statm = fopen("/proc/self/statm", "r");
	if (!statm || fscanf(statm, "%lu", &pages) != 1)
		pages = 0;
	if (statm)
		fclose(statm);
	return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

/**
 * Run in a process of its own: reads the identifier with little address space to spare, removes the
 * scratch folder (exiting skips destructors) and exits 0 when a fresh identifier came back and
 * replaced the file, 1 when not, 2 when no memory bound could be set.
 */
[[noreturn]] void readIdentifierWithLittleMemory(const testsupport::ScratchDir& documents)
{
	const rlim_t used = addressSpaceBytes();
	rlimit limit;
	limit.rlim_cur = limit.rlim_max = used + ADDRESS_SPACE_HEADROOM;
	if (used == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
		_exit(2);
	const std::string id = pf::DeviceIDImpl().platformIdentifier().c_str();
	const bool replaced = id.size() == 40 && testsupport::readFile(documents.file(pf::DeviceIDImpl::FILE_NAME)) == id + "\n";
	testsupport::removeTree(documents.path());
	_exit(replaced ? 0 : 1);
}

TEST(DeviceIDReadBoundTest, AFileFarOverTheBoundIsReplacedWithoutBeingReadIntoMemory)
{
	// The reading process starts afresh, so no other thread of this one can hold its allocator at the fork.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	testsupport::ScratchDir documents{"devid"};
	io::AppDataInputStream::setAppDataPath(documents.path().c_str());
	io::AppDataOutputStream::setAppDataPath(documents.path().c_str());
	pf::DeviceIDImpl::forget();
	const int fd = open(documents.file(pf::DeviceIDImpl::FILE_NAME).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(0, ftruncate(fd, OVERSIZED_FILE_BYTES));
	close(fd);

	EXPECT_EXIT(readIdentifierWithLittleMemory(documents), testing::ExitedWithCode(0), "");

	pf::DeviceIDImpl::forget();
	io::AppDataInputStream::setAppDataPath("");
	io::AppDataOutputStream::setAppDataPath("");
}

} // namespace
