// The host's scene drawing: camera and zoom, game objects with the trails and particles, 2D primitives, wrapped text.
#include "gameapp/GameLua.h"

#include "game/Anchor.h"
#include "game/Resources.h"
#include "game/ScriptNumber.h"
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gameapp/DrawStateRotation.h"
#include "gameapp/GameApp.h"
#include "gameapp/MaskedImage.h"
#include "gameapp/Particles.h"
#include "gameapp/ScriptColour.h"
#include "gr/BaseTexture.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "gr/Texture.h"
#include "lang/TempBuffer.h"
#include "lua/LuaState.h"

#include "box2d/b2_body.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

/** World units to drawing units. */
const float DRAW_UNITS = 20.f;
/** Objects of a z order above this are drawn after the trails, over everything else. */
const int MAX_BACK_Z = 4;
// Trail point i is drawn with sprite i % TRAIL_SPRITES, so the three sprites repeat along each
// trajectory; for example, the fifth point (i = 4) gets TRAIL_WHITE_2.
const int TRAIL_SPRITES = 3;
const char* const TRAIL_SPRITE_NAMES[TRAIL_SPRITES] = {"TRAIL_WHITE_1", "TRAIL_WHITE_2", "TRAIL_WHITE_3"};
const char* const PUFF_SPRITE_NAME = "GLIDER_SPECIAL";

// UTF-16 code units where clipText may end a line. A hyphen stays at the end of its line, while
// spaces and zero-width spaces after a break are skipped. A line feed always ends a line.
const uint16_t LINE_FEED = 10;
const uint16_t SPACE = 32;
const uint16_t HYPHEN = 45;
const uint16_t ZERO_WIDTH_SPACE = 0x200B;

// The z order as a script integer. Values up to MAX_BACK_Z go to the back passes of
// drawGameNative, and higher values go to the front pass.
int zOf(const GameLua::RenderObjectData& o)
{
	return game::scriptInt(o.m_zOrder);
}

// Zero mass counts as static, but an object with no body is never static. Such objects go to pass
// 2 or 4, not pass 1.
bool isStatic(const GameLua::RenderObjectData& o)
{
	return o.m_body && o.m_body->GetMass() == 0.f;
}

bool isBreak(uint16_t c)
{
	return c == LINE_FEED || c == SPACE || c == HYPHEN || c == ZERO_WIDTH_SPACE;
}

/** Byte order of the sprite names; a name that is a prefix of another comes first. */
bool spriteNameBefore(const GameLua::RenderObjectData* a, const GameLua::RenderObjectData* b)
{
	// memcmp compares bytes as unsigned values, and the length decides a tie. For example, "AB"
	// against "ABC" compares 2 equal bytes and then 2 < 3, so "AB" comes first.
	const lang::String& x = a->m_spriteName;
	const lang::String& y = b->m_spriteName;
	const int common = std::min(x.length(), y.length());
	const int order = std::memcmp(x.c_str(), y.c_str(), size_t(common));
	return order != 0 ? order < 0 : x.length() < y.length();
}

/** Draws a named sprite, looked up once, at (x, y) with its pivot there; a missing one by name. */
void drawNamed(game::Resources* resources, gr::Context* context, game::Sprite* sprite, const char* name, float x,
	float y)
{
	if (sprite)
		sprite->draw(context, x, y, game::Anchor::VPIVOT, game::Anchor::HPIVOT);
	else
		resources->drawSprite(name, x, y, game::Anchor::VPIVOT, game::Anchor::HPIVOT);
}

} // namespace

// Exposes these methods to the scripts under the given names. setRenderState is registered raw
// because it reads a varying number of arguments from the Lua stack itself.
void GameLua::registerDrawingFunctions()
{
	registerMethod("drawGameNative", this, &GameLua::drawGameNative);
	registerMethod("setTopLeft", this, &GameLua::setTopLeft);
	registerMethod("setLevelLimits", this, &GameLua::setLevelLimits);
	registerMethod("setWorldScale", this, &GameLua::setWorldScale);
	registerMethod("setMaxWorldScale", this, &GameLua::setMaxWorldScale);
	registerMethod("setBGColor", this, &GameLua::setBGColor);
	registerMethod("drawRect", this, &GameLua::drawRect);
	registerMethod("drawRectLines", this, &GameLua::drawRectLines);
	registerMethod("drawLine2D", this, &GameLua::drawLine2D);
	registerMethod("drawTexturedRect", this, &GameLua::drawTexturedRect);
	registerRawMethod("setRenderState", this, &GameLua::setRenderState);
	registerMethod("clipText", this, &GameLua::clipText);
}

