// A named rectangle of a sprite sheet's image with a pivot point: the unit of the game's 2D drawing.
#pragma once

#include "lang/Object.h"

#include <cstdint>

namespace gr
{
class Context;
}

namespace game
{

class SpriteSheet;

/**
 * Owned by its sheet, which it points back at without a count: a Sprite* is
 * valid while its sheet lives. Position, size and pivot are 16-bit, as the
 * file stores them; the texture coordinates are worked out once, when the
 * sheet's image has a texture.
 */
class Sprite : public lang::Object
{
public:
	/** Number of texture coordinates: (u, v) of top-left, top-right, bottom-left, bottom-right. */
	static const int TEXCOORD_COUNT = 8;

	Sprite(SpriteSheet* sheet, int x, int y, int width, int height, int pivotX, int pivotY);
	~Sprite() override;

	SpriteSheet* getSpriteSheet() const { return m_sheet; }
	int getX() const { return m_x; }
	int getY() const { return m_y; }
	int getWidth() const { return m_width; }
	int getHeight() const { return m_height; }
	int getPivotX() const { return m_pivotX; }
	int getPivotY() const { return m_pivotY; }
	const float* getTextureCoordinates() const { return m_texCoords; }

	/** Draws at the sprite's own size with the anchors placed on (x, y). */
	void draw(gr::Context* context, float x, float y, int vAnchor, int hAnchor);

	/** Draws scaled to width x height; the anchors still use the sprite's own size and pivot. */
	void draw(gr::Context* context, float x, float y, float width, float height, int vAnchor, int hAnchor);

private:
	SpriteSheet* m_sheet;
	int16_t m_x, m_y;
	int16_t m_width, m_height;
	int16_t m_pivotX, m_pivotY;
	float m_texCoords[TEXCOORD_COUNT];
};

} // game
