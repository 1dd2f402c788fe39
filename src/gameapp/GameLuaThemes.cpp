// The host's themes: colours, parallax layers that tile sideways with the camera, and drifting theme sprites.
#include "gameapp/GameLua.h"

#include "game/Anchor.h"
#include "game/CompoSprite.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "gameapp/DrawStateRotation.h"
#include "gameapp/MaskedImage.h"
#include "gameapp/ScriptColour.h"
#include "gr/Context.h"

#include <cmath>

namespace
{

const float DEFAULT_PARALLAX = 1.f;
const float DEFAULT_SCALE = 1.f;
const float DEFAULT_LAYER_X = 4.f;
/** More tiles than any screen needs: a layer asking for more is too small to show and is skipped. */
const int MAX_TILES = 65536;

/** Item index of a number in a layer entry, or the default when it holds no number. */
float itemNumber(const lua::LuaTable& entry, int index, float otherwise)
{
	return entry.isNumber(index) ? entry.getNumber(index) : otherwise;
}

void readColour(const lua::LuaTable& theme, const char* key, float rgb[3])
{
	const lua::LuaTable colour = theme.getTable(key);
	rgb[0] = colour.getNumber("r");
	rgb[1] = colour.getNumber("g");
	rgb[2] = colour.getNumber("b");
}

} // namespace

void GameLua::registerThemeFunctions()
{
	registerMethod("setTheme", this, &GameLua::setTheme);
	registerMethod("createThemeSprite", this, &GameLua::createThemeSprite);
	registerMethod("removeThemeSprite", this, &GameLua::removeThemeSprite);
	registerMethod("modifyThemeSprite", this, &GameLua::modifyThemeSprite);
	registerMethod("updateThemeSprite", this, &GameLua::updateThemeSprite);
	registerMethod("drawLayer", this, &GameLua::drawLayer);
	registerMethod("drawBackgroundNative", this, &GameLua::drawBackgroundNative);
	registerMethod("drawForegroundNative", this, &GameLua::drawForegroundNative);
}

// Makes sure "blockTable" is loaded from the script folder's blocks.lua before the theme is read
// from its "themes" table. Both layer lists are then emptied and rebuilt, so any theme sprites on
// the old layers go with them. Each list is read from items 1, 2, 3 and so on, stopping at the
// first item that is not a table.
void GameLua::setTheme(const lang::String& name)
{
	if (!isTable("blockTable"))
		loadPackagedLuaFile(getString("scriptPath") + "/blocks.lua", "blockTable");
	const lua::LuaTable theme = getTable("blockTable").getTable("themes").getTable(name);

	readColour(theme, "color", m_themeColor);
	readColour(theme, "groundColor", m_groundColor);
	float staticColour[3];
	readColour(theme, "staticColor", staticColour);
	if (m_maskedImage)
		m_maskedImage->setColor(staticColour[0], staticColour[1], staticColour[2]);

	m_fgLayers.resize(0);
	m_bgLayers.resize(0);
	const lua::LuaTable bgLayers = theme.getTable("bgLayers");
	const lua::LuaTable fgLayers = theme.getTable("fgLayers");
	for (int i = 1; bgLayers.isTable(i); ++i)
		m_bgLayers.add(readThemeLayer(bgLayers.getTable(i), false));
	for (int i = 1; fgLayers.isTable(i); ++i)
		m_fgLayers.add(readThemeLayer(fgLayers.getTable(i), true));
}

// A layer entry holds its name in item 1, its sprite in item 2, its parallax in item 3 and its
// scale in item 4; the key "v" holds its speed, which is 0 when absent. Foreground layers also
// read the sprite's height and pivot Y, which drawGround uses. Background layers read "tiled" from
// item 5 (true by default) and the x position from item 6.
GameLua::ThemeLayer GameLua::readThemeLayer(const lua::LuaTable& entry, bool foreground)
{
	ThemeLayer layer;
	layer.m_name = entry.getString(1);
	layer.m_spriteName = entry.getString(2);
	layer.m_width = float(m_resources->getSpriteWidth(layer.m_spriteName));
	layer.m_pivotX = float(m_resources->getSpritePivotX(layer.m_spriteName));
	if (foreground)
	{
		layer.m_height = float(m_resources->getSpriteHeight(layer.m_spriteName));
		layer.m_pivotY = float(m_resources->getSpritePivotY(layer.m_spriteName));
	}
	layer.m_parallax = itemNumber(entry, 3, DEFAULT_PARALLAX);
	layer.m_speed = entry.isNumber("v") ? entry.getNumber("v") : 0.f;
	layer.m_scale = itemNumber(entry, 4, DEFAULT_SCALE);
	if (!foreground)
	{
		layer.m_tiled = entry.isBoolean(5) ? entry.getBoolean(5) : true;
		layer.m_x = itemNumber(entry, 6, DEFAULT_LAYER_X);
	}
	return layer;
}

