// The module loader: modules only from folders the game chose, opened once and kept, failures that say why.
#include "pf/LoadableModule.h"
#include "pf/MovieDecoder.h"
#include "pf/PlatformInfo.h"

#include "support/FailingCalls.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace
{

/** A path with its links resolved, as the system names the running program. */
std::string realPath(const char* path)
{
	char resolved[PATH_MAX];
	return realpath(path, resolved) ? resolved : path;
}

/** The tests' own module (tests/pf/modules), built beside the test program, and its entry point. */
const std::string COUNTING_PATH = realPath(LOAD_COUNTING_MODULE);
const std::string PROGRAM_FOLDER = COUNTING_PATH.substr(0, COUNTING_PATH.rfind('/'));
const char* const COUNTING_MODULE = COUNTING_PATH.c_str() + PROGRAM_FOLDER.size() + 1;
const char COUNTING_ENTRY[] = "loadCountingModuleEntry";
/** Where the module counts its loads. */
const char LOAD_COUNT_VARIABLE[] = "LOAD_COUNTING_MODULE_LOADS";

class LoadableModuleTest : public ::testing::Test
{
protected:
	const pf::PlatformInfo savedInfo = pf::PlatformInfo::get();
	testsupport::ScratchDir scratch{"modules"};
	std::string savedFolder;

	void SetUp() override
	{
		char folder[PATH_MAX];
		ASSERT_NE(nullptr, getcwd(folder, sizeof(folder)));
		savedFolder = folder;
	}

	void TearDown() override
	{
		pf::PlatformInfo::set(savedInfo);
		EXPECT_EQ(0, chdir(savedFolder.c_str()));
	}

	void useFolder(const std::string& folder)
	{
		pf::PlatformInfo info = savedInfo;
		info.setSetting("modules", folder.c_str());
		pf::PlatformInfo::set(info);
	}

	/** What entry says when it fails; "" when it finds the entry point. */
	static std::string entryError(const char* file, const char* entryName)
	{
		lang::String error;
		return pf::LoadableModule::entry(file, entryName, &error) ? "" : error.c_str();
	}
};

/**
 * What entry says for the counting module in a child process that cannot read /proc/self/exe (its readlink
 * calls fail with ENOENT, as where /proc is not mounted) and whose current folder holds the module.
 */
std::string errorWithoutExecutableLink()
{
	std::vector<testsupport::FailingCall> readlinkCalls = {{SYS_readlinkat, ENOENT}};
#ifdef SYS_readlink
	readlinkCalls.push_back({SYS_readlink, ENOENT});
#endif
	return testsupport::inChildWithFailingCalls(readlinkCalls, [] {
		if (chdir(PROGRAM_FOLDER.c_str()) != 0)
			return "cannot enter " + PROGRAM_FOLDER;
		lang::String error;
		const bool found = pf::LoadableModule::entry(COUNTING_MODULE, COUNTING_ENTRY, &error);
		return std::string(found ? "loaded" : error.c_str());
	});
}

TEST_F(LoadableModuleTest, ModulesComeFromBesideTheExecutableOrFromTheAbsoluteFolderTheSettingNames)
{
	// A module of the same name in the current folder is never the one loaded.
	testsupport::writeFile(scratch.file(COUNTING_MODULE), std::string(256, 'x'));
	ASSERT_EQ(0, chdir(scratch.path().c_str()));

	useFolder("");
	EXPECT_EQ("", entryError(COUNTING_MODULE, COUNTING_ENTRY));
	const std::string movieError = entryError(pf::MOVIE_MODULE, pf::MOVIE_MODULE_ENTRY);
	EXPECT_NE(std::string::npos, movieError.find(PROGRAM_FOLDER + "/" + pf::MOVIE_MODULE)) << movieError;

	useFolder(ENGINE_MODULE_DIR);
	EXPECT_EQ("", entryError(pf::MOVIE_MODULE, pf::MOVIE_MODULE_ENTRY));
	const std::string countingError = entryError(COUNTING_MODULE, COUNTING_ENTRY);
	EXPECT_NE(std::string::npos, countingError.find(std::string(ENGINE_MODULE_DIR) + "/" + COUNTING_MODULE))
		<< countingError;
}

TEST_F(LoadableModuleTest, AModuleIsOpenedOnceAndStaysOpen)
{
	useFolder(PROGRAM_FOLDER);
	for (int i = 0; i < 3; ++i)
		ASSERT_EQ("", entryError(COUNTING_MODULE, COUNTING_ENTRY));
	useFolder("");
	ASSERT_EQ("", entryError(COUNTING_MODULE, COUNTING_ENTRY));

	const char* loads = getenv(LOAD_COUNT_VARIABLE);
	EXPECT_EQ(std::string("1"), loads ? loads : "never");
	void* resident = dlopen(COUNTING_PATH.c_str(), RTLD_NOW | RTLD_NOLOAD);
	EXPECT_NE(nullptr, resident) << "the module was closed";
	if (resident)
		dlclose(resident);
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
		const std::string said = entryError(c.file, c.entry);
		EXPECT_NE(std::string::npos, said.find(c.folder + "/" + c.file)) << said;
		EXPECT_NE(std::string::npos, said.find(c.reason)) << said;
	}
}

TEST_F(LoadableModuleTest, AFolderTheGameDidNotChooseIsRefusedSayingWhy)
{
	// Relative folders would depend on where the game was started; the current one holds the module.
	ASSERT_EQ(0, chdir(PROGRAM_FOLDER.c_str()));
	for (const char* folder : {"rel/dir", ".", "./"})
	{
		useFolder(folder);
		EXPECT_EQ(std::string("The module ") + COUNTING_MODULE +
				" cannot be loaded: the modules setting must be an absolute folder, not \"" + folder + "\"",
			entryError(COUNTING_MODULE, COUNTING_ENTRY));
	}

	useFolder("");
	const std::string said = errorWithoutExecutableLink();
	SKIP_WITHOUT_CALL_FILTER(said);
	EXPECT_EQ(std::string("The module ") + COUNTING_MODULE +
			" cannot be loaded: the game's own folder is unknown (/proc/self/exe: No such file or directory)",
		said);
}

} // namespace
