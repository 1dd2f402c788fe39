// The bundle index: record layouts, corrupt indexes, key normalisation, lookups and entry reads.
#include "io/DataCorruptedException.h"
#include "io/FileBundle.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "support/Messages.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{

using testsupport::messageOf;

// Fixture giving every test a fresh scratch folder, with helpers that write an index there, load
// it and check single entries.
class FileBundleTest : public ::testing::Test
{
protected:
	// m_scratch is declared before m_dir because members are built in declaration order, and
	// m_dir's initialiser reads the scratch path.
	testsupport::ScratchDir m_scratch{"bundle"};
	/** Absolute scratch folder, without a trailing '/'. */
	const std::string m_dir = m_scratch.path();

	// Several tests publish a bundle that lives on their stack in io::defaultFileBundle, so the
	// pointer is cleared here to keep it from outliving that bundle and reaching the next test.
	void TearDown() override { io::defaultFileBundle = nullptr; }

	std::string pathOf(const std::string& name) const { return m_scratch.file(name); }

	std::string write(const std::string& name, const std::string& bytes) const
	{
		const std::string path = pathOf(name);
		testsupport::writeFile(path, bytes);
		return path;
	}

	/** Loads an index of the given text with the scratch folder as the data folder. */
	void load(io::FileBundle& bundle, const std::string& index, const std::string& dir = "") const
	{
		// Every call writes to the same file name, so messages always name
		// pathOf("bundleIndex.idx"); an empty dir means the scratch folder is the data folder.
		bundle.load(write("bundleIndex.idx", index).c_str(), (dir.empty() ? m_dir : dir).c_str());
	}

	/** The message of the io::DataCorruptedException that loading the index throws. */
	std::string corruption(io::FileBundle& bundle, const std::string& index) const
	{
		// Only io::DataCorruptedException is caught; any other exception leaves the test. When
		// nothing is thrown, the test is marked failed and the empty string returned makes the
		// caller's comparison fail too.
		try
		{
			load(bundle, index);
		}
		catch (const io::DataCorruptedException& e)
		{
			return messageOf(e);
		}
		ADD_FAILURE() << "no io::DataCorruptedException";
		return "";
	}

	// ASSERT_TRUE returns only from this helper, so a missing key skips the three getter checks
	// and the calling test still runs on.
	void expectEntry(const io::FileBundle& bundle, const std::string& name, const std::string& file, int offset,
		int size) const
	{
		const lang::String key(name.c_str());
		ASSERT_TRUE(bundle.contains(key)) << name;
		EXPECT_STREQ(file.c_str(), bundle.getFile(key).c_str());
		EXPECT_EQ(offset, bundle.getOffset(key));
		EXPECT_EQ(size, bundle.getSize(key));
	}
};

// Each layout must give the same single record: commas, newlines and a CR before LF all separate
// fields, empty fields and blank lines are skipped, a lone "," yields no record, and "+10" and "
// 20" still read as numbers.
TEST_F(FileBundleTest, IndexLayoutsLoadTheSameEntry)
{
	const char* layouts[] = {
		"d.dat,x.png,10,20",
		"d.dat,x.png,10,20\n",
		"\n\nd.dat,x.png,10,20\n\n\n",
		"d.dat,,x.png,,,10,\n,20,,",
		"d.dat,x.png,10,20\r\n",
		"d.dat\nx.png\n10\n20",
		",\nd.dat,x.png,+10, 20",
	};
	for (const char* index : layouts)
	{
		SCOPED_TRACE(index);
		io::FileBundle bundle;
		load(bundle, index);
		// Both names are joined to the data folder, so the key is pathOf("x.png") and not "x.png".
		expectEntry(bundle, pathOf("x.png"), pathOf("d.dat"), 10, 20);
	}
}

TEST_F(FileBundleTest, CarriageReturnsEndTheSizeAndNotTheNextName)
{
	io::FileBundle bundle;
	// The CR must end the size field, or "20\r" would leak into the size and the CR would start
	// the next name "e.dat".
	load(bundle, "d.dat,x.png,10,20\r\ne.dat,sub/y.png,30,5\r\n");
	expectEntry(bundle, pathOf("x.png"), pathOf("d.dat"), 10, 20);
	expectEntry(bundle, pathOf("sub/y.png"), pathOf("e.dat"), 30, 5);
}

