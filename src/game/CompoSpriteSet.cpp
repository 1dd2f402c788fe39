// The named composite sprites of one VX3D file with "COMP" chunks.
#include "game/CompoSpriteSet.h"

#include "game/SpriteProvider.h"
#include "game/Vx3dReader.h"
#include "lang/Exception.h"
#include "lang/Format.h"

namespace game
{

namespace
{
const int FIRST_VERSION = 1;
/** The version whose composites end with extra records, which nothing uses. */
const int EXTRAS_VERSION = 2;
} // namespace

CompoSpriteSet::CompoSpriteSet(const lang::String& fileName, SpriteProvider* provider)
{
	Vx3dReader file(fileName);
	// Unlike a font file, a composite file must have the chunked header.
	if (!file.readHeader(Vx3dReader::LENGTH_UNSIGNED))
		file.throwMalformed();
	int32_t id, size;
	while (file.nextChunk(&id, &size))
	{
		// Chunks of any other kind are skipped by their size.
		if (id != Vx3dReader::TAG_COMP)
		{
			file.skip(size);
			continue;
		}
		// The version is read before the payload. A chunk of an unknown version has the rest of it
		// skipped rather than being misread.
		const int version = file.data().readShort();
		if (version == FIRST_VERSION || version == EXTRAS_VERSION)
			readPayload(file, version, provider);
		else
			file.skipAfterVersion(size);
	}
}

CompoSpriteSet::~CompoSpriteSet() {}

void CompoSpriteSet::readPayload(Vx3dReader& file, int version, SpriteProvider* provider)
{
	io::DataInputStream& in = file.data();
	const int count = in.readShort();
	for (int i = 0; i < count; ++i)
	{
		lang::Ptr<CompoSprite> compo = new CompoSprite();
		const lang::String name = in.readUTF();
		const int partCount = in.readShort();
		for (int p = 0; p < partCount; ++p)
		{
			const lang::String spriteName = in.readUTF();
			// Every sprite a part names must already be loaded by the provider. Otherwise loading
			// stops with an error naming the sprite and the file, and composites added before that
			// remain.
			Sprite* sprite = provider->getSprite(spriteName);
			if (!sprite)
				throw lang::Exception(
					lang::Format("Sprite \"{0}\" not loaded while loading {1}", spriteName, file.fileName()));
			// Offsets are stored as whole pixels and kept as floats.
			const float x = in.readShort();
			const float y = in.readShort();
			compo->addPart(compo->getPartCount(), spriteName, x, y, sprite);
		}
		if (version == EXTRAS_VERSION)
		{
			// The extra records are read and discarded only so that the next composite starts at
			// the right place in the stream.
			const int extraCount = in.readShort();
			for (int e = 0; e < extraCount; ++e)
			{
				in.readUTF();
				in.readShort();
				in.readShort();
			}
		}
		add(name, compo);
	}
}

void CompoSpriteSet::add(const lang::String& name, CompoSprite* compoSprite)
{
	m_compoSprites.put(name, compoSprite);
}

} // game
