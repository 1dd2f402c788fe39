// Asset profiles over real sprite sheet and composite set files: declarations, counts, loads, releases, switches.
#include "game/GameTestSupport.h"
#include "game/RecordingContext.h"

#include "game/Resources.h"
#include "gameapp/DynamicHandler.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Asset names in the order present() lists them, so whole-list comparisons are exact.
typedef std::vector<std::string> Names;

// The order present() checks sheets in; every name has a description file written in SetUp.
const char* const SHEETS[] = {"title", "buttons", "ground", "sky"};

// Each test starts with 'menu' (title, buttons, logo) and 'level' (buttons, ground) declared, so
// buttons is the one sheet the two share.
class DynamicHandlerTest : public ::testing::Test
{
protected:
	// Members are built in declaration order, so m_lua exists before m_host takes its address and
	// m_context before m_resources; m_handler, declared last, is destroyed first.
	gametest::ScratchFolder m_folder;
	lua::LuaState m_lua;
	lua::LuaObject m_host{&m_lua};
	gametest::RecordingContext m_context;
	game::Resources m_resources{&m_context};
	std::unique_ptr<DynamicHandler> m_handler;

	// Every description names a PNG and one 4 by 4 sprite; logo.dat describes the composite set
	// logo_mark, which present() reports as "logo".
	void SetUp() override
	{
		for (const char* name : SHEETS)
			m_folder.writeDescription(std::string("images/hd/") + name + ".dat",
				std::string("sheet ") + name + ".png\nsprite " + name + "_sprite 0 0 4 4\n");
		m_folder.writeDescription("images/hd/logo.dat", "compo\ncomposite logo_mark\n");
		m_resources.setPath(m_folder.path().c_str());
		// The folder name is a temporary: the handler must keep a copy of its own.
		m_handler.reset(new DynamicHandler(m_host, &m_resources, std::string("images").c_str()));
		// The profile is always 'hd', so a declared name such as 'title' becomes
		// images/hd/title.dat.
		run("function assets.selectprofile(name) return 'hd' end\n"
			"assets.addreq{menu = {sheets = {'title', 'buttons'}, compos = {'logo'}},\n"
			"    level = {sheets = {'buttons', 'ground'}}}\n");
	}

	void run(const std::string& script)
	{
		// The script is read from memory and run on the handler's host, so any lang::Exception
		// reaches the caller.
		io::ByteArrayInputStream in(script.data(), int(script.size()));
		m_host.runScript(&in);
	}

	std::string failureOf(const std::string& script)
	{
		return testsupport::thrownMessage<lang::Exception>([&] { run(script); });
	}

	/** The assets game::Resources holds now, sheets in SHEETS order, then the composite set. */
	Names present()
	{
		// The result shows what game::Resources holds, whatever the handler's counts say.
		Names names;
		for (const char* name : SHEETS)
			if (m_resources.getSpriteSheet(name))
				names.push_back(name);
		if (m_resources.getCompoSprite("logo_mark"))
			names.push_back("logo");
		return names;
	}

	// How many times the context loaded the sheet's PNG: 1 after loads that share a sheet means it
	// was read only once.
	int reads(const char* sheet)
	{
		const std::string image = m_folder.file(std::string("images/hd/") + sheet + ".png");
		return int(std::count(m_context.loadedImages.begin(), m_context.loadedImages.end(), image));
	}

	// The handler's reference count for the sheet's description path under the 'hd' profile.
	int count(const char* sheet)
	{
		return m_handler->getAsset((std::string("images/hd/") + sheet + ".dat").c_str()).count;
	}
};

} // namespace

TEST_F(DynamicHandlerTest, DeclarationsAreKeptSortedByKindThenPath)
{
	// 'b' maps to 'sd', so its path sorts after every hd path of its kind; the second addreq adds
	// to 'menu' and keeps the duplicate a.dat.
	run("assets.selectprofile = function(name) if name == 'b' then return 'sd' end return 'hd' end\n"
		"assets.addreq{menu = {compos = {'a'}, sheets = {'b', 'a'}}}\n"
		"assets.addreq{menu = {sheets = {'a'}}}\n");
	const lang::Array<DynamicHandler::Sheet>* menu = m_handler->getRequirement("menu");
	ASSERT_NE(menu, nullptr);
	Names listed;
	for (int i = 0; i < menu->size(); ++i)
		listed.push_back(std::to_string((*menu)[i].type) + " " + (*menu)[i].path.c_str());
	// Kind 1 entries come from 'sheets' and kind 2 from 'compos'; SetUp's title and buttons sort
	// among the new ones.
	EXPECT_EQ(listed, (Names{"1 images/hd/a.dat", "1 images/hd/a.dat", "1 images/hd/buttons.dat",
						  "1 images/hd/title.dat", "1 images/sd/b.dat", "2 images/hd/a.dat", "2 images/hd/logo.dat"}));
}

TEST_F(DynamicHandlerTest, ASheetTwoRequirementsShareStaysUntilBothAreReleased)
{
	// buttons is counted once for each requirement (2) but read only once.
	run("assets.load{'menu', 'level'}");
	EXPECT_EQ(present(), (Names{"title", "buttons", "ground", "logo"}));
	EXPECT_EQ(count("buttons"), 2);

	run("assets.release('menu')");
	EXPECT_EQ(present(), (Names{"buttons", "ground"}));
	EXPECT_EQ(count("buttons"), 1);
	EXPECT_FALSE(m_handler->isLoaded("menu"));

	// release takes a name or a table of names.
	run("assets.release{'level'}");
	EXPECT_EQ(present(), Names{});
	EXPECT_EQ(count("buttons"), 0);
	EXPECT_EQ(reads("buttons"), 1);
}