TEST_F(FileBundleTest, CorruptIndexIsNamedWithTheLineOfTheFaultyRecord)
{
	const std::string index = pathOf("bundleIndex.idx");
	const std::string cutShort = "the record is cut short (each has a data file, a packed file, an offset and a size)";
	const struct
	{
		const char* text;
		std::string message;
	} cases[] = {
		{"", "FileBundle corrupted: " + index + " holds no record"},
		{",\n,,\n", "FileBundle corrupted: " + index + " holds no record"},
		{"d.dat", "FileBundle corrupted: " + index + " line 1: " + cutShort},
		{"d.dat,x.png", "FileBundle corrupted: " + index + " line 1: " + cutShort},
		{"\n\nd.dat,x.png,1\n", "FileBundle corrupted: " + index + " line 3: " + cutShort},
		{"d.dat,x.png,-1,2", "FileBundle corrupted: " + index + " line 1: negative offset"},
		{"d.dat,x.png,1,-2", "FileBundle corrupted: " + index + " line 1: negative size"},
		{"d.dat,x.png,-99999999999,2", "FileBundle corrupted: " + index + " line 1: negative offset"},
		{"d.dat,x.png,1,-2147483648", "FileBundle corrupted: " + index + " line 1: negative size"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.text);
		io::FileBundle bundle;
		EXPECT_EQ(c.message, corruption(bundle, c.text));
		// A failed load must not leave the partly read record behind as an entry.
		EXPECT_FALSE(bundle.contains(pathOf("x.png").c_str()));
	}
}

// Loading stops at the faulty record and keeps every record read before it, so the bundle stays
// usable after the exception.
TEST_F(FileBundleTest, RecordsBeforeTheFaultStay)
{
	const std::string index = pathOf("bundleIndex.idx");
	io::FileBundle bundle;
	EXPECT_EQ("FileBundle corrupted: " + index +
			" line 2: the record is cut short (each has a data file, a packed file, an offset and a size)",
		corruption(bundle, "d.dat,x.png,1,2\ne.dat,y.png,3"));
	expectEntry(bundle, pathOf("x.png"), pathOf("d.dat"), 1, 2);
	EXPECT_FALSE(bundle.contains(pathOf("y.png").c_str()));

	io::FileBundle negative;
	EXPECT_EQ("FileBundle corrupted: " + index + " line 2: negative offset",
		corruption(negative, "d.dat,ok.png,0,0\nd.dat,x.png,-5,1"));
	expectEntry(negative, pathOf("ok.png"), pathOf("d.dat"), 0, 0);
}

TEST_F(FileBundleTest, MessagesSayWhereAnEntryLiesAndWhichIndexLineGaveIt)
{
	// Blank lines count; a record spread over lines has the line of its first field; a number without
	// digits still gives 0, and the line shows where that came from.
	io::FileBundle bundle;
	load(bundle, "\n\nd.dat,x.png,10,20\n\ne.dat\ny.png\nabc\n5\n");
	const std::string index = pathOf("bundleIndex.idx");
	EXPECT_EQ(pathOf("d.dat") + " at byte 10, 20 bytes, line 3 of " + index,
		std::string(bundle.describe(pathOf("x.png").c_str()).c_str()));
	EXPECT_EQ(pathOf("e.dat") + " at byte 0, 5 bytes, line 5 of " + index,
		std::string(bundle.describe(pathOf("y.png").c_str()).c_str()));
	// An entry added by hand has no index line, so describe ends after the size.
	bundle.add(pathOf("z.png").c_str(), pathOf("f.dat").c_str(), 1, 2);
	EXPECT_EQ(pathOf("f.dat") + " at byte 1, 2 bytes", std::string(bundle.describe(pathOf("z.png").c_str()).c_str()));

	// The engine-wide bundle answers for messages about a name: packed, not listed, or nothing to say.
	EXPECT_STREQ("", io::bundlePlace(pathOf("x.png").c_str()).c_str()) << "no bundle in use";
	EXPECT_STREQ("", io::packedFilePlace(pathOf("x.png").c_str()).c_str());
	// Publishing the bundle switches both helpers on. bundlePlace describes listed names only, and
	// packedFilePlace answers only for names missing from the index.
	io::defaultFileBundle = &bundle;
	EXPECT_EQ(" (packed in " + pathOf("d.dat") + " at byte 10, 20 bytes, line 3 of " + index + ")",
		std::string(io::bundlePlace(pathOf("x.png").c_str()).c_str()));
	EXPECT_STREQ("", io::bundlePlace(pathOf("loose.png").c_str()).c_str());
	EXPECT_EQ(" (not listed in " + index + ")", std::string(io::packedFilePlace(pathOf("loose.png").c_str()).c_str()));
}

