// A picture assembled from sprites placed around a reference point, drawn and turned as one.
#pragma once

#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr
{
class Context;
}

namespace game
{

/**
 * Each part is a sprite whose pivot sits at an offset from the reference
 * point. The bounding box covers every part's rectangle; the origin is where
 * the reference point lies in it, and plays the role of a sprite's pivot.
 * A part holds the sheet of its sprite, so a released or reloaded sheet stays
 * alive for as long as a composite draws from it.
 */
class CompoSprite : public lang::Object
{
public:
	struct Part
	{
		lang::String spriteName;
		Sprite* sprite;
		float x;
		float y;
		lang::Ptr<SpriteSheet> sheet; // keeps sprite alive

		Part() : sprite(nullptr), x(0.f), y(0.f) {}
	};

	/** No parts and an empty box at the reference point. */
	CompoSprite();
	~CompoSprite() override;

	/** Inserts a part at index (the part count appends) and recomputes the bounds. */
	void addPart(int index, const lang::String& spriteName, float x, float y, Sprite* sprite);

	int getPartCount() const { return m_parts.size(); }
	Part& getPart(int index) { return m_parts[index]; }

	int getWidth() const { return m_width; }
	int getHeight() const { return m_height; }
	int getOriginX() const { return m_originX; }
	int getOriginY() const { return m_originY; }

	/** Recomputes width, height and origin from the parts; no parts give an empty box. */
	void updateBounds();

	/** Draws every part in order with the anchors placed on (x, y), turned by the drawing state's rotation. */
	void draw(gr::Context* context, float x, float y, int vAnchor, int hAnchor);

private:
	lang::Array<Part> m_parts;
	int m_width;
	int m_height;
	int m_originX;
	int m_originY;
};

} // game