// Background layers come first in the index, then foreground ones. With 2 background and 3
// foreground layers, 3.7 truncates to 3, which themeLayerAt maps to the foreground layer at index
// 1. A NaN fails both comparisons and so gives -1.
int GameLua::themeLayerIndex(float index) const
{
	// Out of range (or not a number): no layer; the callers then do nothing.
	const float i = std::trunc(index);
	if (!(i >= 0.f && i < float(m_bgLayers.size() + m_fgLayers.size())))
		return -1;
	return int(i);
}

GameLua::ThemeLayer* GameLua::themeLayerAt(float index)
{
	const int n = themeLayerIndex(index);
	if (n < 0)
		return nullptr;
	return n < m_bgLayers.size() ? &m_bgLayers[n] : &m_fgLayers[n - m_bgLayers.size()];
}

// Tiles are placed in the sprite's own units, because the draw state applies scale times world
// scale. For example, take width 100, scale 2, shift 0, camera x 250 and parallax 1. The period is
// then 200 and m is 50, so x0 is -(200+50)/2 = -125. Tiles are drawn at -125, -25, 75 and so on,
// up to the screen width divided by scale and world scale, plus the pivot. Starting a whole period
// to the left keeps the left edge covered.
void GameLua::tileLayer(const ThemeLayer& layer, float shift, float parallax, bool fractionalShift)
{
	const float s = layer.m_scale;
	const float period = layer.m_width * s;
	const double m = std::fmod((double(shift) + double(m_cameraX)) * double(parallax), double(period));
	const float x0 = float(-(double(period) + m) / double(s));

	gr::Context::DrawState& state = *m_context->getDrawState();
	state.scaleX = s * m_worldScale;
	state.scaleY = s * m_worldScale;
	state.ty = -m_cameraY / s;
	state.tx = fractionalShift ? x0 - std::trunc(x0) : 0.f;

	// A layer of width or scale 0 (an unknown sprite, say) has no tiles; neither has one whose tiles never end.
	const float limit = float(m_context->getWidth()) / s / m_worldScale + layer.m_pivotX;
	if (!(layer.m_width > 0.f) || !std::isfinite(x0) || !std::isfinite(limit))
		return;
	// With x0 at -125, width 100 and a limit of 400, this gives (400+125)/100 = 5.25 tiles, which
	// is well under the cap.
	if ((double(limit) - std::floor(double(x0))) / double(layer.m_width) > double(MAX_TILES))
		return;
	// The picture (a sprite or a composite one) is looked up once for all the tiles, not once a tile.
	game::Sprite* sprite = m_resources->getSprite(layer.m_spriteName);
	game::CompoSprite* compo = sprite ? nullptr : m_resources->getCompoSprite(layer.m_spriteName);
	if (!sprite && !compo)
		return;
	gr::Context* target = m_resources->getContext();
	for (float x = std::floor(x0); x < limit; x += layer.m_width)
	{
		if (sprite)
			sprite->draw(target, x, 0.f, game::Anchor::VPIVOT, game::Anchor::HPIVOT);
		else
			compo->draw(target, x, 0.f, game::Anchor::VPIVOT, game::Anchor::HPIVOT);
	}
}

// Drift is offset plus "gameTimer" times speed, with the timer read as 0 when it is not a number.
// The result is wrapped to the period divided by parallax, so that tileLayer's multiplication by
// parallax brings it back within one period. For example, width 100, scale 2 and parallax 0.5 wrap
// at 400, and 400 times 0.5 is 200, the period. A layer with no offset and no speed skips reading
// the timer.
float GameLua::layerShift(const ThemeLayer& layer)
{
	if (layer.m_offset == 0.f && layer.m_speed == 0.f)
		return 0.f;
	const float gameTimer = isNumber("gameTimer") ? getNumber("gameTimer") : 0.f;
	return std::fmod(layer.m_offset + gameTimer * layer.m_speed, layer.m_width * layer.m_scale / layer.m_parallax);
}