TEST_F(FileBundleTest, NumbersReadTheirLeadingDigits)
{
	io::FileBundle bundle;
	// "12abc" gives 12 and "abc" gives 0. "99999999999" clamps to 2147483647, "-0" is 0, " \t7"
	// skips its whitespace, and "3.9" stops at the dot to give 3.
	load(bundle, "d.dat,a,12abc,abc\nd.dat,b,99999999999,-0\nd.dat,c, \t7,3.9");
	expectEntry(bundle, pathOf("a"), pathOf("d.dat"), 12, 0);
	expectEntry(bundle, pathOf("b"), pathOf("d.dat"), 2147483647, 0);
	expectEntry(bundle, pathOf("c"), pathOf("d.dat"), 7, 3);
}

TEST_F(FileBundleTest, NamesAreJoinedAndNormalisedIntoKeys)
{
	// Three spellings of one folder: with '/', with nothing and with '\\' at the end. Each must
	// give the same keys.
	const char* dirs[] = {"/app/data_iphone/", "/app/data_iphone", "/app/data_iphone\\"};
	for (const char* dir : dirs)
	{
		SCOPED_TRACE(dir);
		io::FileBundle bundle;
		// The first two records normalise to the same key, so the later one replaces the earlier:
		// levels/a.lua holds two.dat, 3, 4. "/top.png" is joined under the folder rather than read
		// as absolute.
		load(bundle, "packs\\one.dat,levels\\a.lua,1,2\n./two.dat,levels/./a.lua,3,4\nx/../one.dat,/top.png,5,6", dir);
		expectEntry(bundle, "/app/data_iphone/levels/a.lua", "/app/data_iphone/two.dat", 3, 4);
		expectEntry(bundle, "/app/data_iphone/top.png", "/app/data_iphone/one.dat", 5, 6);

		// keys are compared byte for byte: no case folding, no clean-up of the name asked for
		EXPECT_FALSE(bundle.contains("/app/data_iphone/LEVELS/a.lua"));
		EXPECT_FALSE(bundle.contains("/app/data_iphone/levels/./a.lua"));
		EXPECT_FALSE(bundle.contains("levels/a.lua"));
	}
}

// A missing index must surface as a plain io::IOException from opening the file, not be reported
// as corruption.
TEST_F(FileBundleTest, MissingIndexOrOverlongNamePassesTheIoErrorOut)
{
	io::FileBundle bundle;
	try
	{
		bundle.load(pathOf("none.idx").c_str(), m_dir.c_str());
		ADD_FAILURE() << "no exception";
	}
	catch (const io::DataCorruptedException&)
	{
		ADD_FAILURE() << "a missing index is no corruption";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ(0u, messageOf(e).rfind("Failed to open ", 0)) << messageOf(e);
	}

	// The folder has 200 characters, and joined with the 60-character name it exceeds what
	// io::PathName accepts, so the join throws naming both texts.
	const std::string longName(60, 'n');
	const std::string longDir = "/" + std::string(199, 'd');
	try
	{
		load(bundle, "d.dat," + longName + ",1,2", longDir);
		ADD_FAILURE() << "no exception";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ("Too long path name: \"" + longDir + "\" and \"" + longName + "\"", messageOf(e));
	}
}

// Each getter throws lang::Exception for an unknown name. The refused lambda returns false when
// nothing is thrown or the message differs; other exception types leave the test.
TEST_F(FileBundleTest, GettersRefuseUnknownNames)
{
	io::FileBundle bundle;
	const lang::String name("/data/x.png");
	EXPECT_FALSE(bundle.contains(name));
	const auto refused = [](auto lookup) {
		try
		{
			lookup();
		}
		catch (const lang::Exception& e)
		{
			return messageOf(e) == "File not found in bundle";
		}
		return false;
	};
	EXPECT_TRUE(refused([&] { bundle.getFile(name); }));
	EXPECT_TRUE(refused([&] { bundle.getOffset(name); }));
	EXPECT_TRUE(refused([&] { bundle.getSize(name); }));

	// Adding a name twice replaces the first entry rather than keeping both.
	bundle.add(name, "/data/a.dat", 1, 2);
	bundle.add(name, "/data/b.dat", 3, 4);
	expectEntry(bundle, "/data/x.png", "/data/b.dat", 3, 4);
	EXPECT_FALSE(bundle.contains("/data/y.png"));
}

