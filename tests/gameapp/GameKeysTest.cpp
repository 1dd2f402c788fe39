// The keys file: keys from the file a setting names, and clear errors that never show a key.
#include "HostTestSupport.h"

#include "gameapp/GameKeys.h"
#include "lang/Exception.h"
#include "support/Messages.h"

namespace
{

using namespace hosttest;

class GameKeysTest : public HostFixture
{
};

// Spaces around names and keys, CRLF line ends and blank lines are all accepted.
TEST_F(GameKeysTest, TheSettingNamesTheFileAndEachKeyIs32Bytes)
{
	// A relative name is found below the bundle folder.
	testsupport::writeFile(bundle.file("other.keys"),
		std::string("save=") + CONTENT_KEY_HEX + "\n  content =  " + SAVE_KEY_HEX + "  \r\n\nanalytics = "
			+ ANALYTICS_KEY_HEX + "\n");
	// The relative name in keys.file is read from the bundle folder.
	pf::PlatformInfo info = pf::PlatformInfo::get();
	info.setSetting("keys.file", "other.keys");
	pf::PlatformInfo::set(info);

	const GameKeys keys = GameKeys::load();
	// Each name holds the other's hex, so these checks show keys are assigned by the name on their
	// line, not by their order.
	EXPECT_EQ(stringOf(keyOf(SAVE_KEY_HEX)), stringOf(keys.content));
	EXPECT_EQ(stringOf(keyOf(CONTENT_KEY_HEX)), stringOf(keys.save));
	EXPECT_EQ(stringOf(keyOf(ANALYTICS_KEY_HEX)), stringOf(keys.analytics));
	// 64 hex digits make 32 bytes.
	EXPECT_EQ(32, keys.content.size());
}

TEST_F(GameKeysTest, WithoutTheSettingTheBundleKeysFileServes)
{
	// Without the keys.file setting the bundle's own keys file is read.
	const GameKeys keys = GameKeys::load();
	EXPECT_EQ(stringOf(keyOf(CONTENT_KEY_HEX)), stringOf(keys.content));
	EXPECT_EQ(stringOf(keyOf(SAVE_KEY_HEX)), stringOf(keys.save));
}

TEST_F(GameKeysTest, MissingOrMalformedFilesAreClearErrorsWithoutKeyDigits)
{
	const std::string good = keysFileText();
	const std::string content = std::string("content = ") + CONTENT_KEY_HEX + "\n";
	const std::string save = std::string("save = ") + SAVE_KEY_HEX + "\n";
	const std::string analytics = std::string("analytics = ") + ANALYTICS_KEY_HEX + "\n";
	// Each message follows "Keys file <path>" and names the line or the missing key; none may
	// contain the save key's first 16 digits, so a bad line is never echoed.
	const struct
	{
		const char* name;
		std::string text;
		std::string message; // after "Keys file <path>"
	} cases[] = {
		{"no save key", content + analytics, " lacks the save key"},
		{"no content key", save + analytics, " lacks the content key"},
		{"no analytics key", content + save, " lacks the analytics key"},
		{"short key", content + analytics + "save = " + std::string(SAVE_KEY_HEX).substr(2) + "\n",
			": line 3 does not hold 64 hex digits"},
		{"not hex", content + analytics + "save = " + std::string(SAVE_KEY_HEX).substr(0, 63) + "g\n",
			": line 3 does not hold 64 hex digits"},
		{"no equals sign", good + "save " + SAVE_KEY_HEX + "\n", ": line 5 is not of the form name = key"},
		{"unknown name", "cipher = 00\n" + good, ": line 1 names no known key"},
		{"repeated key", good + save, ": line 5 repeats a key"},
	};
	// The "short key" case drops 2 digits to leave 62; the "not hex" case keeps 64 characters with
	// a g as the last.
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string path = bundle.file("bad.keys");
		testsupport::writeFile(path, c.text);
		const std::string message =
			testsupport::thrownMessage<lang::Exception>([&] { GameKeys::loadFile(path.c_str()); });
		EXPECT_EQ("Keys file " + path + c.message, message);
		EXPECT_EQ(std::string::npos, message.find(std::string(SAVE_KEY_HEX).substr(0, 16)));
	}

	const std::string missing = bundle.file("absent.keys");
	// A missing file's message also names the keys.file setting.
	EXPECT_EQ("Keys file " + missing + " cannot be read (the setting keys.file names it)",
		testsupport::thrownMessage<lang::Exception>([&] { GameKeys::loadFile(missing.c_str()); }));
}

TEST_F(GameKeysTest, TheHostDoesNotStartWithoutItsKeys)
{
	// With keys.conf removed from the bundle, creating the host throws.
	testsupport::removeTree(bundle.file("keys.conf"));
	const std::string message = testsupport::thrownMessage<lang::Exception>([&] { host(); });
	EXPECT_NE(std::string::npos, message.find("keys.conf cannot be read")) << message;
}

} // namespace