// Positions are multiplied by the simulation scale and divided by the sprite's own scale, because
// the draw state applies that scale again. The camera moves a sprite by parallax times its x. Each
// sprite rotates the shared draw state about its pivot, and that rotation is left in place.
void GameLua::drawThemeSprites(const ThemeLayer& layer, float parallax)
{
	gr::Context::DrawState& state = *m_context->getDrawState();
	for (int i = 0; i < layer.m_sprites.size(); ++i)
	{
		const ThemeSprite& s = layer.m_sprites[i];
		// A sprite of an unknown name has nothing to show; at scale 0 it cannot be placed.
		if (!s.m_sprite || s.m_scaleX == 0.f || s.m_scaleY == 0.f)
			continue;
		state.scaleX = s.m_scaleX * m_worldScale;
		state.scaleY = s.m_scaleY * m_worldScale;
		state.tx = -m_cameraX * parallax / s.m_scaleX;
		state.ty = -m_cameraY / s.m_scaleY;
		drawstate::rotateAbout(state, s.m_angle, float(s.m_sprite->getPivotX()), float(s.m_sprite->getPivotY()));
		s.m_sprite->draw(m_context, m_simulationScale * s.m_x / s.m_scaleX, m_simulationScale * s.m_y / s.m_scaleY,
			game::Anchor::VPIVOT, game::Anchor::HPIVOT);
	}
}

// For example, a first foreground layer of height 64, pivot Y 10 and scale 2 puts the bottom at
// 108. With camera y 8 and world scale 1, the ground then starts at y 100 and runs one pixel past
// the screen's bottom. The colour is divided by 255 to get the 0 to 1 values drawRect takes.
void GameLua::drawGround()
{
	// The ground's top follows the first foreground layer's bottom edge.
	float bottom = 0.f;
	if (m_fgLayers.size() > 0)
	{
		const ThemeLayer& first = m_fgLayers[0];
		bottom = std::trunc(first.m_height - first.m_pivotY) * first.m_scale;
	}
	const float top = std::trunc((bottom - m_cameraY) * m_worldScale);
	const float width = float(m_context->getWidth());
	const float height = float(m_context->getHeight());
	drawRect(m_groundColor[0] / 255.f, m_groundColor[1] / 255.f, m_groundColor[2] / 255.f, 1.f, 0.f, top, width,
		height + 1.f, false);
}

// The rotation is undone before each layer because the previous layer's theme sprites leave it
// rotated. A layer that is not tiled is drawn once at its x, moved by the camera times parallax
// over scale. Only the fractional part of that x goes into tx. Each layer's sprites are drawn
// right after the layer, so they sit above it and below the layers that follow.
void GameLua::drawBackgroundNative()
{
	m_bgColor = scriptcolour::packBackground(m_themeColor[0], m_themeColor[1], m_themeColor[2]);
	gr::Context::DrawState& state = *m_context->getDrawState();
	state.tx = -m_cameraX;
	state.ty = -m_cameraY;
	for (int i = 0; i < m_bgLayers.size(); ++i)
	{
		const ThemeLayer& layer = m_bgLayers[i];
		drawstate::unrotate(state);
		if (layer.m_tiled)
		{
			tileLayer(layer, layerShift(layer), layer.m_parallax, true);
		}
		else
		{
			state.tx = layer.m_x - std::trunc(layer.m_x);
			state.ty = -m_cameraY / layer.m_scale;
			m_resources->drawSprite(layer.m_spriteName, layer.m_x - m_cameraX * layer.m_parallax / layer.m_scale, 0.f,
				game::Anchor::VPIVOT, game::Anchor::HPIVOT);
		}
		drawThemeSprites(layer, layer.m_parallax);
	}
}

// The ground goes first so that the foreground layers cover its top edge. The theme sprites of
// foreground layers are not drawn here.
void GameLua::drawForegroundNative()
{
	drawGround();
	for (int i = 0; i < m_fgLayers.size(); ++i)
	{
		const ThemeLayer& layer = m_fgLayers[i];
		tileLayer(layer, layerShift(layer), layer.m_parallax, true);
	}
}

