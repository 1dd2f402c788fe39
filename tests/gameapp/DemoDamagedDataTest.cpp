// The game on damaged copies of the demo data set: each failure to read it names the file and the cause,
// and a message that ends the run reaches standard error too.
#include "DemoRunSupport.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <regex>
#include <string>

#if defined(ENGINE_GAME_EXE) && defined(ENGINE_DATA_MAKER)

namespace
{

using demorun::GameRun;
using demorun::IndexRecord;

/** The packed start-up file the damage is done to; the first one the game loads. */
const char PACKED_NAME[] = "scripts/starLimits.lua";

/** Frames of each run: start-up reads everything the cases damage. */
const int RUN_FRAMES = 3;

class DemoDamagedDataTest : public ::testing::Test
{
protected:
	testsupport::ScratchDir scratch{"demo-damaged"};
	std::string bundle = scratch.file("bundle");
	std::string data = bundle + "/data_iphone";
	std::string index = data + "/bundleIndex.idx";
	std::string blob = data + "/bundle.dat";

	void SetUp() override
	{
		ASSERT_EQ(0, testsupport::runIn(scratch.path(), std::string("cp -R '") + ENGINE_DEMO_DIR + "' bundle"));
	}

	/** How a message shows where the bundle keeps the packed file, with the offset the index gives. */
	std::string placeOf(const IndexRecord& record, long offset) const
	{
		return " (packed in " + blob + " at byte " + std::to_string(offset) + ", " + std::to_string(record.size) +
			" bytes, line " + std::to_string(record.line) + " of " + index + ")";
	}

	GameRun play()
	{
		demorun::GameRunOptions options;
		options.bundle = bundle;
		options.documents = scratch.file("documents");
		options.screenshot = scratch.file("last.png");
		options.output = scratch.file("output.txt");
		options.errorOutput = scratch.file("errors.txt");
		options.frames = RUN_FRAMES;
		return demorun::runGame(options);
	}
};

/** The packed file's bytes in the bundle's data file, changed by damage; its length stays. */
void damagePackedArchive(const std::string& blob, const IndexRecord& record)
{
	std::string all = testsupport::readFile(blob);
	const GameKeys& keys = demorun::demoKeys();
	lang::Array<char> archive, cipher;
	ASSERT_TRUE(decryptData(keys.content, hosttest::bytesOf(all.substr(record.offset, record.size)), archive));
	// The cipher stays intact; the archive inside is not what the packer wrote.
	for (int i = 12; i < archive.size() - 8; ++i)
		archive[i] = static_cast<char>(archive[i] ^ 0x5a);
	ASSERT_TRUE(encryptData(keys.content, archive, cipher));
	ASSERT_EQ(record.size, cipher.size());
	all.replace(record.offset, record.size, hosttest::stringOf(cipher));
	testsupport::writeFile(blob, all);
}

/** The damages done to the data set, in the order of the table in the test. */
const char* const DAMAGES[] = {"a content key of another data set", "a damaged archive",
	"an index line without numbers", "a garbage index", "a cut-short data file", "an empty sprite sheet",
	"a damaged sound"};

/** Each damage is a test of its own: a run of the game each, under the test's own time limit. */
class DemoDamagedDataEachTest : public DemoDamagedDataTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(DemoDamagedDataEachTest, EachFailureToReadTheDataSetNamesTheFileAndTheCause)
{
	const IndexRecord record = demorun::indexRecord(index, PACKED_NAME);
	const std::string cannotRead = std::string("EXCEPTION: Cannot read ") + PACKED_NAME;
	const std::string packed = cannotRead + placeOf(record, record.offset) + ": ";
	const struct
	{
		const char* name;
		std::function<void()> damage;
		std::string line;  // the start of the line that reports it
		bool endsTheRun;   // a resource the start-up needs: the run ends and standard error has the line
	} cases[] = {
		{"a content key of another data set",
			[&] { testsupport::writeFile(bundle + "/keys.conf", hosttest::keysFileText()); },
			packed + "wrong content key or damaged file\n", false},
		{"a damaged archive", [&] { damagePackedArchive(blob, record); },
			packed + "wrong content key or damaged file\n", false},
		// A number without digits reads as 0, so the file's bytes are another's: the line is named.
		{"an index line without numbers",
			[&] {
				std::string text = testsupport::readFile(index);
				const std::string wanted = std::string(PACKED_NAME) + "," + std::to_string(record.offset) + ",";
				text.replace(text.find(wanted), wanted.size(), std::string(PACKED_NAME) + ",first,");
				testsupport::writeFile(index, text);
			},
			cannotRead + placeOf(record, 0) + ": ", false},
		{"a garbage index", [&] { testsupport::writeFile(index, "not an index\n"); },
			"EXCEPTION: FileBundle corrupted: " + index + " line 1: the record is cut short", false},
		{"a cut-short data file",
			[&] { ASSERT_EQ(0, truncate(blob.c_str(), record.offset + 10)); },
			packed + "Failed to seek " + data + "/" + PACKED_NAME + ": the data file is cut short, it holds " +
				std::to_string(record.offset + 10) + " bytes and the entry ends at byte " +
				std::to_string(record.offset + record.size) + "\n",
			false},
		{"an empty sprite sheet", [&] { testsupport::writeFile(data + "/images/ui.sheet", ""); },
			"EXCEPTION: Cannot read the sprite sheet " + data +
				"/images/ui.sheet: Unexpected end of file in ByteArrayInputStream.\n",
			true},
		{"a damaged sound", [&] { testsupport::writeFile(data + "/audio/click.wav", std::string(64, 'x')); },
			"EXCEPTION: Cannot read the sound " + data +
				"/audio/click.wav: Only RIFF/WAVE sounds are currently supported\n",
			true},
	};
	ASSERT_EQ(std::size(DAMAGES), std::size(cases));
	const auto& c = cases[GetParam()];
	ASSERT_STREQ(DAMAGES[GetParam()], c.name);
	c.damage();
	const GameRun run = play();

