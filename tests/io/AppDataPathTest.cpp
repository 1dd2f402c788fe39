// Full paths of player files: joining to the folder, clean-up, and names that would leave the folder.
#include "io/AppDataPath.h"
#include "io/IOException.h"

#include "support/Messages.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct PathCase
{
	const char* folder;
	const char* name;
	const char* path;
	bool inside;
};

const PathCase CASES[] = {
	{"/var/docs", "settings.lua", "/var/docs/settings.lua", true},
	{"/var/docs/", "settings.lua", "/var/docs/settings.lua", true},
	{"/var/docs", "/settings.lua", "/var/docs/settings.lua", true},
	{"/var/docs", "sub\\a.lua", "/var/docs/sub/a.lua", true},
	{"/var/docs", "sub/./a.lua", "/var/docs/sub/a.lua", true},
	{"/var/docs", "sub/../a.lua", "/var/docs/a.lua", true},
	{"/var/docs", "sub/x/../../a.lua", "/var/docs/a.lua", true},
	{"/var/docs", "//x", "/var/docs//x", true},
	{"/var/docs", "", "/var/docs/", true},
	// Names from a server must not reach files beside or above the folder.
	{"/var/docs", "../x", "/var/x", false},
	{"/var/docs", "..\\x", "/var/x", false},
	{"/var/docs", "a/../../x", "/var/x", false},
	{"/var/docs", "./../x", "/var/x", false},
	{"/var/docs", "sub/../../docs2/x", "/var/docs2/x", false},
	{"/var/docs", "..", "/var/docs/..", false},
	{"/var/docs", "sub/../..", "/var/docs/..", false},
	// The clean-up takes any two dots as a step up, also inside a name, and may eat into the folder.
	{"/var/docs", "x../y", "/var/y", false},
	{"/var/docs", "a..b.lua", "/var/.lua", false},
	// With no folder the current directory is the folder.
	{"", "settings.lua", "settings.lua", true},
	{"", "sub/../a.lua", "a.lua", true},
	{"", "../a.lua", "../a.lua", false},
	{"", "/etc/passwd", "/etc/passwd", false},
};

TEST(AppDataPathTest, JoinsCleansAndChecksTheFolder)
{
	for (const PathCase& c : CASES)
	{
		SCOPED_TRACE(testing::Message() << "folder '" << c.folder << "' name '" << c.name << "'");
		lang::String path;
		EXPECT_EQ(io::resolveAppDataPath(c.folder, c.name, &path), c.inside);
		EXPECT_STREQ(path.c_str(), c.path);
	}
}

TEST(AppDataPathTest, TooLongPathsThrowThePathsOwnMessage)
{
	const std::string folder = "/docs";
	const std::string name(248, 'n');
	lang::String path;
	try
	{
		io::resolveAppDataPath(folder.c_str(), name.c_str(), &path);
		FAIL() << "no exception";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ(testsupport::messageOf(e), "Too long path name: \"" + folder + "\" and \"" + name + "\"");
	}
}

} // namespace