void GameLua::registerParticleFunctions()
{
	registerMethod("drawParticlesNative", this, &GameLua::drawParticlesNative);
	registerMethod("clearParticlesNative", this, &GameLua::clearParticlesNative);
}

// Passes false as the flag, whereas the last pass of drawGameNative passes true. Without a
// particle system nothing happens.
void GameLua::drawParticlesNative()
{
	if (m_particles)
		m_particles->draw(m_context, false);
}

void GameLua::clearParticlesNative()
{
	if (m_particles)
		m_particles->clear();
}

// The camera corner. drawGameNative turns it into a negative translation, and drawTexturedRect
// shifts its pattern by it.
void GameLua::setTopLeft(float x, float y)
{
	m_cameraX = x;
	m_cameraY = y;
}

// Only the x limits are kept, as script integers; the two y arguments are ignored.
void GameLua::setLevelLimits(float x1, float, float x2, float)
{
	m_levelLimits[0] = game::scriptInt(x1);
	m_levelLimits[1] = game::scriptInt(x2);
}

void GameLua::setBGColor(float r, float g, float b)
{
	m_bgColor = scriptcolour::packBackground(r, g, b);
}

// Unless keepState is set, the draw state returns to its defaults, so an earlier camera, scale or
// rotation does not move the rectangle. The size is given as corners; for example, x1 = 10 and x2
// = 30 give a width of 20.
void GameLua::drawRect(float r, float g, float b, float a, float x1, float y1, float x2, float y2, bool keepState)
{
	if (!keepState)
		*m_context->getDrawState() = gr::Context::DrawState();
	m_context->fillRect(scriptcolour::packUnit(r, g, b, a), game::scriptInt(x1), game::scriptInt(y1),
		game::scriptInt(x2 - x1), game::scriptInt(y2 - y1));
}

// The fifth argument is ignored: each edge is 1 unit wide. The draw state is not reset, so the
// current transform applies to all four lines.
void GameLua::drawRectLines(float x1, float y1, float x2, float y2, float, float r, float g, float b, float a)
{
	const uint32_t colour = scriptcolour::packUnit(r, g, b, a);
	const int left = game::scriptInt(x1), top = game::scriptInt(y1);
	const int right = game::scriptInt(x2), bottom = game::scriptInt(y2);
	m_context->drawLine(colour, left, top, right, top, 1);
	m_context->drawLine(colour, left, top, left, bottom, 1);
	m_context->drawLine(colour, right, top, right, bottom, 1);
	m_context->drawLine(colour, left, bottom, right, bottom, 1);
}

// The colour goes through packBytes, not packUnit as in drawRect and drawRectLines, so the scripts
// must pass its channels in the range packBytes expects.
void GameLua::drawLine2D(float x0, float y0, float x1, float y1, float width, float r, float g, float b, float a)
{
	m_context->drawLine(scriptcolour::packBytes(r, g, b, a), game::scriptInt(x0), game::scriptInt(y0),
		game::scriptInt(x1), game::scriptInt(y1), game::scriptInt(width));
}

// Always resets the draw state and ignores the last argument. A sprite name that is not found
// draws nothing.
void GameLua::drawTexturedRect(const lang::String& name, float x1, float y1, float x2, float y2, bool)
{
	*m_context->getDrawState() = gr::Context::DrawState();
	game::Sprite* sprite = m_resources->getSprite(name);
	if (!sprite)
		return;
	gr::Image* image = sprite->getSpriteSheet()->getImage();
	gr::BaseTexture* texture = image->getTexture();
	// The pattern is the sheet's texture laid from the sprite's corner and moves with the camera.
	const float mapping[4] = {float(texture->getWidth()), float(texture->getHeight()),
		m_cameraX - float(sprite->getX()), m_cameraY - float(sprite->getY())};
	m_context->drawImage(image, mapping, game::scriptInt(x1), game::scriptInt(y1), game::scriptInt(x2 - x1),
		game::scriptInt(y2 - y1));
}

