// One image and its sprites by name, read from the "SPRT" chunk of a VX3D file.
#include "game/SpriteSheet.h"

#include "game/Anchor.h"
#include "game/Vx3dReader.h"
#include "gr/Context.h"

namespace game
{

SpriteSheet::SpriteSheet(gr::Context* context, const lang::String& fileName)
{
	Vx3dReader file(fileName);
	// A file without the VX3D magic is read as one bare payload from offset 0. In a chunked file
	// each version-1 "SPRT" payload is read in turn, a later image replaces an earlier one, and
	// all the sprites land in the same table.
	if (!file.readHeader(Vx3dReader::LENGTH_UNSIGNED))
	{
		readPayload(context, file);
		return;
	}
	while (file.nextPayload(Vx3dReader::TAG_SPRT))
		readPayload(context, file);
}

SpriteSheet::SpriteSheet(gr::Image* image) : m_image(image) {}

SpriteSheet::~SpriteSheet()
{
	// The sprites go before the image they cut.
	m_sprites.clear();
	m_image.release();
}

void SpriteSheet::readPayload(gr::Context* context, Vx3dReader& file)
{
	io::DataInputStream& in = file.data();
	// Payload layout: a UTF image name, a short count, then for each sprite a UTF name and six
	// shorts. The image name is resolved against the VX3D file's folder.
	const lang::String imageName = in.readUTF();
	m_image = context->loadImage(file.resolve(imageName));
	// readShort is signed, so a count of 0 or below adds no sprites.
	const int count = in.readShort();
	for (int i = 0; i < count; ++i)
	{
		const lang::String name = in.readUTF();
		const int x = in.readShort();
		const int y = in.readShort();
		const int width = in.readShort();
		const int height = in.readShort();
		const int pivotX = in.readShort();
		const int pivotY = in.readShort();
		addSprite(name, x, y, width, height, pivotX, pivotY);
	}
}

Sprite* SpriteSheet::addSprite(const lang::String& name, int x, int y, int width, int height, int pivotX, int pivotY)
{
	lang::Ptr<Sprite> sprite = new Sprite(this, x, y, width, height, pivotX, pivotY);
	// A duplicate name replaces the earlier sprite, and the table's pointer is what keeps the
	// returned sprite alive.
	m_sprites.put(name, sprite);
	return sprite;
}

void SpriteSheet::drawSprite(gr::Context* context, Sprite* sprite, float x, float y, float width, float height,
	int vAnchor, int hAnchor)
{
	if (!m_image)
		return; // a sheet from a file without a "SPRT" chunk has nothing to draw with
	// The anchors shift the point by the sprite's own size or pivot, not by the width and height
	// given. BASELINE uses the pivot Y like VPIVOT, and any other value leaves the coordinate as
	// it is.
	switch (vAnchor)
	{
	case Anchor::VCENTER: y -= static_cast<float>(sprite->getHeight() >> 1); break;
	case Anchor::BOTTOM: y -= static_cast<float>(sprite->getHeight()); break;
	case Anchor::BASELINE:
	case Anchor::VPIVOT: y -= static_cast<float>(sprite->getPivotY()); break;
	default: break;
	}
	switch (hAnchor)
	{
	// The shift rounds down; for example, HCENTER on a 33-wide sprite moves x by 16.
	case Anchor::HCENTER: x -= static_cast<float>(sprite->getWidth() >> 1); break;
	case Anchor::RIGHT: x -= static_cast<float>(sprite->getWidth()); break;
	case Anchor::HPIVOT: x -= static_cast<float>(sprite->getPivotX()); break;
	default: break;
	}
	// With a texture, the coordinates worked out in the Sprite constructor are used; otherwise the
	// image is drawn from the sprite's pixel rectangle.
	if (m_image->getTexture())
		m_image->drawPrepared(context, x, y, width, height, sprite->getTextureCoordinates());
	else
		m_image->draw(context, x, y, sprite->getX(), sprite->getY(), sprite->getWidth(), sprite->getHeight(), width,
			height);
}

} // game
