// A game host on a scratch bundle and documents folder with test keys, and the fixtures its files need.
#pragma once

#include "io/ZipTestArchives.h"
#include "support/FakeContext.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include "gameapp/DataCipher.h"
#include "gameapp/GameLua.h"
#include "gameapp/LoadFailureReport.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Ptr.h"
#include "lua/LuaDataLimits.h"
#include "lua/LuaState.h"
#include "pf/PlatformInfo.h"

#include "lauxlib.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hosttest
{

// Keys of the test data set only.
const char* const CONTENT_KEY_HEX = "00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210";
const char* const SAVE_KEY_HEX = "a1b2c3d4e5f60718293a4b5c6d7e8f90112233445566778899aabbccddeeff00";
const char* const ANALYTICS_KEY_HEX = "5555555555555555555555555555555555555555555555555555555555555555";

inline lang::Array<char> bytesOf(const std::string& s)
{
	lang::Array<char> a;
	a.resize(static_cast<int>(s.size()));
	for (size_t i = 0; i < s.size(); ++i)
		a[static_cast<int>(i)] = s[i];
	return a;
}

inline std::string stringOf(const lang::Array<char>& a)
{
	return std::string(a.m_a ? a.m_a : "", static_cast<size_t>(a.size()));
}

inline lang::Array<char> keyOf(const char* hex)
{
	std::string bytes;
	for (int i = 0; hex[i] && hex[i + 1]; i += 2)
		bytes += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
	return bytesOf(bytes);
}

inline std::string encrypted(const lang::Array<char>& key, const std::string& plain)
{
	lang::Array<char> out;
	EXPECT_TRUE(encryptData(key, bytesOf(plain), out));
	return stringOf(out);
}

inline std::string encrypted(const char* keyHex, const std::string& plain)
{
	return encrypted(keyOf(keyHex), plain);
}

/** The plain text; "<not decrypted>" when the cipher does not decrypt with the key. */
inline std::string decrypted(const lang::Array<char>& key, const std::string& cipher)
{
	lang::Array<char> out;
	if (!decryptData(key, bytesOf(cipher), out))
		return "<not decrypted>";
	return stringOf(out);
}

inline std::string decrypted(const char* keyHex, const std::string& cipher)
{
	return decrypted(keyOf(keyHex), cipher);
}

/** The bytes of text compiled by the interpreter lua into a precompiled chunk. */
inline std::string bytecodeOf(lua_State* lua, const std::string& text)
{
	EXPECT_EQ(0, luaL_loadstring(lua, text.c_str()));
	std::string code;
	lua_dump(
		lua,
		[](lua_State*, const void* p, size_t n, void* out) {
			static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
			return 0;
		},
		&code);
	lua_pop(lua, 1);
	return code;
}

/**
 * Lua text that builds a 2 MB string in a few quick steps, then joins more copies of it than a
 * sandboxed run's memory holds: one allocation over the cap, which stops the run at once.
 */
inline std::string memoryBombText()
{
	const long long step = 2 * 1024 * 1024;
	std::string text = "local s = 'xxxxxxxx' for i = 1, 18 do s = s .. s end\nlocal t = s";
	for (long long joined = step; joined <= lua::MAX_DATA_MEMORY_BYTES; joined += step)
		text += " .. s";
	return text + "\n";
}

inline std::string keysFileText()
{
	return std::string("# keys of the test data set\ncontent = ") + CONTENT_KEY_HEX + "\nsave = " + SAVE_KEY_HEX
		+ "\nanalytics = " + ANALYTICS_KEY_HEX + "\n";
}

/** The analytics events that load failures report, kept while an instance lives. */
class RecordedEvents
{
public:
	struct Event
	{
		std::string name;
		std::string fileName;
		std::string reason;
	};

	RecordedEvents() : m_before(setAnalyticsEventLogger(&RecordedEvents::record)) { events().clear(); }
	~RecordedEvents() { setAnalyticsEventLogger(m_before); }

	static std::vector<Event>& events()
	{
		static std::vector<Event> list;
		return list;
	}

private:
	AnalyticsEventLogger m_before;

	static void record(const lang::String& name, const AnalyticsParameters& parameters)
	{
		AnalyticsParameters& p = const_cast<AnalyticsParameters&>(parameters);
		events().push_back({name.c_str(), p.get("Filename").c_str(), p.get("Reason").c_str()});
	}
};

/**
 * A bundle folder with a keys file, a documents folder that the app-data
 * streams use, an interpreter and a drawing context; host() builds the host.
 */
class HostFixture : public ::testing::Test
{
protected:
	testsupport::ScratchDir bundle{"bundle"};
	testsupport::ScratchDir documents{"docs"};
	testsupport::FakeContext context;
	std::unique_ptr<lua::LuaState> lua{new lua::LuaState()};
	lang::Ptr<GameLua> game;
	RecordedEvents recorded;

	void SetUp() override
	{
		testsupport::writeFile(bundle.file("keys.conf"), keysFileText());
		m_platformBefore = pf::PlatformInfo::get();
		pf::PlatformInfo info = m_platformBefore;
		info.bundlePath = bundle.path().c_str();
		info.documentsPath = documents.path().c_str();
		info.setSetting("keys.file", "");
		pf::PlatformInfo::set(info);
		io::AppDataOutputStream::setAppDataPath(documents.path().c_str());
		io::AppDataInputStream::setAppDataPath(documents.path().c_str());
	}

	void TearDown() override
	{
		game = nullptr;
		lua.reset();
		io::AppDataOutputStream::setAppDataPath("");
		io::AppDataInputStream::setAppDataPath("");
		pf::PlatformInfo::set(m_platformBefore);
	}

	GameLua* host()
	{
		if (!game)
			game = new GameLua(nullptr, nullptr, lua.get(), &context);
		return game.ptr();
	}

	/** Runs Lua text in the host's table, as the game's scripts run. */
	void run(const std::string& text)
	{
		lua->compileAndRun(text.data(), static_cast<int>(text.size()), "=test", host());
	}

	std::string savedPlain(const std::string& name) { return decrypted(SAVE_KEY_HEX, readDocument(name)); }

	std::string readDocument(const std::string& name) { return testsupport::readFile(documents.file(name)); }

	void writeDocument(const std::string& name, const std::string& bytes)
	{
		testsupport::writeFile(documents.file(name), bytes);
	}

	/** A save file holding text, encrypted with the save key. */
	void writeSave(const std::string& name, const std::string& text)
	{
		writeDocument(name, encrypted(SAVE_KEY_HEX, text));
	}

private:
	pf::PlatformInfo m_platformBefore;
};

} // hosttest
