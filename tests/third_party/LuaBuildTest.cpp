// Lua is built as C++ with 32-bit float numbers printed with "%.6g".
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lang/Exception.h"
#include "lang/Format.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace {

std::string evalToString(lua_State* L, const char* expr) {
    std::string chunk = std::string("return tostring(") + expr + ")";
    EXPECT_EQ(luaL_dostring(L, chunk.c_str()), 0);
    std::string out = lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
}

int throwingFunction(lua_State*) { throw lang::Exception(lang::Format("thrown by the engine")); }

} // namespace

TEST(LuaBuild, NumbersAreFloatsPrintedWithSixDigits) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    EXPECT_EQ(sizeof(lua_Number), sizeof(float));
    const std::pair<const char*, const char*> cases[] = {
        {"1/3", "0.333333"}, {"16777217", "1.67772e+07"}, {"1234567", "1.23457e+06"}, {"0.1 + 0.2", "0.3"}};
    for (const auto& c : cases) EXPECT_EQ(evalToString(L, c.first), c.second) << c.first;
    lua_close(L);
}

TEST(LuaBuild, ExceptionFromCFunctionUnwindsToTheCaller) {
    lua_State* L = luaL_newstate();
    lua_pushcfunction(L, throwingFunction);
    lua_setglobal(L, "boom");
    luaL_loadstring(L, "boom()");
    try {
        lua_call(L, 0, 0);
        FAIL() << "the exception did not reach the caller";
    } catch (const lang::Exception& e) {
        EXPECT_EQ(e.getMessage().format(), lang::String("thrown by the engine"));
    }
    lua_close(L);
}

TEST(LuaBuild, ForeignExceptionInsideProtectedCallIsStatusMinusOne) {
    lua_State* L = luaL_newstate();
    lua_pushcfunction(L, throwingFunction);
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), -1);
    lua_close(L);
}

// Numbers from scripts reach integer conversions in Lua's own libraries; out of range they must be
// defined behaviour (the sanitizer build aborts on an overflowing cast) and give a usable result.
TEST(LuaBuild, LibraryConversionsOfHugeNumbersAreDefined) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    const std::pair<const char*, const char*> cases[] = {
        {"string.format('%d', 1e30)", "-9223372036854775808"},
        {"string.format('%d', -1e30)", "-9223372036854775808"},
        {"string.format('%d', 0/0)", "-9223372036854775808"},
        {"string.format('%d', -2.5)", "-2"},
        {"string.format('%x', -1)", "ffffffffffffffff"},
        {"string.format('%x', 255.9)", "ff"},
        {"#string.format('%c', 1e30)", "0"},
        {"os.difftime(1e30, -1e30)", "0"},
        {"os.date('!%Y', 1e30)", "nil"},
        {"({[1e30] = 1})[1e30]", "1"},
        {"({})[-1e30]", "nil"},
        {"string.rep('x', 1e30)", ""},
        {"#string.rep('x', 2^31)", "0"},
        {"#string.rep('x', -2^31)", "0"},
        {"#string.rep('x', 2147483647)", "0"},
        {"#string.rep('', 2147483520)", "0"},
        {"#string.rep('ab', 3)", "6"},
        {"pcall(os.time, {year = -2^31, month = 1, day = 1})", "false"},
        {"pcall(os.time, {year = 2000, month = -2^31, day = 1})", "false"},
        {"os.time{year = 2000, month = 1, day = 1} > 0", "true"},
        {"('abc'):sub(-1e30)", "abc"},
        {"pcall(unpack, {}, -2^31, 2^30)", "false"},
        {"math.random(-2^31, 2^30) >= -2^31", "true"},
    };
    for (const auto& c : cases) EXPECT_EQ(evalToString(L, c.first), c.second) << c.first;
    lua_close(L);
}

// Repeating nothing gives nothing at once, however large the count: a loop over a count near the largest
// int is 2^31 empty appends. A child process runs ten such repeats with one second of processor time, many
// times what they need and a fraction of what the loop would take, so the system ends the child if it loops.
TEST(LuaBuild, RepeatingAnEmptyStringCostsNoLoopOverTheCount) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCoreFile = {0, 0};
        const rlimit oneSecond = {1, 2};  // the stop signal after one second, the kill after two
        if (setrlimit(RLIMIT_CORE, &noCoreFile) != 0 || setrlimit(RLIMIT_CPU, &oneSecond) != 0) _exit(2);
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        _exit(luaL_dostring(L, "for i = 1, 10 do assert(string.rep('', 2147483520) == '') end") == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string end = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                              : "signal " + std::to_string(WTERMSIG(status));
    EXPECT_EQ(end, "exit 0") << "signal " << SIGXCPU << " ends a process whose processor time is up";
}
