// The module loader: where modules are looked for, entry points found once opened, and failures that say why.
#include "pf/LoadableModule.h"
#include "pf/MovieDecoder.h"
#include "pf/PlatformInfo.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace
{

class LoadableModuleTest : public ::testing::Test
{
protected:
	const pf::PlatformInfo savedInfo = pf::PlatformInfo::get();
	testsupport::ScratchDir scratch{"modules"};

	void TearDown() override { pf::PlatformInfo::set(savedInfo); }

	void useFolder(const std::string& folder)
	{
		pf::PlatformInfo info = savedInfo;
		info.setSetting("modules", folder.c_str());
		pf::PlatformInfo::set(info);
	}
};

TEST_F(LoadableModuleTest, ModulesAreLookedForBesideTheExecutableUnlessTheSettingSaysWhere)
{
	useFolder("");
	char executable[PATH_MAX] = {};
	ASSERT_GT(readlink("/proc/self/exe", executable, sizeof(executable) - 1), 0);
	const std::string path = executable;
	EXPECT_EQ(path.substr(0, path.rfind('/')), pf::LoadableModule::folder().c_str());

	useFolder(scratch.path());
	EXPECT_EQ(scratch.path(), pf::LoadableModule::folder().c_str());
}

TEST_F(LoadableModuleTest, AnEntryPointIsFoundInTheOpenedModule)
{
	useFolder(ENGINE_MODULE_DIR);
	lang::String error;
	void* first = pf::LoadableModule::entry(pf::MOVIE_MODULE, pf::MOVIE_MODULE_ENTRY, &error);
	ASSERT_NE(nullptr, first) << error.c_str();
	EXPECT_EQ(first, pf::LoadableModule::entry(pf::MOVIE_MODULE, pf::MOVIE_MODULE_ENTRY, &error));
}

TEST_F(LoadableModuleTest, EachFailureNamesTheModuleAndWhatTheLoaderSaid)
{
	testsupport::writeFile(scratch.file("text.so"), std::string(256, 'x'));
	const struct
	{
		std::string folder;
		const char* file;
		const char* entry;
		const char* reason;
	} cases[] = {
		{scratch.path(), "missing.so", "anything", "No such file"},
		{scratch.path(), "text.so", "anything", "invalid ELF header"},
		{ENGINE_MODULE_DIR, pf::MOVIE_MODULE, "noSuchEntry", "noSuchEntry"},
	};
	for (const auto& c : cases)
	{
		useFolder(c.folder);
		lang::String error;
		EXPECT_EQ(nullptr, pf::LoadableModule::entry(c.file, c.entry, &error)) << c.file;
		const std::string said = error.c_str();
		EXPECT_NE(std::string::npos, said.find(c.folder + "/" + c.file)) << said;
		EXPECT_NE(std::string::npos, said.find(c.reason)) << said;
	}
}

} // namespace
