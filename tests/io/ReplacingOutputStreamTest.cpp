// Replacing a file through a held folder handle, and the permission bits of the file it makes.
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

TEST(ReplacingOutputStreamTest, AReplacedFileKeepsItsPermissionBitsAndANewOneTakesTheUmask)
{
	testsupport::ScratchDir dir("replacing");
	const struct
	{
		const char* name;
		mode_t old; // 0: there is no file yet
		mode_t umask;
		mode_t expected;
	} cases[] = {
		{"private", 0600, 022, 0600},
		{"shared with the group under a tight umask", 0640, 077, 0640},
		{"read-only", 0444, 022, 0444},
		{"wider than the umask allows", 0666, 022, 0666},
		{"new", 0, 022, 0644},
		{"new under a tight umask", 0, 077, 0600},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string path = dir.file(c.name);
		if (c.old != 0)
		{
			ASSERT_TRUE(testsupport::writeFile(path, "old"));
			ASSERT_EQ(0, chmod(path.c_str(), c.old));
		}
		const mode_t before = umask(c.umask);
		{
			io::ReplacingOutputStream out(path.c_str());
			out.write("new", 3);
			out.close();
		}
		umask(before);
		struct stat info;
		ASSERT_EQ(0, stat(path.c_str(), &info));
		EXPECT_EQ(c.expected, info.st_mode & 07777) << std::oct << (info.st_mode & 07777);
		EXPECT_EQ("new", testsupport::readFile(path));
	}
}

} // namespace
