// Analytics and rating prompt: events reach a local file only when switched on, in their exact form; counts kept.
#include "pf/Analytics.h"
#include "pf/AnalyticsClient.h"
#include "pf/PlatformInfo.h"
#include "pf/RatingPrompt.h"

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

/** A line with its leading time field ("time":<seconds with 3 decimals>) taken out. */
std::string withoutTime(const std::string& line)
{
	// The prefix is 8 characters, so in {"time":12.345,"event":"x"} the digit loop stops at the
	// dot (index 10), index 14 is the comma, and the result is {"event":"x"}.
	const std::string start = "{\"time\":";
	size_t i = start.size();
	while (i < line.size() && isdigit(static_cast<unsigned char>(line[i])))
		++i;
	const bool timed = line.compare(0, start.size(), start) == 0 && i > start.size() && i + 4 < line.size() &&
		line[i] == '.' && isdigit(static_cast<unsigned char>(line[i + 1])) &&
		isdigit(static_cast<unsigned char>(line[i + 2])) && isdigit(static_cast<unsigned char>(line[i + 3])) &&
		line[i + 4] == ',';
	// A line without the field fails the test but is still returned whole, so the later comparison
	// shows it.
	EXPECT_TRUE(timed) << line;
	return timed ? "{" + line.substr(i + 5) : line;
}

class AnalyticsTest : public ::testing::Test
{
protected:
	testsupport::ScratchDir documents{"analytics"};
	// Restored in TearDown so that switching analytics on cannot leak into other tests.
	pf::PlatformInfo savedInfo = pf::PlatformInfo::get();

	void SetUp() override
	{
		io::AppDataInputStream::setAppDataPath(documents.path().c_str());
		io::AppDataOutputStream::setAppDataPath(documents.path().c_str());
	}
	void TearDown() override
	{
		pf::PlatformInfo::set(savedInfo);
		io::AppDataInputStream::setAppDataPath("");
		io::AppDataOutputStream::setAppDataPath("");
	}

	// Starts from a copy of the saved info each time, so calls do not stack settings.
	void switchOn(bool on)
	{
		pf::PlatformInfo info = savedInfo;
		info.setSetting("analytics.enabled", on ? "true" : "false");
		pf::PlatformInfo::set(info);
	}

	// The tests expect "<missing>" here while no log file exists.
	std::string log() { return testsupport::readFile(documents.file(pf::AnalyticsClient::FILE_NAME)); }

	/** The log's lines without their time field. */
	std::vector<std::string> lines()
	{
		std::vector<std::string> out;
		const std::string text = log();
		size_t pos = 0;
		while (pos < text.size())
		{
			// A last line without a newline runs to the end of the text; a trailing newline adds
			// no empty entry.
			const size_t end = text.find('\n', pos);
			const std::string line = text.substr(pos, end - pos);
			out.push_back(withoutTime(line));
			pos = end == std::string::npos ? text.size() : end + 1;
		}
		return out;
	}
};

TEST_F(AnalyticsTest, NothingIsKeptUnlessSwitchedOn)
{
	// The session starts while analytics is still off, so neither it nor the event may create the
	// file.
	startAnalyticsSession("ABCDEFGHIJ0123456789");
	logAnalyticsEvent("Device Info", "model", "x86_64");
	EXPECT_EQ("<missing>", log()) << "off by default";
	switchOn(false);
	logAnalyticsEvent("Level Won");
	EXPECT_EQ("<missing>", log());
}