// Arguments are applied by count: two set the translation, four add the scale, five add the
// rotation and seven add the origin. A call with six arguments therefore leaves the origin as it
// was. It returns no values to Lua.
int GameLua::setRenderState(lua::LuaState* lua)
{
	const int n = lua->getTop();
	gr::Context::DrawState& state = *m_context->getDrawState();
	if (n >= 2)
	{
		state.tx = lua->toNumber(1);
		state.ty = lua->toNumber(2);
	}
	if (n >= 4)
	{
		state.scaleX = lua->toNumber(3);
		state.scaleY = lua->toNumber(4);
	}
	if (n >= 5)
	{
		drawstate::rotate(state, lua->toNumber(5));
	}
	if (n >= 7)
	{
		state.originX = lua->toNumber(6);
		state.originY = lua->toNumber(7);
	}
	return 0;
}

void GameLua::rotateAboutPivot(const game::Sprite* sprite, float angle)
{
	drawstate::rotateAbout(*m_context->getDrawState(), angle, float(sprite->getPivotX()), float(sprite->getPivotY()));
}

// World coordinates become drawing units by a factor of 20; for example, m_drawX = 1.5 is drawn at
// 30.
void GameLua::drawObject(const RenderObjectData& o)
{
	rotateAboutPivot(o.m_sprite, o.m_drawAngle);
	o.m_sprite->draw(m_context, DRAW_UNITS * o.m_drawX, DRAW_UNITS * o.m_drawY, game::Anchor::VPIVOT,
		game::Anchor::HPIVOT);
}

void GameLua::drawTrails()
{
	// Clears the rotation left by the last object drawn, which would otherwise turn every trail
	// sprite.
	drawstate::unrotate(*m_context->getDrawState());

	// The four sprites are looked up once a frame, not once a point.
	game::Sprite* trail[TRAIL_SPRITES];
	for (int i = 0; i < TRAIL_SPRITES; ++i)
		trail[i] = m_resources->getSprite(TRAIL_SPRITE_NAMES[i]);
	game::Sprite* puff = m_resources->getSprite(PUFF_SPRITE_NAME);

	// Within each slot, the points are drawn before the puffs, so the puffs of a slot lie over its
	// trail.
	for (int slot = 0; slot < Trajectories::SLOTS; ++slot)
	{
		const lang::Array<Point>& points = m_trajectories.points[slot];
		for (int i = 0; i < points.size(); ++i)
		{
			const int k = i % TRAIL_SPRITES;
			drawNamed(m_resources, m_context, trail[k], TRAIL_SPRITE_NAMES[k], points[i].x, points[i].y);
		}
		const lang::Array<Point>& puffs = m_trajectories.puffs[slot];
		for (int i = 0; i < puffs.size(); ++i)
			drawNamed(m_resources, m_context, puff, PUFF_SPRITE_NAME, puffs[i].x, puffs[i].y);
	}
}

