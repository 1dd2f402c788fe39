// The raw functions of "res": optional arguments, defaults, the colon form and several results.
#include "game/LuaResources.h"

#include "game/Anchor.h"
#include "game/CompoSprite.h"
#include "game/ScriptNumber.h"
#include "lua/LuaTable.h"

namespace game
{

// The five create functions share this; each takes (fileName [, reload]) and pushes nothing.
lang::String LuaResources::createArguments(lua::LuaState* state, bool* reload)
{
	const lang::String fileName(state->toString(1));
	// Anything but a boolean at 2, nil and absence included, means no reload.
	*reload = state->isBoolean(2) ? state->toBoolean(2) : false;
	return fileName;
}

// The sheet that Resources returns is not handed to the script; scripts reach its sprites
// afterwards by their names. The 0 means no results.
int LuaResources::createSpriteSheet(lua::LuaState* state)
{
	bool reload;
	const lang::String fileName = createArguments(state, &reload);
	m_resources.createSpriteSheet(fileName, reload);
	return 0;
}

int LuaResources::createCompoSpriteSet(lua::LuaState* state)
{
	bool reload;
	const lang::String fileName = createArguments(state, &reload);
	m_resources.createCompoSpriteSet(fileName, reload);
	return 0;
}

int LuaResources::createBitmapFont(lua::LuaState* state)
{
	bool reload;
	const lang::String fileName = createArguments(state, &reload);
	m_resources.createBitmapFont(fileName, reload);
	return 0;
}

int LuaResources::createSystemFont(lua::LuaState* state)
{
	bool reload;
	const lang::String fileName = createArguments(state, &reload);
	m_resources.createSystemFont(fileName, reload);
	return 0;
}

int LuaResources::createTextGroupSet(lua::LuaState* state)
{
	bool reload;
	const lang::String fileName = createArguments(state, &reload);
	m_resources.createTextGroupSet(fileName, reload);
	return 0;
}

// The arguments are (fileName, name [, streamed]); with only two arguments, streamed defaults to
// true.
int LuaResources::createAudio(lua::LuaState* state)
{
	const lang::String fileName(state->toString(1));
	const lang::String name(state->toString(2));
	// A third argument, once given, must be a boolean: an explicit nil fails its check.
	const bool streamed = state->getTop() > 2 ? state->toBoolean(3) : true;
	m_resources.createAudio(fileName, name, streamed);
	return 0;
}

int LuaResources::drawSprite(lua::LuaState* state)
{
	// Both anchors default to the pivot, unlike drawString's top-left.
	Anchor anchor(Anchor::VPIVOT, Anchor::HPIVOT);
	const int n = state->getTop();
	// The plain call has its x at 2; the colon form passes the table first and moves everything up by one.
	const int first = state->isNumber(2) ? 1 : 2;
	const lang::String name(state->toString(first));
	const float x = state->toNumber(first + 1);
	const float y = state->toNumber(first + 2);
	// The count decides how many anchor strings are read. In the plain form, n 4 parses only the
	// string at 4, and n 5 parses both 4 and 5. In the colon form everything sits one place
	// higher, so res:drawSprite("hero", 5, 6, "top", "left") has n 6 and parses 5 and 6.
	if (n > first + 2)
	{
		parseAnchor(anchor, state->toString(first + 3));
		if (n != first + 3)
			parseAnchor(anchor, state->toString(first + 4));
	}
	// A size needs both anchors given first. In the plain form, width and height sit at 6 and 7,
	// so seven arguments are needed; with fewer, the sprite is drawn at its own size.
	if (n > first + 5)
	{
		const float width = state->toNumber(first + 5);
		const float height = state->toNumber(first + 6);
		m_resources.drawSprite(name, x, y, width, height, anchor.vertical, anchor.horizontal);
	}
	else
	{
		m_resources.drawSprite(name, x, y, anchor.vertical, anchor.horizontal);
	}
	return 0;
}

// There is no colon form here: the positions are fixed at 1 to 6, and only the anchors are
// optional.
int LuaResources::drawString(lua::LuaState* state)
{
	const lang::String textGroupSet(state->toString(1));
	const lang::String textId(state->toString(2));
	const float x = state->toNumber(3);
	const float y = state->toNumber(4);
	Anchor anchor(Anchor::TOP, Anchor::LEFT);
	if (state->getTop() > 4)
	{
		parseAnchor(anchor, state->toString(5));
		if (state->getTop() != 5)
			parseAnchor(anchor, state->toString(6));
	}
	m_resources.drawString(textGroupSet, textId, x, y, anchor.vertical, anchor.horizontal);
	return 0;
}

// The optional arguments are taken by count, not by type. With three arguments (name, volume,
// loop) the track stays 0. The id from Resources is pushed as the one result.
int LuaResources::playAudio(lua::LuaState* state)
{
	const int n = state->getTop();
	const lang::String name(state->toString(1));
	float volume = 1.f;
	bool loop = false;
	int track = 0;
	if (n > 1)
		volume = state->toNumber(2);
	if (n > 2)
		loop = state->toBoolean(3);
	if (n > 3)
		track = scriptInt(state->toNumber(4));
	const int id = m_resources.playAudio(name, volume, loop, track);
	state->pushNumber(static_cast<float>(id));
	return 1;
}

// The number test comes first, so a numeric argument is always taken as a channel id rather than
// as a name. Any other type gives false.
int LuaResources::isAudioPlaying(lua::LuaState* state)
{
	bool playing = false;
	if (state->isNumber(1))
		playing = m_resources.isChannelPlaying(scriptInt(state->toNumber(1)));
	else if (state->isString(1))
		playing = m_resources.isAudioPlaying(lang::String(state->toString(1)));
	state->pushBoolean(playing);
	return 1;
}

lang::String LuaResources::metricName(lua::LuaState* state)
{
	return lang::String(state->toString(state->getTop() == 1 ? 1 : 2));
}

// The results are width, then height; an unknown name gives 0 and 0.
int LuaResources::getSpriteBounds(lua::LuaState* state)
{
	const lang::String name = metricName(state);
	state->pushNumber(static_cast<float>(m_resources.getSpriteWidth(name)));
	state->pushNumber(static_cast<float>(m_resources.getSpriteHeight(name)));
	return 2;
}

int LuaResources::getSpritePivot(lua::LuaState* state)
{
	const lang::String name = metricName(state);
	state->pushNumber(static_cast<float>(m_resources.getSpritePivotX(name)));
	state->pushNumber(static_cast<float>(m_resources.getSpritePivotY(name)));
	return 2;
}

// The bounds are relative to the pivot, as left, top, right and bottom: width 40, height 20 and
// pivot (10, 5) give -10, -5, 30 and 15. Because it uses the same getters as getSpriteBounds, a
// sheet sprite's name works here too.
int LuaResources::getCompoSpriteBounds(lua::LuaState* state)
{
	const lang::String name = metricName(state);
	const int width = m_resources.getSpriteWidth(name);
	const int height = m_resources.getSpriteHeight(name);
	const int pivotX = m_resources.getSpritePivotX(name);
	const int pivotY = m_resources.getSpritePivotY(name);
	state->pushNumber(static_cast<float>(-pivotX));
	state->pushNumber(static_cast<float>(-pivotY));
	state->pushNumber(static_cast<float>(width) - static_cast<float>(pivotX));
	state->pushNumber(static_cast<float>(height) - static_cast<float>(pivotY));
	return 4;
}

// The name is read only at position 1, unlike metricName. The one result is a table with one
// record {spriteName, x, y} per part, in part order.
int LuaResources::getCompoSpriteData(lua::LuaState* state)
{
	const lang::String name(state->toString(1));
	lua::LuaTable result(state);
	// A name that is no composite sprite (unknown, or a sheet sprite's) gives an empty table.
	if (CompoSprite* compo = m_resources.getCompoSprite(name))
	{
		for (int i = 0; i < compo->getPartCount(); ++i)
		{
			const CompoSprite::Part& part = compo->getPart(i);
			lua::LuaTable record(state);
			record.setString(1, part.spriteName);
			record.setNumber(2, part.x);
			record.setNumber(3, part.y);
			// The index is i + 1 because Lua sequences start at 1, so part 0 lands at result[1].
			result.setTable(i + 1, record);
		}
	}
	lua::pushTable(state->getLua(), &result);
	return 1;
}

} // game
