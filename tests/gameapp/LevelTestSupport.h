// A game host with the level functions' fixtures: packaged levels, the load status read through Lua, and waits.
#pragma once

#include "HostTestSupport.h"

#include "lang/Thread.h"

#include <chrono>
#include <string>

namespace leveltest
{

using namespace hosttest;

/** The longest a test waits for a download to end; only a broken download comes near it. */
const int DOWNLOAD_LIMIT_SECONDS = 20;

/** What "getLoadStatus" returns. */
struct LoadStatus
{
	int status;
	int error;
	int timeToNext;
	std::string url;
	std::string today;
	std::string errorMsg;
	std::string uid;
	std::string upgrade;
};

/** Level text packed by 7zz and encrypted with key: the form of the data set and the server. */
inline std::string packagedLevel(const std::string& text, const lang::Array<char>& key)
{
	return encrypted(key, ziptest::make7z({{"level.lua", text}}));
}

inline std::string packagedLevel(const std::string& text, const char* keyHex = CONTENT_KEY_HEX)
{
	return packagedLevel(text, keyOf(keyHex));
}

class LevelFixture : public HostFixture
{
protected:
	LoadStatus loadStatus()
	{
		run("__status = getLoadStatus()");
		const lua::LuaTable t = host()->getTable("__status");
		return {static_cast<int>(t.getNumber("status")), static_cast<int>(t.getNumber("error")),
			static_cast<int>(t.getNumber("timeToNext")), t.getString("url").c_str(), t.getString("today").c_str(),
			t.getString("errorMsg").c_str(), t.getString("uid").c_str(), t.getString("upgrade").c_str()};
	}

	/** The status once it is no longer 0, or 0 when the download never ends. */
	int waitForStatus()
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(DOWNLOAD_LIMIT_SECONDS);
		int status = loadStatus().status;
		while (status == 0 && std::chrono::steady_clock::now() < end)
		{
			lang::Thread::sleep(5);
			status = loadStatus().status;
		}
		return status;
	}

	/** Writes a file below the bundle's data folder, making its folder. */
	void writeData(const std::string& name, const std::string& bytes)
	{
		const size_t slash = name.rfind('/');
		if (slash != std::string::npos)
			testsupport::runIn(bundle.path(), "mkdir -p '" + name.substr(0, slash) + "'");
		testsupport::writeFile(bundle.file(name), bytes);
	}

	/** The text of a Lua expression evaluated in the host's table. */
	std::string text(const std::string& expression)
	{
		run("__value = _G.tostring(" + expression + ")");
		return host()->getString("__value").c_str();
	}
};

} // leveltest