void GameLua::drawGameNative()
{
	// Each pass starts from the camera transform set here; the scaled and front-most objects
	// change it and put it back afterwards.
	gr::Context::DrawState& state = *m_context->getDrawState();
	state.scaleX = m_worldScale;
	state.scaleY = m_worldScale;
	state.tx = -m_cameraX;
	state.ty = -m_cameraY;
	using Iterator = decltype(m_objects)::Iterator;

	// 1. Static objects at the back; the masked ones go out together over the plain ones. Quads left by a
	// call that an error ended are dropped: their images may be gone.
	if (m_maskedImage)
		m_maskedImage->reset();
	for (Iterator it(m_objects); it.hasMore(); it.next())
	{
		const RenderObjectData& o = *it.value();
		// Every pass skips objects without a sprite. Pass 1 takes static objects with a z order up
		// to MAX_BACK_Z.
		if (!o.m_sprite || !isStatic(o) || zOf(o) > MAX_BACK_Z)
			continue;
		// The masked path is used only when both the object's image and the masked drawer exist;
		// otherwise the object is drawn plainly at once.
		if (o.m_image && m_maskedImage)
		{
			rotateAboutPivot(o.m_sprite, o.m_drawAngle);
			m_maskedImage->draw(DRAW_UNITS * o.m_drawX, DRAW_UNITS * o.m_drawY, o.m_image, o.m_sprite, o.m_circle);
		}
		else
		{
			drawObject(o);
		}
	}
	// The masked quads are flushed only after the loop, so they all land over the plain static
	// objects.
	if (m_maskedImage)
		m_maskedImage->flush();

	// 2. Moving objects at the back that are not drawn with the gliders.
	for (Iterator it(m_objects); it.hasMore(); it.next())
	{
		const RenderObjectData& o = *it.value();
		// Pass 2 takes moving back objects, leaving gliders and the objects drawn with them to
		// pass 4.
		if (o.m_sprite && !isStatic(o) && !o.m_glider && !o.m_drawWithGliders && zOf(o) <= MAX_BACK_Z)
			drawObject(o);
	}

	// 3. The flight trails.
	drawTrails();

	// 4. Gliders and what is drawn with them, some shown larger than their bodies.
	for (Iterator it(m_objects); it.hasMore(); it.next())
	{
		const RenderObjectData& o = *it.value();
		if (!o.m_sprite || !(o.m_glider || o.m_drawWithGliders) || zOf(o) > MAX_BACK_Z)
			continue;
		if (!o.m_scaled)
		{
			drawObject(o);
			continue;
		}
		// The saved transform is restored after the draw so that later objects use the camera
		// again. The translation is folded into the position and divided by the object's own
		// scale, which the enlarged draw scale multiplies back.
		const float tx = state.tx, ty = state.ty, scaleX = state.scaleX, scaleY = state.scaleY;
		state.scaleX = o.m_scaleX * m_worldScale;
		state.scaleY = o.m_scaleY * m_worldScale;
		state.tx = 0.f;
		state.ty = 0.f;
		rotateAboutPivot(o.m_sprite, o.m_drawAngle);
		o.m_sprite->draw(m_context, (tx + DRAW_UNITS * o.m_drawX) / o.m_scaleX, (ty + DRAW_UNITS * o.m_drawY) / o.m_scaleY,
			game::Anchor::VPIVOT, game::Anchor::HPIVOT);
		state.tx = tx;
		state.ty = ty;
		state.scaleX = scaleX;
		state.scaleY = scaleY;
	}

	// 5. Objects in front; the front-most ones twice their size, in reverse order of their sprite names.
	std::vector<const RenderObjectData*> front;
	for (Iterator it(m_objects); it.hasMore(); it.next())
	{
		const RenderObjectData& o = *it.value();
		// Non-front objects above MAX_BACK_Z are drawn at once in map order. Front objects are
		// collected and drawn afterwards, over them.
		if (!o.m_sprite || zOf(o) <= MAX_BACK_Z)
			continue;
		if (o.m_front)
			front.push_back(&o);
		else
			drawObject(o);
	}
	// After sorting ascending, the loop below walks backwards, so the lowest name is drawn last
	// and ends up on top. For example, with "A" and "B", "B" is drawn first.
	if (front.size() > 1)
		std::sort(front.begin(), front.end(), spriteNameBefore);
	for (size_t i = front.size(); i-- > 0;)
	{
		const RenderObjectData& o = *front[i];
		rotateAboutPivot(o.m_sprite, o.m_drawAngle);
		// Doubles the scale while halving the translation and the position. After each object the
		// camera transform is restored for the next one and for the particles.
		state.scaleX = 2.f * m_worldScale;
		state.scaleY = 2.f * m_worldScale;
		state.tx = -0.5f * m_cameraX;
		state.ty = -0.5f * m_cameraY;
		o.m_sprite->draw(m_context, 0.5f * DRAW_UNITS * o.m_drawX, 0.5f * DRAW_UNITS * o.m_drawY,
			game::Anchor::VPIVOT, game::Anchor::HPIVOT);
		state.tx = -m_cameraX;
		state.ty = -m_cameraY;
		state.scaleX = m_worldScale;
		state.scaleY = m_worldScale;
	}

	// 6. The script particles of the scene.
	if (m_particles)
		m_particles->draw(m_context, true);
}