TEST_F(AnalyticsTest, EachCallFormReachesTheLogAsItsOwnLine)
{
	switchOn(true);
	startAnalyticsSession("SECRETKEY01234567890");
	logAnalyticsEvent("plain");
	lang::Hashtable<lang::String, lang::String> none;
	logAnalyticsEvent("empty table", none);
	logAnalyticsEvent("a", "k", "v");
	// The lengths 8, 5 and 6 count the embedded zeros; the expected line keeps each string only up
	// to its first zero: "cut", "na", "va".
	logAnalyticsEvent(lang::String("cut\0here", 8), lang::String("na\0me", 5), lang::String("va\0lue", 6));
	logAnalyticsEvent("quote\"back\\slash\nline\x01", "t\tab", "\xc3\xa9");
	// None of the expected lines is for the end of the session.
	endAnalyticsSession();
	const std::vector<std::string> expected = {
		"{\"session\":\"start\"}",
		"{\"event\":\"plain\"}",
		"{\"event\":\"empty table\",\"parameters\":{}}",
		"{\"event\":\"a\",\"parameters\":{\"k\":\"v\"}}",
		"{\"event\":\"cut\",\"parameters\":{\"na\":\"va\"}}",
		"{\"event\":\"quote\\\"back\\\\slash\\nline\\u0001\",\"parameters\":{\"t\\tab\":\"\xc3\xa9\"}}",
	};
	EXPECT_EQ(expected, lines());
	EXPECT_EQ(std::string::npos, log().find("SECRETKEY")) << "the application key is never written";
}

TEST_F(AnalyticsTest, TableEntriesAllBecomeParameters)
{
	switchOn(true);
	lang::Hashtable<lang::String, lang::String> table;
	// The table's order is not fixed, so each parameter is looked for on its own.
	table.put("level", "3");
	table.put("stars", "two");
	logAnalyticsEvent("Level Won", table);
	const std::string line = lines().at(0);
	EXPECT_NE(std::string::npos, line.find("\"level\":\"3\"")) << line;
	EXPECT_NE(std::string::npos, line.find("\"stars\":\"two\"")) << line;
}

TEST_F(AnalyticsTest, LogKeepsItsNewestWholeLinesWithinItsBound)
{
	switchOn(true);
	std::string old;
	// Pre-fills the log with whole old lines up to twice its bound, so the new write must drop the
	// oldest.
	while (static_cast<int>(old.size()) < pf::AnalyticsClient::MAX_FILE_BYTES * 2)
		old += "{\"time\":1.000,\"event\":\"old\"}\n";
	ASSERT_TRUE(testsupport::writeFile(documents.file(pf::AnalyticsClient::FILE_NAME), old));
	logAnalyticsEvent("newest");
	const std::vector<std::string> kept = lines();
	EXPECT_LE(static_cast<int>(log().size()), pf::AnalyticsClient::MAX_FILE_BYTES);
	// Many old lines must survive, not only the newest one.
	EXPECT_GT(kept.size(), 1000u);
	EXPECT_EQ("{\"event\":\"old\"}", kept.front()) << "no cut line at the start";
	EXPECT_EQ("{\"event\":\"newest\"}", kept.back());
}

TEST_F(AnalyticsTest, RatingPromptCountsLaunchesAndReturns)
{
	EXPECT_EQ(0, pf::RatingPrompt::counts().launches);
	ratingPromptAppLaunched();
	ratingPromptAppEnteredForeground();
	ratingPromptAppEnteredForeground();
	ratingPromptAppLaunched();
	EXPECT_EQ(2, pf::RatingPrompt::counts().launches);
	EXPECT_EQ(2, pf::RatingPrompt::counts().foregrounds);

	const std::string file = documents.file(pf::RatingPrompt::FILE_NAME);
	// A negative count and a text value, then 5000 digits; each is expected to read as zero before
	// this launch is counted.
	for (const std::string& damaged : {std::string("launches=-5\nforegrounds=x\n"), std::string(5000, '9')})
	{
		ASSERT_TRUE(testsupport::writeFile(file, damaged));
		ratingPromptAppLaunched();
		EXPECT_EQ(1, pf::RatingPrompt::counts().launches);
		EXPECT_EQ(0, pf::RatingPrompt::counts().foregrounds);
	}
	// The launches count is above int range and foregrounds is at the int maximum; one more
	// foreground must leave both at the maximum rather than wrap.
	ASSERT_TRUE(testsupport::writeFile(file, "launches=99999999999\nforegrounds=2147483647\n"));
	ratingPromptAppEnteredForeground();
	EXPECT_EQ(2147483647, pf::RatingPrompt::counts().launches) << "counts saturate";
	EXPECT_EQ(2147483647, pf::RatingPrompt::counts().foregrounds);
}

} // namespace
