// SDL keys as the engine's key codes.
#include "framework/App.h"
#include "framework/ShellInput.h"

#include <gtest/gtest.h>

namespace
{

using framework::App;
using framework::keyCodeForSdlKey;

// Several SDL keys share one engine code: plus, equals and keypad plus all give volume up, and
// minus and keypad minus give volume down.
TEST(ShellInputTest, KeysMapToEngineCodes)
{
	const struct
	{
		SDL_Keycode key;
		int code;
	} cases[] = {{SDLK_ESCAPE, App::KEY_ESCAPE}, {SDLK_LEFT, App::KEY_LEFT}, {SDLK_RIGHT, App::KEY_RIGHT},
		{SDLK_UP, App::KEY_UP}, {SDLK_DOWN, App::KEY_DOWN}, {SDLK_a, App::KEY_A}, {SDLK_m, App::KEY_M},
		{SDLK_z, App::KEY_Z}, {SDLK_0, App::KEY_0}, {SDLK_9, App::KEY_9}, {SDLK_F1, App::KEY_F1},
		{SDLK_F12, App::KEY_F12}, {SDLK_PLUS, App::KEY_VOLUME_UP}, {SDLK_EQUALS, App::KEY_VOLUME_UP},
		{SDLK_KP_PLUS, App::KEY_VOLUME_UP}, {SDLK_MINUS, App::KEY_VOLUME_DOWN},
		{SDLK_KP_MINUS, App::KEY_VOLUME_DOWN}, {SDLK_RETURN, App::KEY_RETURN}, {SDLK_LSHIFT, App::KEY_SHIFT},
		{SDLK_RCTRL, App::KEY_CONTROL}, {SDLK_SPACE, App::KEY_SPACE}, {SDLK_AC_BACK, App::KEY_BACK},
		// Keys the engine has no code for are ignored.
		{SDLK_F13, -1}, {SDLK_CAPSLOCK, -1}, {SDLK_UNKNOWN, -1}};
	for (const auto& c : cases)
		EXPECT_EQ(c.code, keyCodeForSdlKey(c.key)) << SDL_GetKeyName(c.key);
}

TEST(ShellInputTest, EveryMappedCodeIsAnEngineCode)
{
	// Every keycode from 0 to 0x7F is tried; each result must be -1 or a valid index below
	// KEY_COUNT, so a table built from it cannot go out of range.
	for (SDL_Keycode key = 0; key < 0x80; ++key)
	{
		const int code = keyCodeForSdlKey(key);
		EXPECT_TRUE(code == -1 || (code >= 0 && code < App::KEY_COUNT)) << key;
	}
}

} // namespace