TEST_F(DynamicHandlerTest, ARequirementCountsOnceHoweverOftenItIsLoaded)
{
	run("assets.load('menu') assets.load('menu')");
	EXPECT_EQ(count("title"), 1);
	EXPECT_EQ(reads("title"), 1);
	run("assets.release('menu')");
	EXPECT_EQ(present(), Names{});
}

TEST_F(DynamicHandlerTest, SwitchingKeepsWhatBothNeedAndDropsTheRest)
{
	run("assets.load('menu')");
	run("assets.transition('menu', 'level')");
	EXPECT_EQ(present(), (Names{"buttons", "ground"}));
	EXPECT_EQ(reads("buttons"), 1);
	EXPECT_TRUE(m_handler->isLoaded("level"));

	// A switch to an undeclared requirement drops nothing and keeps 'level' loaded.
	run("assets.transition('level', 'nowhere')");
	EXPECT_EQ(present(), (Names{"buttons", "ground"}));
	EXPECT_TRUE(m_handler->isLoaded("level"));
}

TEST_F(DynamicHandlerTest, KeptReleasesArePurgedByTheNextReleaseOrLoad)
{
	// A release with true drops the counts to 0 but leaves the assets in place.
	run("assets.load('menu') assets.release('menu', true)");
	EXPECT_EQ(count("title"), 0);
	EXPECT_EQ(present(), (Names{"title", "buttons", "logo"}));

	// The load purges title and logo and reuses the buttons it kept, without reading it again
	// (reads stays 1).
	run("assets.load('level')");
	EXPECT_EQ(present(), (Names{"buttons", "ground"}));
	EXPECT_EQ(reads("buttons"), 1);
}

TEST_F(DynamicHandlerTest, ClearForgetsLoadsAndReleasesUnlessKept)
{
	run("assets.load('menu') assets.clear(true)");
	EXPECT_FALSE(m_handler->isLoaded("menu"));
	EXPECT_EQ(count("title"), 0);
	EXPECT_EQ(present(), (Names{"title", "buttons", "logo"}));

	// A plain clear releases the assets but keeps the declarations.
	run("assets.load('menu') assets.clear()");
	EXPECT_EQ(present(), Names{});
	ASSERT_NE(m_handler->getRequirement("menu"), nullptr);
}

TEST_F(DynamicHandlerTest, ReloadReadsEveryRecordedAssetAgain)
{
	run("assets.load('menu') assets.load('level') assets.release('menu', true)");
	// Assets kept after a release are read again too, so title and ground each count 2 reads.
	run("assets.reload()");
	EXPECT_EQ(reads("title"), 2);
	EXPECT_EQ(reads("ground"), 2);
	EXPECT_EQ(present(), (Names{"title", "buttons", "ground", "logo"}));
	run("assets.loaded()");
}

TEST_F(DynamicHandlerTest, UndeclaredRequirementsChangeNothing)
{
	run("assets.load('menu') assets.release('nothing') assets.load('nothing')");
	EXPECT_EQ(present(), (Names{"title", "buttons", "logo"}));
	// An undeclared name yields an empty list, not null.
	ASSERT_NE(m_handler->getRequirement("nothing"), nullptr);
	EXPECT_EQ(m_handler->getRequirement("nothing")->size(), 0);
}

TEST_F(DynamicHandlerTest, BadDeclarationsAndProfilesAreRefused)
{
	struct Case
	{
		const char* script;
		std::string message;
	};
	const Case cases[] = {
		{"assets.addreq{menu = {Sheets = {'x'}}}",
			"Invalid sprite sheet type in dynamic asset profile: menu.Sheets\nShould be 'sheets' or 'compos'"},
		{"assets.addreq{menu = {{'x'}}}",
			"Invalid sprite sheet type in dynamic asset profile menu, should be 'sheets' or 'compos'"},
		{"assets.addreq{{sheets = {'x'}}}", "Invalid requirement id in dynamic asset profile, should be a string"},
		{"assets.selectprofile = function() return nil end assets.addreq{menu = {sheets = {'x'}}}",
			"assets.selectprofile didn't return a profile string"},
		{"assets.selectprofile = nil assets.addreq{menu = {sheets = {'x'}}}",
			"gamelogic.lua defines no function assets.selectprofile"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(failureOf(c.script), c.message) << c.script;
	// A non-string profile and a non-string load argument throw, but the exact messages are not
	// checked.
	EXPECT_THROW(run("assets.selectprofile = function() return 1 end assets.addreq{menu = {sheets = {'x'}}}"),
		lang::Exception);
	EXPECT_THROW(run("assets.load(5)"), lang::Exception);
}

TEST_F(DynamicHandlerTest, AMissingAssetFileFailsTheLoadAndKeepsTheCounts)
{
	run("assets.addreq{broken = {sheets = {'missing'}}}");
	// The load fails partway, yet the requirement counts as loaded and the missing sheet keeps its
	// count of 1.
	EXPECT_THROW(run("assets.load('broken')"), lang::Exception);
	EXPECT_TRUE(m_handler->isLoaded("broken"));
	EXPECT_EQ(count("missing"), 1);
}
