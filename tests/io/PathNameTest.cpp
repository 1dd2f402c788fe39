// Path joining, clean-up, splitting, parents, length limits and file kinds.
#include "io/FileFormat.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "support/Messages.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

/** The message of the io::IOException that building a path from the given texts throws. */
template <class Body>
std::string failureOf(Body body)
{
	// Runs body and returns the message of the io::IOException it throws.
	return testsupport::thrownMessage<io::IOException>(body);
}

// Checks the four parts and also that drive, folder, base name and suffix joined in order give the
// whole path.
void expectParts(const io::PathName& p, const char* path, const char* drv, const char* dir, const char* base,
	const char* suffix)
{
	EXPECT_STREQ(path, p.m_path);
	EXPECT_STREQ(drv, p.m_drv);
	EXPECT_STREQ(dir, p.m_dir);
	EXPECT_STREQ(base, p.m_basename);
	EXPECT_STREQ(suffix, p.m_suffix);
	// the four parts, read in order, always spell the whole path
	EXPECT_EQ(std::string(path), std::string(p.m_drv) + p.m_dir + p.m_basename + p.m_suffix);
}

struct PathCase
{
	const char* text;
	const char* path;
	const char* drv;
	const char* dir;
	const char* base;
	const char* suffix;
};

// Backslashes become '/', "./" steps are dropped and "x/.." pairs fold away. "a/../../c" keeps the
// '..' it cannot fold, and "/../x" loses the leading '/'. The suffix runs from the last dot of the
// file name, so "file.tar.gz" splits into "file.tar" and ".gz", and ".hidden" is all suffix.
const PathCase ONE_TEXT_CASES[] = {
	{"", "", "", "", "", ""},
	{"a\\b\\c.txt", "a/b/c.txt", "", "a/b/", "c", ".txt"},
	{"a/./b", "a/b", "", "a/", "b", ""},
	{"./a", "a", "", "", "a", ""},
	{"././a", "a", "", "", "a", ""},
	{"a/./", "a/", "", "a/", "", ""},
	{"a/b/../c", "a/c", "", "a/", "c", ""},
	{"dir/../file", "file", "", "", "file", ""},
	{"a/../../c", "../c", "", "../", "c", ""},
	{"/../x", "x", "", "", "x", ""},
	{"a\\..\\b.png", "b.png", "", "", "b", ".png"},
	// a leading '..' ends the clean-up; dots with nothing after them stay
	{"../a/./b", "../a/./b", "", "../a/./", "b", ""},
	{"a/b/..", "a/b/..", "", "a/b/", ".", "."},
	{"a/.", "a/.", "", "a/", "", "."},
	{"C:dir/file.tar.gz", "C:dir/file.tar.gz", "C:", "dir/", "file.tar", ".gz"},
	{"C:x", "C:x", "C:", "", "x", ""},
	{".hidden", ".hidden", "", "", "", ".hidden"},
	{"a.b/c", "a.b/c", "", "a.b/", "c", ""},
	{"/abs/data.bin", "/abs/data.bin", "", "/abs/", "data", ".bin"},
};

TEST(PathNameTest, OneTextIsCleanedAndSplit)
{
	for (const PathCase& c : ONE_TEXT_CASES)
	{
		SCOPED_TRACE(c.text);
		// The single-text constructor cleans up and splits as well.
		expectParts(io::PathName(c.text), c.path, c.drv, c.dir, c.base, c.suffix);
	}
}

struct JoinCase
{
	const char* parent;
	const char* child;
	const char* path;
};