// A background layer drawn here ignores its tiled flag and its parallax. It is tiled with parallax
// 1 and whole-pixel placement, so its offset wraps at one full period. A foreground layer keeps
// its parallax, so its offset wraps at the period divided by parallax. Either way the layer's
// sprites are drawn with parallax 1.
void GameLua::drawLayer(float index)
{
	ThemeLayer* layer = themeLayerAt(index);
	if (!layer)
		return;
	const bool background = themeLayerIndex(index) < m_bgLayers.size();
	const float period = layer->m_width * layer->m_scale;
	if (layer->m_offset != 0.f)
		layer->m_offset = std::fmod(layer->m_offset, background ? period : period / layer->m_parallax);

	if (background)
	{
		m_bgColor = scriptcolour::packBackground(m_themeColor[0], m_themeColor[1], m_themeColor[2]);
		drawstate::unrotate(*m_context->getDrawState());
		tileLayer(*layer, layer->m_offset, 1.f, false);
	}
	else
	{
		drawGround();
		tileLayer(*layer, layer->m_offset, layer->m_parallax, true);
	}
	drawThemeSprites(*layer, 1.f);
}

// An index that matches no layer adds nothing. An unknown sprite name still adds an entry with no
// picture, which drawing and updating then skip. Names may repeat; modifyThemeSprite and
// removeThemeSprite act only on the first one.
void GameLua::createThemeSprite(const lang::String& name, const lang::String& sprite, float x, float y,
	float scaleX, float scaleY, float angle, float speed, float layer)
{
	ThemeLayer* target = themeLayerAt(layer);
	if (!target)
		return;
	ThemeSprite s;
	s.m_sprite = m_resources->getSprite(sprite);
	s.m_x = x;
	s.m_y = y;
	s.m_scaleX = scaleX;
	s.m_scaleY = scaleY;
	s.m_angle = angle;
	s.m_speed = speed;
	s.m_name = name;
	target->m_sprites.add(s);
}

namespace
{
/** Index of the first sprite of that name, or -1. */
int findThemeSprite(const lang::Array<GameLua::ThemeSprite>& sprites, const lang::String& name)
{
	for (int i = 0; i < sprites.size(); ++i)
	{
		if (sprites[i].m_name == name)
			return i;
	}
	return -1;
}
} // namespace

// The speed stays as createThemeSprite set it.
void GameLua::modifyThemeSprite(const lang::String& name, float x, float y, float scaleX, float scaleY, float angle,
	float layer)
{
	ThemeLayer* target = themeLayerAt(layer);
	const int i = target ? findThemeSprite(target->m_sprites, name) : -1;
	if (i < 0)
		return;
	ThemeSprite& s = target->m_sprites[i];
	s.m_x = x;
	s.m_y = y;
	s.m_scaleX = scaleX;
	s.m_scaleY = scaleY;
	s.m_angle = angle;
}

void GameLua::removeThemeSprite(const lang::String& name, float layer)
{
	ThemeLayer* target = themeLayerAt(layer);
	const int i = target ? findThemeSprite(target->m_sprites, name) : -1;
	if (i >= 0)
		target->m_sprites.remove(i);
}

// Only the sprites of background layers move. The wrap test uses the left edge as it was before
// this step's move. A sprite moving left past the left bound (half a layer period left of the
// layer's x, less 1.1 sprite widths) jumps to the right bound. The right bound is the layer's x
// plus the screen width divided by the smallest world scale, and a sprite moving right past it
// jumps back to the left bound. After the jump, x is set so that its left edge lands on the bound,
// taking the pivot and the simulation scale into account.
void GameLua::updateThemeSprite(float dt)
{
	const float screenWidth = float(m_context->getWidth());
	for (int l = 0; l < m_bgLayers.size(); ++l)
	{
		const ThemeLayer& layer = m_bgLayers[l];
		for (int i = 0; i < layer.m_sprites.size(); ++i)
		{
			ThemeSprite& s = m_bgLayers[l].m_sprites[i];
			// A sprite of an unknown name has no pivot or width to wrap by; it stays where it is.
			if (s.m_speed == 0.f || !s.m_sprite)
				continue;
			const float pivotX = float(s.m_sprite->getPivotX());
			const float position = m_simulationScale * s.m_x - pivotX * s.m_scaleX;
			const float left = -0.5f * layer.m_width * layer.m_scale + layer.m_x -
				1.1f * s.m_scaleX * float(s.m_sprite->getWidth());
			const float right = layer.m_x + screenWidth * layer.m_width / (layer.m_width * m_minWorldScale);
			s.m_x += dt * s.m_speed;
			if (position < left && s.m_speed < 0.f)
				s.m_x = (right + pivotX * s.m_scaleX) / m_simulationScale;
			else if (position > right && s.m_speed > 0.f)
				s.m_x = (left + pivotX * s.m_scaleX) / m_simulationScale;
		}
	}
}
