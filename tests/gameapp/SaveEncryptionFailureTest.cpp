// A save whose encryption fails: the script hears of it and no file of the documents folder holds the plain text.
#include "HostTestSupport.h"

#include <string>
#include <vector>

namespace
{

using namespace hosttest;

/** The cipher cannot be had while an instance lives. */
class CipherUnavailable
{
public:
	CipherUnavailable() { setCipherUnavailable(true); }
	~CipherUnavailable() { setCipherUnavailable(false); }
};

class SaveEncryptionFailureTest : public HostFixture
{
};

TEST_F(SaveEncryptionFailureTest, AFailedEncryptionRaisesAndLeavesNoPlainTextBehind)
{
	writeSave("settings.lua", "volume = 1\n");
	const std::string oldSave = readDocument("settings.lua");
	run("settings = { secret = 'plain words' }");
	const std::vector<std::string> filesBefore = testsupport::listFolder(documents.path());
	{
		CipherUnavailable unavailable;
		// Over an old save and as a new file alike.
		EXPECT_ANY_THROW(run("saveLuaFile('settings.lua', 'settings', true)"));
		EXPECT_ANY_THROW(run("saveLuaFile('highscores.lua', 'settings', true)"));
	}
	EXPECT_EQ(oldSave, readDocument("settings.lua")) << "the old save stays whole";
	EXPECT_EQ(filesBefore, testsupport::listFolder(documents.path()))
		<< "no new file and no temporary left";
	for (const std::string& name : testsupport::listFolder(documents.path()))
		EXPECT_EQ(std::string::npos, readDocument(name).find("plain words")) << name;

	// The cipher back, the same save goes through.
	run("saveLuaFile('settings.lua', 'settings', true)");
	EXPECT_NE(std::string::npos, savedPlain("settings.lua").find("plain words"));
}

} // namespace
