// The caps on what the content server may send, held by whole, valid replies at each cap and just over it.
#include "ContentServerFixture.h"
#include "LevelTestSupport.h"

#include "gameapp/FeatureSwitch.h"
#include "gameapp/LevelDownload.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace
{

using namespace leveltest;

const char* const LEVEL_TEXT = "theme = 'snow'\nworld = { a = { x = 1 } }\n";
/** The cipher's block: a packaged file's size is a multiple of it. */
const size_t CIPHER_BLOCK = 16;

/**
 * LEVEL_TEXT followed by comment lines of pseudo-random letters (the same every run, and nothing a
 * compressor could shrink) up to exactly size bytes: a level of one object, as large as asked.
 */
std::string paddedLevelText(size_t size)
{
	static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string text = LEVEL_TEXT;
	text.reserve(size);
	uint32_t state = 12345;
	while (text.size() + 4 <= size)
	{
		const size_t letters = std::min<size_t>(96, size - text.size() - 4);
		text += "-- ";
		for (size_t i = 0; i < letters; ++i)
		{
			state = state * 1664525u + 1013904223u;
			text += LETTERS[state >> 26];
		}
		text += '\n';
	}
	text.append(size - std::min(size, text.size()), '\n');
	return text;
}

/**
 * A valid packaged level of exactly fileSize bytes (a multiple of the cipher block). The archive
 * stores its entry uncompressed, so its size follows the text's; the cipher then adds 1 to 16 bytes.
 */
std::string packagedLevelOfSize(size_t fileSize)
{
	const size_t archiveTarget = fileSize - CIPHER_BLOCK / 2;
	size_t textSize = archiveTarget;
	for (int attempt = 0; attempt < 3; ++attempt)
	{
		const std::string archive = ziptest::make7z({{"level.lua", paddedLevelText(textSize)}}, "-mx0");
		if ((archive.size() / CIPHER_BLOCK + 1) * CIPHER_BLOCK == fileSize)
			return encrypted(CONTENT_KEY_HEX, archive);
		textSize = textSize + archiveTarget - archive.size();
	}
	ADD_FAILURE() << "no packaged level of " << fileSize << " bytes";
	return std::string();
}

/** An index reply body of exactly size bytes that sends the client to levelUrl. */
std::string indexBodyOfSize(const std::string& levelUrl, size_t size)
{
	std::string body = "url," + levelUrl + ",error,0,padding,";
	body.append(size - body.size(), 'p');
	return body;
}

class LevelDownloadCapsTest : public LevelFixture
{
protected:
	hosttest::ContentServer server;

	void SetUp() override
	{
		LevelFixture::SetUp();
		REQUIRE_TOOL("7zz");
	}

	/** The status a download from this server ends in, after a fresh host asked for an absent level. */
	int downloadStatus()
	{
		game = nullptr;
		run("levelURLbase = '" + server.url("/index?") + "'");
		run("loadLevelFile('levels/absent', 'k')");
		return waitForStatus();
	}
};

TEST_F(LevelDownloadCapsTest, WholeValidRepliesAreTakenUpToEachCapAndRefusedJustOver)
{
	const size_t levelCap = MAX_LEVEL_REPLY_BYTES;
	const size_t indexCap = MAX_INDEX_REPLY_BYTES;
	const std::string level = packagedLevel(LEVEL_TEXT);
	const std::string url = server.url("/level");
	const struct
	{
		const char* name;
		std::string index;
		std::string level;
		int status;
		size_t requests;
	} cases[] = {
		{"index at its cap", indexBodyOfSize(url, indexCap), level, 3, 2},
		{"index a byte over", indexBodyOfSize(url, indexCap + 1), level, -1, 1},
		{"level at its cap", indexBodyOfSize(url, 100), packagedLevelOfSize(levelCap), 3, 2},
		{"level a block over", indexBodyOfSize(url, 100), packagedLevelOfSize(levelCap + CIPHER_BLOCK), -1, 2},
	};
	size_t requestsBefore = 0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		server.route("/index", okReply(c.index));
		server.route("/level", okReply(c.level));
		EXPECT_EQ(c.status, downloadStatus());
		EXPECT_EQ(c.requests, server.requests().size() - requestsBefore);
		requestsBefore = server.requests().size();
		if (c.status == 3)
		{
			run("loadLevel()");
			EXPECT_EQ("snow", text("loadedObjects.theme"));
		}
		// The next case must download again, not find this one's saved copy.
		std::remove(documents.file("k.lua").c_str());
	}
}

TEST_F(LevelDownloadCapsTest, ASavedCopyIsReadUpToTheLevelCapAndPassedOverJustOver)
{
	run("levelURLbase = '" + deadServerUrl("/index?") + "'");
	const struct
	{
		size_t size;
		int status;
	} cases[] = {{MAX_LEVEL_REPLY_BYTES, 2}, {MAX_LEVEL_REPLY_BYTES + CIPHER_BLOCK, -1}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.size);
		writeDocument("k.lua", packagedLevelOfSize(c.size));
		run("loadLevelFile('levels/absent', 'k')");
		EXPECT_EQ(c.status, waitForStatus()) << "a copy over the cap is passed over for the (dead) server";
	}
}

TEST_F(LevelDownloadCapsTest, TheFeatureSwitchReadsABodyUpToItsCapAndNoLonger)
{
	const struct
	{
		size_t size;
		bool on;
	} cases[] = {{MAX_FEATURE_REPLY_BYTES, true}, {MAX_FEATURE_REPLY_BYTES + 1, false}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.size);
		// "1" ends at the zero byte; what follows only makes the body as long as the case needs.
		std::string body("1\0", 2);
		body.append(c.size - body.size(), 'p');
		server.route(LANTERN_FEATURE_PATH, okReply(body));
		EXPECT_EQ(c.on, isFeatureOn(server.url("").c_str(), LANTERN_FEATURE_PATH, featureDeadlineMillis()));
	}
}

} // namespace