// A '/' is added between the two texts unless the parent is empty or already ends in a separator.
// One leading separator of the child is absorbed, but "//x" keeps one. "../x.png" climbs out of
// "data_iphone".
const JoinCase JOIN_CASES[] = {
	{"data_iphone", "levels/a.lua", "data_iphone/levels/a.lua"},
	{"dir/", "/x", "dir/x"},
	{"", "/x", "/x"},
	{"dir", "//x", "dir//x"},
	{"dir", "\\x", "dir/x"},
	{"dir\\", "x", "dir/x"},
	{"dir", "", "dir/"},
	{"", "", ""},
	{"/app/data_iphone/", "levels\\a.lua", "/app/data_iphone/levels/a.lua"},
	{"/app/data_iphone/", "levels/./a.lua", "/app/data_iphone/levels/a.lua"},
	{"/app/data_iphone", "../x.png", "/app/x.png"},
};

TEST(PathNameTest, ParentAndChildAreJoined)
{
	for (const JoinCase& c : JOIN_CASES)
	{
		SCOPED_TRACE(std::string(c.parent) + " + " + c.child);
		EXPECT_STREQ(c.path, io::PathName(c.parent, c.child).m_path);
	}
	expectParts(io::PathName("data_iphone", "levels/a.lua"), "data_iphone/levels/a.lua", "", "data_iphone/levels/",
		"a", ".lua");
	expectParts(io::PathName("dir", ""), "dir/", "", "dir/", "", "");
}

// A trailing '/' goes first, so "a/b/" gives "a". A single step, a root and an empty path give "".
// The drive stays with the folder.
TEST(PathNameTest, ParentCutsTheLastStep)
{
	const struct
	{
		const char* path;
		const char* parent;
	} cases[] = {
		{"a/b/c.txt", "a/b"},
		{"a/b/", "a"},
		{"file", ""},
		{"/x", ""},
		{"/", ""},
		{"", ""},
		{"C:dir/f.png", "C:dir"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.path);
		const io::PathName parent = io::PathName(c.path).parent();
		EXPECT_STREQ(c.parent, parent.m_path);
		EXPECT_EQ(std::string(c.parent), std::string(parent.m_drv) + parent.m_dir + parent.m_basename + parent.m_suffix);
	}
	// Calling parent twice takes off two steps.
	EXPECT_STREQ("a", io::PathName("a/b/c.txt").parent().parent().m_path);
}

TEST(PathNameTest, FileNameIsBaseNameAndSuffix)
{
	// The file name is the base name followed by the suffix, empty when the path ends in '/'.
	EXPECT_STREQ("file.tar.gz", io::PathName("C:dir/file.tar.gz").getFileName().c_str());
	EXPECT_STREQ(".hidden", io::PathName("x/.hidden").getFileName().c_str());
	EXPECT_STREQ("", io::PathName("dir/").getFileName().c_str());
}

TEST(PathNameTest, EmptyPathUsesOneByte)
{
	const io::PathName empty;
	expectParts(empty, "", "", "", "", "");
	// An empty path still allocates one byte, presumably for the terminator that the four empty
	// parts share.
	EXPECT_EQ(1, empty.m_alloc);
}

// The copy and the assigned object must keep their texts after the source is overwritten and then
// deleted, and both must end with the same allocation size.
TEST(PathNameTest, CopyOwnsItsTexts)
{
	io::PathName* source = new io::PathName("levels/one.lua");
	io::PathName copy(*source);
	io::PathName assigned;
	assigned = *source;
	*source = io::PathName("zz/other.png");
	expectParts(copy, "levels/one.lua", "", "levels/", "one", ".lua");
	delete source;
	expectParts(copy, "levels/one.lua", "", "levels/", "one", ".lua");
	expectParts(assigned, "levels/one.lua", "", "levels/", "one", ".lua");
	EXPECT_EQ(copy.m_alloc, assigned.m_alloc);

	// Self-assignment must leave the parts intact.
	assigned = assigned;
	expectParts(assigned, "levels/one.lua", "", "levels/", "one", ".lua");
}

/** A path of `length` characters with a directory, a base name and a suffix: "d/bbb...b.txt". */
std::string pathWithAllParts(int length)
{
	// The path has 2 + (length - 6) + 4 = length characters, so length must be at least 6.
	return "d/" + std::string(length - 6, 'b') + ".txt";
}

