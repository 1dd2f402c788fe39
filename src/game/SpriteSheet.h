// One image and its sprites by name, read from the "SPRT" chunk of a VX3D file.
#pragma once

#include "game/Sprite.h"
#include "gr/Image.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr
{
class Context;
}

namespace game
{

class Vx3dReader;

/**
 * Owns its sprites through the name table; a sprite handed out stays valid
 * while the sheet lives. Complete when constructed; only a font adds sprites
 * afterwards, while it builds its glyph sheet.
 */
class SpriteSheet : public lang::Object
{
public:
	typedef lang::Hashtable<lang::String, lang::Ptr<Sprite>> SpriteTable;

	/** Reads the file; its image is loaded into context. */
	SpriteSheet(gr::Context* context, const lang::String& fileName);

	/** A sheet over an existing image, without sprites. */
	explicit SpriteSheet(gr::Image* image);

	~SpriteSheet() override;

	gr::Image* getImage() const { return m_image; }

	/** The table itself; a missing name gives null. */
	SpriteTable& getSprites() { return m_sprites; }

	/** Creates a sprite on this sheet under name, replacing a sprite of that name. */
	Sprite* addSprite(const lang::String& name, int x, int y, int width, int height, int pivotX, int pivotY);

	/** Draws the sprite's rectangle scaled to width x height with the anchors placed on (x, y). */
	void drawSprite(gr::Context* context, Sprite* sprite, float x, float y, float width, float height, int vAnchor,
		int hAnchor);

private:
	lang::Ptr<gr::Image> m_image;
	SpriteTable m_sprites;

	void readPayload(gr::Context* context, Vx3dReader& file);
};

} // game