// All 300 entries are added before any thread starts, so the four threads only read, through a
// const reference. Each wrong answer is counted atomically and checked after join.
TEST_F(FileBundleTest, ManyThreadsConsultTheBundleAtOnce)
{
	io::FileBundle bundle;
	const int names = 300;
	for (int i = 0; i < names; ++i)
		bundle.add(("/d/f" + std::to_string(i)).c_str(), "/d/data.dat", i * 10, i);
	const io::FileBundle& shared = bundle;

	std::atomic<int> wrong(0);
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; ++t)
	{
		threads.emplace_back([&shared, &wrong, t] {
			for (int round = 0; round < 20; ++round)
			{
				for (int i = 0; i < names; ++i)
				{
					// misses land in the same buckets as hits and must change nothing
					const lang::String hit(("/d/f" + std::to_string(i)).c_str());
					// Every added name starts with "/d/f", so a "/d/g" name can never be a hit.
					const lang::String miss(("/d/g" + std::to_string(i + t)).c_str());
					if (!shared.contains(hit) || shared.getOffset(hit) != i * 10 || shared.getSize(hit) != i ||
						shared.contains(miss))
						++wrong;
				}
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(0, wrong.load());
}

/** Reads everything an opened name delivers, in reads of `chunk` bytes. */
std::string readAll(io::FileInputStream& in, int chunk)
{
	std::string bytes;
	std::vector<char> buffer(static_cast<size_t>(chunk));
	for (int n; (n = in.read(buffer.data(), chunk)) > 0;)
		bytes.append(buffer.data(), static_cast<size_t>(n));
	return bytes;
}

// The data file holds 64 bytes cycling from 'A' to 'Z'. last.bin ends exactly at byte 64, and
// empty.bin sits at the end with size 0. past.bin (60 + 10 = 70) and beyond.bin (100 + 1) reach
// past the end.
TEST_F(FileBundleTest, EntriesReadExactlyTheirBytes)
{
	std::string data;
	for (int i = 0; i < 64; ++i)
		data += static_cast<char>('A' + i % 26);
	write("data.bin", data);

	io::FileBundle bundle;
	load(bundle, "data.bin,first.bin,0,10\ndata.bin,last.bin,54,10\ndata.bin,empty.bin,64,0\n"
				 "data.bin,whole.bin,0,64\ndata.bin,past.bin,60,10\ndata.bin,beyond.bin,100,1\n");
	// FileInputStream resolves names through the published bundle, so each pathOf name below opens
	// its entry.
	io::defaultFileBundle = &bundle;

	const struct
	{
		const char* name;
		int begin;
		int size;
	} entries[] = {{"first.bin", 0, 10}, {"last.bin", 54, 10}, {"empty.bin", 64, 0}, {"whole.bin", 0, 64}};
	for (const auto& e : entries)
	{
		SCOPED_TRACE(e.name);
		io::FileInputStream in(pathOf(e.name).c_str());
		// available counts within the entry, not the rest of the data file.
		EXPECT_EQ(e.size, in.available());
		EXPECT_EQ(data.substr(static_cast<size_t>(e.begin), static_cast<size_t>(e.size)), readAll(in, 500));
		EXPECT_EQ(0, in.available());
	}
	// Reads of 3 over the 10 bytes of last.bin return 3, 3, 3 and 1, so the last read must be
	// clipped at the entry's end.
	io::FileInputStream small(pathOf("last.bin").c_str());
	EXPECT_EQ(data.substr(54), readAll(small, 3));

	// an entry whose end lies past its data file is refused when it is opened
	const char* broken[] = {"past.bin", "beyond.bin"};
	for (const char* name : broken)
	{
		SCOPED_TRACE(name);
		// The load above accepted these records; the overhang is found only when the entry is
		// opened.
		EXPECT_THROW(io::FileInputStream in(pathOf(name).c_str()), io::IOException);
	}
}

} // namespace
