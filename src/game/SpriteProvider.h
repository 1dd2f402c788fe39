// The one operation through which a composite sprite set finds the sprites of its parts.
#pragma once

#include "lang/String.h"

namespace game
{

class Sprite;

class SpriteProvider
{
public:
	/** The sprite of that name, or null. */
	virtual Sprite* getSprite(const lang::String& name) = 0;

protected:
	// Not deleted through this interface.
	~SpriteProvider() {}
};

} // game
