// The named composite sprites of one VX3D file with "COMP" chunks.
#pragma once

#include "game/CompoSprite.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace game
{

class SpriteProvider;
class Vx3dReader;

class CompoSpriteSet : public lang::Object
{
public:
	typedef lang::Hashtable<lang::String, lang::Ptr<CompoSprite>> CompoSpriteTable;

	/**
	 * Reads the file, finding every part's sprite through provider (used only
	 * here); a part whose sprite the provider lacks fails the whole set.
	 */
	CompoSpriteSet(const lang::String& fileName, SpriteProvider* provider);
	~CompoSpriteSet() override;

	CompoSpriteTable& getCompoSprites() { return m_compoSprites; }

	/** Stores the composite under name, replacing one of that name. */
	void add(const lang::String& name, CompoSprite* compoSprite);

private:
	CompoSpriteTable m_compoSprites;

	void readPayload(Vx3dReader& file, int version, SpriteProvider* provider);
};

} // game
