// The persistent settings store: truth values, case-sensitive keys, and a store read again on every query.
#include "pf/AppSettings.h"
#include "pf/AppSettingsImpl.h"

#include "io/AppDataInputStream.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

namespace
{

class AppSettingsTest : public ::testing::Test
{
protected:
	testsupport::ScratchDir documents{"defaults"};
	// Made once per test; each query below reads the file again, so rewriting it between calls is
	// seen.
	lang::Ptr<pf::AppSettings> settings = new pf::AppSettings();

	// Only the input path is set, because these tests only read the store.
	void SetUp() override { io::AppDataInputStream::setAppDataPath(documents.path().c_str()); }
	void TearDown() override { io::AppDataInputStream::setAppDataPath(""); }

	// Replaces the whole store file each time, so only the latest text counts.
	void write(const std::string& text)
	{
		ASSERT_TRUE(testsupport::writeFile(documents.file(pf::AppSettingsImpl::FILE_NAME), text));
	}
};

TEST_F(AppSettingsTest, ValuesReadAsBooleans)
{
	const struct
	{
		const char* value;
		bool truth;
	} cases[] = {
		{"true", true}, {"TRUE", true}, {"yes", true}, {"1", true}, {"2.5", true}, {"-1", true},
		{"false", false}, {"no", false}, {"0", false}, {"0.0", false}, {"", false}, {"maybe", false},
		{"1x", false},
	};
	for (const auto& c : cases)
	{
		write(std::string("flag = ") + c.value + "\n");
		EXPECT_TRUE(settings->hasKey("flag")) << c.value;
		EXPECT_EQ(c.truth, settings->getBool("flag")) << "'" << c.value << "'";
	}
}

TEST_F(AppSettingsTest, KeysAreCaseSensitiveAndCommentsAreNotKeys)
{
	// The line starting with # is a comment, keys differ by case, and spaces around a key and its
	// value are trimmed, as in "  sound =  yes  ".
	write("# notifications = true\nNotifications = true\nnotifications=false\n  sound =  yes  \n");
	EXPECT_TRUE(settings->hasKey("notifications"));
	EXPECT_FALSE(settings->getBool("notifications"));
	EXPECT_TRUE(settings->getBool("Notifications"));
	EXPECT_FALSE(settings->hasKey("NOTIFICATIONS"));
	EXPECT_FALSE(settings->hasKey("# notifications"));
	EXPECT_TRUE(settings->getBool("sound"));
	EXPECT_FALSE(settings->hasKey("missing"));
	EXPECT_FALSE(settings->getBool("missing"));
}

TEST_F(AppSettingsTest, ChangesOutsideTheGameShowAtTheNextRead)
{
	EXPECT_FALSE(settings->hasKey("notifications")) << "no store yet";
	write("notifications = false\n");
	EXPECT_TRUE(settings->hasKey("notifications"));
	write("notifications = true\n");
	EXPECT_TRUE(settings->getBool("notifications"));
	// MAX_FILE_BYTES of '#' plus the rest makes the file exceed the bound, so even the valid line
	// after it must not be read.
	write(std::string(pf::AppSettingsImpl::MAX_FILE_BYTES, '#') + "\nnotifications = true\n");
	EXPECT_FALSE(settings->hasKey("notifications")) << "an oversized store is not read";
}

} // namespace