// At 247 characters the allocation reaches BUFFER_SIZE exactly, and the path still splits
// correctly.
TEST(PathNameTest, BufferFillsExactlyAt247Characters)
{
	const std::string text = pathWithAllParts(247);
	const io::PathName p(text.c_str());
	EXPECT_EQ(io::PathName::BUFFER_SIZE, p.m_alloc);
	EXPECT_EQ(text, p.m_path);
	EXPECT_STREQ(".txt", p.m_suffix);
}

// 248 and 249 characters pass the length check but overflow the buffer. The 249-character "x/../"
// case shrinks to 244 during clean-up and fits. At 250 characters the length check refuses the
// text outright.
TEST(PathNameTest, TooLongPathsThrow)
{
	const std::string text248 = pathWithAllParts(248);
	EXPECT_EQ("Path name buffer overflow, 502 bytes. Initial path name was \"" + text248 + "\".",
		failureOf([&] { io::PathName p(text248.c_str()); }));

	// 249 bytes pass the length check and then overflow unless the clean-up shortens them
	const std::string text249(249, 'a');
	EXPECT_EQ("Path name buffer overflow, 502 bytes. Initial path name was \"" + text249 + "\".",
		failureOf([&] { io::PathName p(text249.c_str()); }));
	const std::string shortened = "x/../" + std::string(244, 'a');
	EXPECT_STREQ(std::string(244, 'a').c_str(), io::PathName(shortened.c_str()).m_path);

	const std::string text250(250, 'a');
	EXPECT_EQ("Too long path name: \"" + text250 + "\"", failureOf([&] { io::PathName p(text250.c_str()); }));
}

// The parent and child lengths together decide the length check: 250 + 1 and 249 + 4 are refused,
// while 249 + 3 passes and then overflows on the 253-character joined text.
TEST(PathNameTest, TooLongJoinedPathsThrow)
{
	const std::string parent250(250, 'p');
	EXPECT_EQ("Too long path name: \"" + parent250 + "\" and \"c\"",
		failureOf([&] { io::PathName p(parent250.c_str(), "c"); }));

	const std::string parent249(249, 'p');
	EXPECT_EQ("Too long path name: \"" + parent249 + "\" and \"abcd\"",
		failureOf([&] { io::PathName p(parent249.c_str(), "abcd"); }));

	// 252 bytes together pass the length check; the joined path then overflows while carving
	const std::string joined = parent249 + "/abc";
	EXPECT_EQ("Path name buffer overflow, 506 bytes. Initial path name was \"" + joined + "\".",
		failureOf([&] { io::PathName p(parent249.c_str(), "abc"); }));

	EXPECT_STREQ(("dir/" + std::string(200, 'c')).c_str(), io::PathName("dir", std::string(200, 'c').c_str()).m_path);
}

// Judged by the last three characters of the name, ignoring case and needing no dot. A bare
// three-letter name, a longer extension or a trailing space gives 0.
TEST(PathNameTest, FileFormatByLastThreeLetters)
{
	const struct
	{
		const char* name;
		int format;
	} cases[] = {
		{"a.bmp", 1}, {"a.tga", 2}, {"a.jpg", 3}, {"a.dds", 4}, {"a.psd", 5},
		{"a.png", 6}, {"a.pcx", 7}, {"a.pnm", 8}, {"a.gif", 9}, {"a.tif", 10},
		{"a.ntx", 11}, {"a.pvr", 12}, {"a.wav", 13}, {"a.mp3", 14}, {"a.hgr", 15},
		{"a.PNG", 6}, {"x.wav", 13}, {"dir/Sound.Mp3", 14},
		{"mybmp", 1}, {"xbmp", 0}, {"png", 0}, {"abcd", 0}, {"", 0},
		{"image.jpeg", 0}, {"a.txt", 0}, {"a.png ", 0},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.format, io::getFileFormat(c.name));
	}
}

} // namespace
