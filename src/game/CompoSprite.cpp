// A picture assembled from sprites placed around a reference point, drawn and turned as one.
#include "game/CompoSprite.h"

#include "game/Anchor.h"
#include "gr/Context.h"

#include <climits>

namespace game
{

CompoSprite::CompoSprite() : m_width(0), m_height(0), m_originX(0), m_originY(0) {}

CompoSprite::~CompoSprite() {}

void CompoSprite::addPart(int index, const lang::String& spriteName, float x, float y, Sprite* sprite)
{
	Part part;
	part.spriteName = spriteName;
	part.sprite = sprite;
	part.x = x;
	part.y = y;
	part.sheet = sprite ? sprite->getSpriteSheet() : nullptr;
	// Each insertion rescans every part, so adding n parts costs n scans.
	m_parts.add(index, part);
	updateBounds();
}

void CompoSprite::updateBounds()
{
	// The extremes are kept in long long so that an int offset plus a sprite's size cannot
	// overflow.
	long long minLeft = INT_MAX, minTop = INT_MAX;
	long long maxRight = INT_MIN, maxBottom = INT_MIN;
	bool any = false;
	for (int i = 0; i < m_parts.size(); ++i)
	{
		const Part& part = m_parts[i];
		if (!part.sprite)
			continue; // a part without a sprite has no rectangle
		any = true;
		// The offset is truncated toward zero before the pivot is subtracted. A part at (10.7, 4)
		// with pivot (3, 2) and size 8x6 spans left 7, top 2, right 15, bottom 8.
		const long long left = static_cast<long long>(static_cast<int>(part.x)) - part.sprite->getPivotX();
		const long long top = static_cast<long long>(static_cast<int>(part.y)) - part.sprite->getPivotY();
		const long long right = left + part.sprite->getWidth();
		const long long bottom = top + part.sprite->getHeight();
		minLeft = left < minLeft ? left : minLeft;
		minTop = top < minTop ? top : minTop;
		maxRight = right > maxRight ? right : maxRight;
		maxBottom = bottom > maxBottom ? bottom : maxBottom;
	}
	if (!any)
	{
		// Without parts the box is empty and sits at the reference point.
		m_width = m_height = m_originX = m_originY = 0;
		return;
	}
	// For that single part the box is 8x6 and the origin is (-7, -2). A negative origin means the
	// reference point lies outside the box.
	m_width = static_cast<int>(maxRight - minLeft);
	m_height = static_cast<int>(maxBottom - minTop);
	m_originX = static_cast<int>(-minLeft);
	m_originY = static_cast<int>(-minTop);
}

void CompoSprite::draw(gr::Context* context, float x, float y, int vAnchor, int hAnchor)
{
	// Each anchor moves the reference point so that the chosen side of the box lands on (x, y).
	// BASELINE, VPIVOT and HPIVOT fall to the default and keep the reference point itself at (x,
	// y).
	switch (vAnchor)
	{
	case Anchor::TOP: y += static_cast<float>(m_originY); break;
	case Anchor::VCENTER: y += static_cast<float>(m_originY - (m_height >> 1)); break;
	case Anchor::BOTTOM: y += static_cast<float>(m_originY - m_height); break;
	default: break;
	}
	switch (hAnchor)
	{
	case Anchor::LEFT: x += static_cast<float>(m_originX); break;
	case Anchor::HCENTER: x += static_cast<float>(m_originX - (m_width >> 1)); break;
	case Anchor::RIGHT: x += static_cast<float>(m_originX - m_width); break;
	default: break;
	}

	gr::Context::DrawState* live = context->getDrawState();
	// A copy is kept so that the origin fields changed below can be put back.
	const gr::Context::DrawState saved = *live;
	if (saved.rotation == 0.f)
	{
		for (int i = 0; i < m_parts.size(); ++i)
		{
			const Part& part = m_parts[i];
			if (part.sprite)
				part.sprite->draw(context, x + part.x, y + part.y, Anchor::VPIVOT, Anchor::HPIVOT);
		}
		return;
	}
	// Each part turns about its own pivot while the turned offsets carry it round the reference point.
	const float a = saved.a;
	const float b = saved.b;
	for (int i = 0; i < m_parts.size(); ++i)
	{
		const Part& part = m_parts[i];
		if (!part.sprite)
			continue;
		// Setting the origin to the sprite's pivot makes each part turn about its own pivot; the
		// saved origin is restored after the loop.
		live->originX = static_cast<float>(part.sprite->getPivotX());
		live->originY = static_cast<float>(part.sprite->getPivotY());
		part.sprite->draw(context, x + a * part.x - b * part.y, y + b * part.x + a * part.y, Anchor::VPIVOT,
			Anchor::HPIVOT);
	}
	live->originX = saved.originX;
	live->originY = saved.originY;
}

} // game
