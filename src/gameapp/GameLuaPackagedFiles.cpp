// Running the data set's packaged Lua files into a new script table or into the host's own table.
#include "gameapp/GameLua.h"

#include "gameapp/LoadFailureReport.h"
#include "framework/App.h"
#include "gameapp/PackagedFile.h"
#include "lang/Debug.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "pf/PlatformInfo.h"

lang::String GameLua::resourcePath(const lang::String& name) const
{
	if (framework::App::hasInstance())
		return framework::App::getInstance()->getResourcePath(name);
	// A host without an application (a tool, a test) finds its data files in the bundle folder itself.
	return pf::PlatformInfo::get().bundlePath + "/" + name;
}

void GameLua::loadPackagedLuaFile(const lang::String& path, const lang::String& tableName)
{
	try
	{
		const lang::Array<char> text = readPackagedFile(m_contentKey, resourcePath(path), path);
		const lang::String chunkName = lang::String("@") + path;
		if (tableName.length() == 0)
		{
			getState()->compileAndRun(text.m_a, text.size(), chunkName, this);
		}
		else
		{
			// The new table is published only after its text ran through.
			lua::LuaTable table(getState());
			getState()->compileAndRun(text.m_a, text.size(), chunkName, &table);
			setTable(tableName, table);
		}
	}
	catch (const lua::LuaException& e)
	{
		reportLoadFailure(path, e.getMessage().format());
		lang::printDebug("Unable to compile lua file %s\n", path.c_str());
	}
	catch (const lang::Exception& e)
	{
		lang::printDebug("Unable to load lua file %s\n", path.c_str());
		e.print();
	}
}
