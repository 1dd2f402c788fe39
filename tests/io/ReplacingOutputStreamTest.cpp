// Replacing a file through a held folder handle: the rename lands in that folder whatever its path names by then.
#include "io/ReplacingOutputStream.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

TEST(ReplacingOutputStreamTest, ReplacesTheFileInTheFolderItHoldsWhenThePathNamesAnotherByThen)
{
	testsupport::ScratchDir dir("replacing");
	ASSERT_EQ(0, mkdir(dir.file("held").c_str(), 0700));
	ASSERT_TRUE(testsupport::writeFile(dir.file("held/level.lua"), "old"));
	const int folder = open(dir.file("held").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	ASSERT_GE(folder, 0);

	io::ReplacingOutputStream out(folder, dir.file("held/level.lua").c_str());
	out.write("new", 3);
	// The folder moves away and another takes its name, as a link swapped in would.
	ASSERT_EQ(0, rename(dir.file("held").c_str(), dir.file("moved").c_str()));
	ASSERT_EQ(0, mkdir(dir.file("held").c_str(), 0700));
	out.close();

	EXPECT_EQ(testsupport::readFile(dir.file("moved/level.lua")), "new");
	EXPECT_EQ(testsupport::listFolder(dir.file("moved")), std::vector<std::string>{"level.lua"});
	EXPECT_TRUE(testsupport::listFolder(dir.file("held")).empty());
}

} // namespace