// Greedy wrapping: each line takes words while their width stays strictly below maxWidth. The
// lines go into a 1-based table under m_clippedText.lines, with the widest measured line stored
// under widestLine.
void GameLua::clipText(const lang::String& set, const lang::String& id, float maxWidth)
{
	const lang::String text = m_resources->getString(set, id);
	// The extra code unit gives index n room, which the temporary terminator below writes to when
	// a line ends at the end of the text.
	lang::TempBuffer buffer(int(sizeof(uint16_t)) * (text.length() + 1));
	uint16_t* units = reinterpret_cast<uint16_t*>(buffer.data());
	const int n = text.getUTF16(units, text.length() + 1);
	auto width = [&](int first, int count) { return float(m_resources->getStringWidth(text, first, count)); };

	lua::LuaTable lines(getState());
	float widest = 0.f;
	int lineNumber = 0;
	int start = 0;
	while (start < n)
	{
		int end = n;
		int next = n;
		bool fitted = false;
		int fittedEnd = 0;
		int fittedNext = 0;
		for (int p = start;;)
		{
			int q = p;
			while (q < n && !isBreak(units[q]))
				++q;
			// For "well-known", q stops at the hyphen and e = q + 1, so "well-" is measured and
			// can end a line.
			const int e = q == n ? n : (units[q] == HYPHEN ? q + 1 : q);
			if (width(start, e - start) < maxWidth)
			{
				if (e == n)
				{
					end = n;
					next = n;
					break;
				}
				if (units[e] == LINE_FEED)
				{
					end = e;
					next = e;
					break;
				}
				// Spaces after a fitting word do not count towards its width. If only spaces
				// remain, the text ends with this line.
				int r = e;
				while (r < n && (units[r] == SPACE || units[r] == ZERO_WIDTH_SPACE))
					++r;
				if (r == n)
				{
					end = e;
					next = n;
					break;
				}
				fitted = true;
				fittedEnd = e;
				fittedNext = r;
				p = r;
				continue;
			}
			// The next word does not fit, so the line ends after the last word that did, and the
			// next line starts after that word's spaces.
			if (fitted)
			{
				end = fittedEnd;
				next = fittedNext;
				break;
			}
			// The first word alone is too wide: as many characters as fit, and at least one, so the text advances.
			int k = start;
			// For example, if three characters fit and four do not, k stops at start + 3 and the
			// line holds those three characters.
			while (k < n && width(start, k + 1 - start) < maxWidth)
				++k;
			if (k == start)
				k = start + 1;
			end = k;
			next = k;
			break;
		}

		// Terminates the line in place to build its string, then restores the unit for the
		// following lines.
		const uint16_t kept = units[end];
		units[end] = 0;
		lines.setString(++lineNumber, lang::String(units + start));
		units[end] = kept;
		widest = std::max(widest, width(start, end - start));

		// Consumes one line feed so that it does not start a line of its own. For "a\n\nb" the
		// lines are "a", an empty line and "b".
		if (next < n && units[next] == LINE_FEED)
			++next;
		start = next;
	}
	m_clippedText.setNumber("widestLine", widest);
	m_clippedText.setTable("lines", lines);
}

void GameLua::setWorldScale(float scale)
{
	m_worldScale = scale;
	// minWorldScale is read from the script each time the scale is set; if it is not a number, the
	// previous minimum is kept.
	if (isNumber("minWorldScale"))
		m_minWorldScale = getNumber("minWorldScale");
	// The application's zoom takes the scale too, so the physics step stops publishing a zoom of its own.
	if (m_app)
	{
		m_app->setWorldScale(scale);
		m_app->setSavedWorldScale(scale);
	}
}

void GameLua::setMaxWorldScale(float scale)
{
	// Without the application this call has no effect; the host keeps no maximum of its own.
	if (m_app)
		m_app->setMaxWorldScale(scale);
}
