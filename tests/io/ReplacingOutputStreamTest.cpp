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
		bool linked; // the name is a link to the old file, elsewhere
	} cases[] = {
		{"private", 0600, 022, 0600, false},
		{"shared with the group under a tight umask", 0640, 077, 0640, false},
		{"read-only", 0444, 022, 0444, false},
		{"wider than the umask allows", 0666, 022, 0666, false},
		{"new", 0, 022, 0644, false},
		{"new under a tight umask", 0, 077, 0600, false},
		{"a link to a private file", 0600, 022, 0600, true},
		{"a link to nothing", 0, 022, 0644, true},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string path = dir.file(c.name);
		const std::string target = dir.file(std::string(c.name) + " (target)");
		if (c.linked)
			ASSERT_EQ(0, symlink(target.c_str(), path.c_str()));
		if (c.old != 0)
		{
			ASSERT_TRUE(testsupport::writeFile(c.linked ? target : path, "old"));
			ASSERT_EQ(0, chmod((c.linked ? target : path).c_str(), c.old));
		}
		const mode_t before = umask(c.umask);
		{
			io::ReplacingOutputStream out(path.c_str());
			out.write("new", 3);
			out.close();
		}
		umask(before);
		// A link itself is replaced by a regular file; the file it led to keeps its bytes.
		struct stat info;
		ASSERT_EQ(0, lstat(path.c_str(), &info));
		EXPECT_TRUE(S_ISREG(info.st_mode));
		EXPECT_EQ(c.expected, info.st_mode & 07777) << std::oct << (info.st_mode & 07777);
		EXPECT_EQ("new", testsupport::readFile(path));
		if (c.linked && c.old != 0)
			EXPECT_EQ("old", testsupport::readFile(target));
	}
}

} // namespace
