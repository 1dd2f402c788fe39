// Faults of the disk while a file is replaced: reported, and the old file kept byte for byte.
#include "io/IOException.h"
#include "io/ReplacingOutputStream.h"

#include "support/FailingCalls.h"
#include "support/Messages.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/syscall.h>
#include <vector>

namespace
{

TEST(ReplacingOutputStreamFaultsTest, ASyncThatFailsIsReportedAndKeepsTheOldFileByteForByte)
{
	// Bytes written but never made durable may be lost at a power cut after the rename: a sync that
	// fails (EIO from a failing disk) must stop the replacement, not let a file that may vanish in.
	testsupport::ScratchDir dir("replacing-faults");
	const std::string path = dir.file("settings.lua");
	std::string old;
	for (int byte = 0; byte < 256; ++byte)
		old += static_cast<char>(byte);
	ASSERT_TRUE(testsupport::writeFile(path, old));
	const std::string replacement = "the new save";

	const std::string said =
		testsupport::inChildWithFailingCalls({{SYS_fsync, EIO}, {SYS_fdatasync, EIO}}, [&]() -> std::string {
			try
			{
				io::ReplacingOutputStream out(path.c_str());
				out.write(replacement.data(), static_cast<int>(replacement.size()));
				out.close();
			}
			catch (const io::IOException& e)
			{
				return testsupport::messageOf(e);
			}
			return "<replaced>";
		});
	SKIP_WITHOUT_CALL_FILTER(said);

	EXPECT_EQ("Failed to write " + std::to_string(replacement.size()) + " bytes to " + path +
			": syncing them failed with errno " + std::to_string(EIO) + " (" + strerror(EIO) + ")",
		said);
	EXPECT_TRUE(testsupport::readFile(path) == old) << "the old file changed";
	EXPECT_EQ(testsupport::listFolder(dir.path()), std::vector<std::string>{"settings.lua"})
		<< "the temporary file stayed";
}

} // namespace
