// The platform record: settings from the file, the environment over the file, defaults, and the documents folder.
#include "pf/PlatformInfo.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace
{

/** Sets an environment variable for one test and restores it after. */
class ScopedEnv
{
public:
	// A null value unsets the variable. Whether it existed before is recorded, so the destructor
	// can restore either its old value or its absence.
	ScopedEnv(const char* name, const char* value) : m_name(name)
	{
		const char* old = getenv(name);
		m_had = old != nullptr;
		if (old)
			m_old = old;
		if (value)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	~ScopedEnv()
	{
		if (m_had)
			setenv(m_name.c_str(), m_old.c_str(), 1);
		else
			unsetenv(m_name.c_str());
	}

private:
	std::string m_name, m_old;
	bool m_had = false;
};

// The file shows the parser's rules. Lines starting with # are skipped, spaces around = are
// trimmed, a trailing # comment is cut off, and a line without = ("broken line") is ignored.
TEST(PlatformInfoTest, FileSettingsEnvironmentOverridesAndDefaults)
{
	testsupport::ScratchDir dir("platform");
	ASSERT_TRUE(testsupport::writeFile(dir.file("settings.conf"),
	                                   "# comment\nos.version = 3.1\nscreen.scale=2\n frame-rate = 30 # trailing\nbroken line\n"
	                                   "bundle=/opt/game\n"));
	ScopedEnv config("ENGINE_CONFIG", dir.file("settings.conf").c_str());
	ScopedEnv docs("ENGINE_DOCUMENTS", (dir.path() + "/docs").c_str());
	// Clearing these variables makes bundle, OS version and scale come from the file.
	ScopedEnv bundle("ENGINE_BUNDLE", nullptr);
	ScopedEnv os("ENGINE_OS_VERSION", nullptr);
	ScopedEnv scale("ENGINE_SCREEN_SCALE", nullptr);
	// environmentName maps "frame-rate" to ENGINE_FRAME_RATE, so this 45 overrides the file's 30.
	ScopedEnv rate("ENGINE_FRAME_RATE", "45");

	const pf::PlatformInfo info = pf::PlatformInfo::load();
	EXPECT_STREQ("3.1", info.osVersion.c_str());
	EXPECT_FLOAT_EQ(3.1f, info.osVersionNumber());
	EXPECT_EQ(2, info.screenScale);
	EXPECT_STREQ("/opt/game", info.bundlePath.c_str());
	EXPECT_EQ(dir.path() + "/docs", info.documentsPath.c_str());
	EXPECT_FLOAT_EQ(45.f, info.settingFloat("frame-rate", 60.f)); // environment wins over the file
	EXPECT_FLOAT_EQ(60.f, info.settingFloat("missing", 60.f));
	EXPECT_STREQ("fallback", info.setting("missing", "fallback").c_str());
	// A hardware model is filled in even though nothing sets it here.
	EXPECT_FALSE(info.hardwareModel == "");
}

TEST(PlatformInfoTest, ScaleOtherThanTwoIsOneAndBooleansReadCommonWords)
{
	// A config path that does not exist still gives a usable record.
	ScopedEnv config("ENGINE_CONFIG", "/nonexistent/settings.conf");
	ScopedEnv scale("ENGINE_SCREEN_SCALE", "3");
	pf::PlatformInfo info = pf::PlatformInfo::load();
	// Any scale other than 2, such as this 3, becomes 1.
	EXPECT_EQ(1, info.screenScale);
	for (const char* yes : {"1", "true", "yes", "on"})
	{
		info.setSetting("flag", yes);
		EXPECT_TRUE(info.settingBool("flag", false)) << yes;
	}
	info.setSetting("flag", "0");
	EXPECT_FALSE(info.settingBool("flag", true));
	EXPECT_TRUE(info.settingBool("unset", true));
}

TEST(PlatformInfoTest, EnvironmentNamesAndDocumentsFolderCreatedPrivate)
{
	// Upper case with ENGINE_ prefixed, and both '-' and '.' become '_'.
	EXPECT_EQ("ENGINE_GAME_SERVICE_ENABLED", pf::PlatformInfo::environmentName("game-service.enabled"));
	testsupport::ScratchDir dir("platform");
	pf::PlatformInfo info;
	info.documentsPath = (dir.path() + "/a/b/docs").c_str();
	// The missing parents a and b are made too. The final folder gets mode 0700, and an empty path
	// gives false.
	ASSERT_TRUE(info.ensureDocumentsFolder());
	struct stat st;
	ASSERT_EQ(0, stat(info.documentsPath.c_str(), &st));
	EXPECT_EQ(0700u, st.st_mode & 0777u);
	info.documentsPath = "";
	EXPECT_FALSE(info.ensureDocumentsFolder());
}

} // namespace