	ASSERT_FALSE(run.stalled) << run.output;
	EXPECT_NE(std::string::npos, run.output.find(c.line)) << run.output;
	EXPECT_FALSE(std::regex_search(run.output, std::regex("EXCEPTION: *(\n|$)"))) << run.output;
	if (c.endsTheRun)
	{
		EXPECT_EQ(1, run.status) << run.output;
		EXPECT_EQ(0u, run.errors.find(c.line)) << run.errors;
	}
}

INSTANTIATE_TEST_SUITE_P(Damages, DemoDamagedDataEachTest, ::testing::Range(0, static_cast<int>(std::size(DAMAGES))),
	[](const ::testing::TestParamInfo<int>& info) {
		std::string name = DAMAGES[info.param];
		for (char& c : name)
			c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
		return name;
	});

TEST_F(DemoDamagedDataTest, AScriptErrorThatEndsTheRunIsOnStandardErrorToo)
{
	REQUIRE_TOOL("7zz");
	// The game logic with an update that fails, packed as the tools pack it and read as a loose file.
	const std::string logic = demorun::demoGameLogic();
	ASSERT_NE("<missing>", logic);
	ASSERT_TRUE(
		demorun::replaceGameLogic(bundle, logic + "\nfunction update() error(\"the update fails on purpose\") end\n"));

	const GameRun run = play();

	ASSERT_FALSE(run.stalled) << run.output;
	EXPECT_EQ(1, run.status) << run.output << run.errors;
	const std::regex line("EXCEPTION: [^\n]*the update fails on purpose[^\n]*\n");
	// The line the console always had stays on standard output; standard error has it as well.
	EXPECT_TRUE(std::regex_search(run.output, line)) << run.output;
	EXPECT_TRUE(std::regex_search(run.errors, line)) << run.errors;
}

} // namespace

#endif
