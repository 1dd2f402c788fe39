// A game host with resources and the script tables and callbacks that the physics, contact and joint code reads.
#pragma once

#include "HostTestSupport.h"
#include "support/Messages.h"

#include "game/Resources.h"

#include "box2d/b2_body.h"
#include "box2d/b2_world.h"

#include <string>

namespace physicstest
{

/**
 * The scripts' side of a level: objects.world and objects.joints, a damage
 * factor set "glider" with empty multiplier tables, the score table, and
 * callbacks that count and keep what they were given.
 */
const char* const LEVEL_SCRIPT = R"(
objects.world = {}
objects.joints = {}
blockTable = { damageFactors = { glider = { damageMultiplier = {}, velocityMultiplier = {} } } }
scoreTable = { blocks = { score = 0 } }
calls = {}
removeCount = 0
updateCount = 0
function removeBlocks() removeCount = removeCount + 1 end
function update(a, b) updateCount = updateCount + 1; updateArgs = { a, b } end
function gliderCollision(a, b, impact, damage)
	calls[#calls + 1] = { kind = "glider", a = a, b = b, impact = impact, damage = damage }
end
function blockCollision(a, b, impact, hit)
	calls[#calls + 1] = { kind = "block", a = a, b = b, impact = impact, hit = hit }
end
function calculatePlaytime() end
)";

/** One fixed step, as the host counts it. */
const float STEP = 1.0f / 30.0f;

class PhysicsHostFixture : public hosttest::HostFixture
{
protected:
	lang::Ptr<game::Resources> resources{new game::Resources(&context)};

	/** The host with a level's tables and callbacks, without gravity unless a test sets it. */
	GameLua* physics()
	{
		if (!game)
		{
			game = new GameLua(nullptr, resources.ptr(), lua.get(), &context);
			run(LEVEL_SCRIPT);
			run("setWorldGravity(0, 0) setPhysicsEnabled(true)");
		}
		return game.ptr();
	}

	/** Runs Lua text in the host's table, the host made first. */
	void script(const std::string& text)
	{
		physics();
		try
		{
			run(text);
		}
		catch (const lang::Throwable& t)
		{
			ADD_FAILURE() << "script failed: " << testsupport::messageOf(t) << "\n" << text;
			throw;
		}
	}

	/** The value of a Lua expression evaluated in the host's table. */
	float number(const std::string& expression)
	{
		script("__value = " + expression);
		return physics()->getNumber("__value");
	}

	bool boolean(const std::string& expression)
	{
		script("__value = (" + expression + ") and true or false");
		return physics()->getBoolean("__value");
	}

	/** The text of a Lua expression, after the Lua statements of prelude (locals, say). */
	std::string text(const std::string& expression, const std::string& prelude = "")
	{
		script(prelude + " __value = " + expression);
		return physics()->getString("__value").c_str();
	}

	b2Body* body(const char* name) { return physics()->getBody(name); }

	/** Frames of dt each. */
	void frames(int count, float dt = STEP)
	{
		for (int i = 0; i < count; ++i)
		{
			try
			{
				physics()->update(dt);
			}
			catch (const lang::Throwable& t)
			{
				ADD_FAILURE() << "frame failed: " << testsupport::messageOf(t);
				throw;
			}
		}
	}

	/** The message of the engine exception that running the frame throws. */
	std::string frameError(float dt = STEP)
	{
		return testsupport::thrownMessage<lang::Exception>([&] { physics()->update(dt); });
	}

	/** The message of the error that running the Lua text raises. */
	std::string scriptError(const std::string& text)
	{
		physics();
		return testsupport::thrownMessage<lang::Exception>([&] { run(text); });
	}
};

} // physicstest
