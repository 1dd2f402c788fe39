// Every name on the host's function list is a function of its own in the host's table, bound to that host.
#include "HostTestSupport.h"

#include "gameapp/GameLuaFunctionNames.h"
#include "lua/LuaMethodBinding.h"

#include <map>

namespace
{

using namespace hosttest;

class HostFunctionsTest : public HostFixture
{
};

TEST_F(HostFunctionsTest, EachListedNameIsANativeFunctionBoundToAMemberOfItsOwn)
{
	GameLua* game = host();
	lua_State* state = lua->getLua();
	lua_rawgeti(state, LUA_REGISTRYINDEX, game->getReference());
	const int table = lua_gettop(state);
	// The member each function calls: a placeholder shows up as two names sharing one member.
	std::map<std::pair<void*, void*>, std::string> members;
	for (const char* name : GAME_LUA_FUNCTION_NAMES)
	{
		SCOPED_TRACE(name);
		lua_getfield(state, table, name);
		ASSERT_TRUE(lua_iscfunction(state, -1)) << "not registered as a native function";
		void* words[lua::LuaMethodBinding::UPVALUES] = {};
		for (int i = 0; i < lua::LuaMethodBinding::UPVALUES; ++i)
		{
			ASSERT_NE(nullptr, lua_getupvalue(state, -1, i + 1)) << "not a bound member";
			words[i] = lua_touserdata(state, -1);
			lua_pop(state, 1);
		}
		lua_pop(state, 1);
		EXPECT_EQ(static_cast<void*>(game), words[0]) << "bound to another object than the host";
		const auto member = std::make_pair(words[1], words[2]);
		const auto earlier = members.find(member);
		EXPECT_TRUE(earlier == members.end()) << "calls the same member as " << earlier->second;
		members[member] = name;
	}
	lua_pop(state, 1);
}

} // namespace
