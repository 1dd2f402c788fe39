// A named rectangle of a sprite sheet's image with a pivot point.
#include "game/Sprite.h"

#include "game/SpriteSheet.h"
#include "gr/Image.h"
#include "gr/Texture.h"

namespace game
{

// Every value is narrowed to 16 bits, so values outside -32768..32767 wrap. The texture
// coordinates stay zero when the sheet, its image or the image's texture is missing.
Sprite::Sprite(SpriteSheet* sheet, int x, int y, int width, int height, int pivotX, int pivotY) :
	m_sheet(sheet),
	m_x(static_cast<int16_t>(x)),
	m_y(static_cast<int16_t>(y)),
	m_width(static_cast<int16_t>(width)),
	m_height(static_cast<int16_t>(height)),
	m_pivotX(static_cast<int16_t>(pivotX)),
	m_pivotY(static_cast<int16_t>(pivotY)),
	m_texCoords()
{
	gr::Image* image = sheet ? sheet->getImage() : nullptr;
	gr::Texture* texture = image ? image->getTexture() : nullptr;
	if (!texture)
		return;
	const float tw = static_cast<float>(texture->getWidth());
	const float th = static_cast<float>(texture->getHeight());
	// A pixel edge divided by the texture size gives its coordinate; for example, x 64 and width
	// 32 on a 256-wide texture give u from 0.25 to 0.375.
	const float uLeft = m_x / tw;
	const float vTop = m_y / th;
	const float uRight = (m_x + m_width) / tw;
	const float vBottom = (m_y + m_height) / th;
	// The order is top-left, top-right, bottom-left, bottom-right, with u before v, matching
	// TEXCOORD_COUNT's description.
	const float corners[TEXCOORD_COUNT] = {uLeft, vTop, uRight, vTop, uLeft, vBottom, uRight, vBottom};
	for (int i = 0; i < TEXCOORD_COUNT; ++i)
		m_texCoords[i] = corners[i];
}

Sprite::~Sprite() {}

void Sprite::draw(gr::Context* context, float x, float y, int vAnchor, int hAnchor)
{
	// Both overloads hand over to the sheet, which applies the anchors, so m_sheet must not be
	// null here even though the constructor accepts null.
	m_sheet->drawSprite(context, this, x, y, static_cast<float>(m_width), static_cast<float>(m_height), vAnchor,
		hAnchor);
}

void Sprite::draw(gr::Context* context, float x, float y, float width, float height, int vAnchor, int hAnchor)
{
	m_sheet->drawSprite(context, this, x, y, width, height, vAnchor, hAnchor);
}

} // game
