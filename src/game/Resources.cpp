// The resource caches keyed by base name and the sprite-name table over every loaded sheet and composite set.
#include "game/Resources.h"

#include "game/BitmapFont.h"
#include "game/CompoSprite.h"
#include "game/Sprite.h"
#include "gr/GraphicsException.h"
#include "io/FileBundle.h"
#include "io/rethrowWithContext.h"

namespace game
{

namespace
{
// This is the locale in use until the first useLocale.
const char* const INITIAL_LOCALE = "en_EN";

/** The cached object of key, or null. */
template <class T>
T* cached(const lang::Hashtable<lang::String, lang::Ptr<T>>& cache, const lang::String& key)
{
	// find gives the stored Ptr itself; the raw pointer returned stays valid while the cache entry
	// holds the object.
	const lang::Ptr<T>* held = cache.find(key);
	return held ? held->ptr() : nullptr;
}
} // namespace

// The clip rectangle covers -10000 to 10000 on both axes until the first setClipRect.
Resources::Resources(gr::Context* context) :
	m_context(context),
	m_clipRect(-INITIAL_CLIP_EXTENT, -INITIAL_CLIP_EXTENT, INITIAL_CLIP_EXTENT, INITIAL_CLIP_EXTENT),
	m_locale(INITIAL_LOCALE)
{
}

// Members go in reverse order: the sprite-name table first, the audio output last.
Resources::~Resources() {}

// Only the base name counts, so two file names that differ only in folder give the same key and
// share one cache slot.
lang::String Resources::keyOf(const lang::String& fileName)
{
	return lang::String(io::PathName(fileName).m_basename);
}

void Resources::rethrowNamingFile(const char* kind, const lang::String& path)
{
	io::rethrowWithContext<gr::GraphicsException>(lang::String("Cannot read the ") + kind + " " + path +
		io::bundlePlace(path));
}

// Only the file name's path part is joined to the folder set by setPath. A later setPath does not
// move objects that are already cached.
lang::String Resources::filePathOf(const lang::String& fileName) const
{
	const io::PathName file(fileName);
	return lang::String(io::PathName(lang::String(m_path.m_path), lang::String(file.m_path)).m_path);
}

// This affects only later loads; cached objects keep the paths they were read from.
void Resources::setPath(const lang::String& path)
{
	m_path = io::PathName(path);
}

// The order matters. The new sheet is read before any table changes, so a read that throws leaves
// the old sheet and its names registered. Only after a successful read are the old names removed,
// so a reloaded sheet that lacks a sprite drops that name instead of leaving it pointing into the
// old sheet.
SpriteSheet* Resources::createSpriteSheet(const lang::String& fileName, bool reload)
{
	const lang::String key = keyOf(fileName);
	const lang::String path = filePathOf(fileName);
	// Without reload, a cached sheet is returned even when it came from a file in another folder
	// with the same base name.
	if (!reload)
	{
		if (SpriteSheet* sheet = cached(m_spriteSheets, key))
			return sheet;
	}
	lang::Ptr<SpriteSheet> sheet = namingFile("sprite sheet", path, [&] { return new SpriteSheet(m_context, path); });
	if (SpriteSheet* old = cached(m_spriteSheets, key))
		unregisterSprites(old);
	registerSprites(sheet, key);
	m_spriteSheets.put(key, sheet);
	return sheet;
}

// The set finds each part's sprite through this object's getSprite, so the sheets holding those
// sprites must be created first. Otherwise the set fails, and the rethrow names this file.
CompoSpriteSet* Resources::createCompoSpriteSet(const lang::String& fileName, bool reload)
{
	const lang::String key = keyOf(fileName);
	const lang::String path = filePathOf(fileName);
	if (!reload)
	{
		if (CompoSpriteSet* set = cached(m_compoSpriteSets, key))
			return set;
	}
	lang::Ptr<CompoSpriteSet> set =
		namingFile("composite sprite set", path, [&] { return new CompoSpriteSet(path, this); });
	if (CompoSpriteSet* old = cached(m_compoSpriteSets, key))
		unregisterCompoSprites(old);
	registerCompoSprites(set, key);
	m_compoSpriteSets.put(key, set);
	return set;
}

// Unlike sheets and composite sets, a font registers no names, so a reload only swaps the cache
// entry.
IFont* Resources::createBitmapFont(const lang::String& fileName, bool reload)
{
	const lang::String key = keyOf(fileName);
	const lang::String path = filePathOf(fileName);
	if (!reload)
	{
		if (IFont* font = cached(m_fonts, key))
			return font;
	}
	lang::Ptr<IFont> font = namingFile("font", path, [&] { return new BitmapFont(m_context, path); });
	m_fonts.put(key, font);
	return font;
}

IFont* Resources::createSystemFont(const lang::String&, bool)
{
	return nullptr;
}

// With reload false, a set whose languages failed to read is returned from the cache as it is;
// only a reload reads its file again.
TextGroupSet* Resources::createTextGroupSet(const lang::String& fileName, bool reload)
{
	const lang::String key = keyOf(fileName);
	const lang::String path = filePathOf(fileName);
	if (!reload)
	{
		if (TextGroupSet* set = cached(m_textGroupSets, key))
			return set;
	}
	// Stored before its languages are read: a set whose file fails stays cached without languages.
	lang::Ptr<TextGroupSet> set = new TextGroupSet(path);
	m_textGroupSets.put(key, set);
	namingFile("text group", path, [&] { set->readLanguages(); });
	return set;
}

// The names are removed before the sheet leaves the cache. Once both the entries and the cache
// slot are gone, nothing in this class holds the sheet.
void Resources::releaseSpriteSheet(const lang::String& fileName)
{
	const lang::String key = keyOf(fileName);
	SpriteSheet* sheet = cached(m_spriteSheets, key);
	if (!sheet)
		return;
	unregisterSprites(sheet);
	m_spriteSheets.remove(key);
}

void Resources::releaseCompoSpriteSet(const lang::String& fileName)
{
	const lang::String key = keyOf(fileName);
	CompoSpriteSet* set = cached(m_compoSpriteSets, key);
	if (!set)
		return;
	unregisterCompoSprites(set);
	m_compoSpriteSets.remove(key);
}

void Resources::releaseFont(const lang::String& fileName)
{
	m_fonts.remove(keyOf(fileName));
}

void Resources::releaseTextGroupSet(const lang::String& fileName)
{
	m_textGroupSets.remove(keyOf(fileName));
}

// put replaces any entry of the same name, so the sheet or set registered last owns a shared name.
// Each entry holds its sheet as owner, so the sheet outlives its removal from m_spriteSheets for
// as long as any of its names stays registered.
void Resources::registerSprites(SpriteSheet* sheet, const lang::String& setName)
{
	for (SpriteSheet::SpriteTable::Iterator it(sheet->getSprites()); it.hasMore(); it.next())
	{
		SpriteEntry entry;
		entry.kind = SpriteEntry::SPRITE;
		entry.setName = setName;
		entry.object = it.value().ptr();
		entry.owner = sheet;
		m_spriteEntries.put(it.key(), entry);
	}
}

void Resources::registerCompoSprites(CompoSpriteSet* set, const lang::String& setName)
{
	for (CompoSpriteSet::CompoSpriteTable::Iterator it(set->getCompoSprites()); it.hasMore(); it.next())
	{
		SpriteEntry entry;
		entry.kind = SpriteEntry::COMPO_SPRITE;
		entry.setName = setName;
		entry.object = it.value().ptr();
		// The owner is the composite, not its set, so an entry keeps only that one composite
		// alive.
		entry.owner = it.value().ptr();
		m_spriteEntries.put(it.key(), entry);
	}
}

// Removal goes by name alone: a name registered last by another sheet or set goes too.
void Resources::unregisterSprites(SpriteSheet* sheet)
{
	for (SpriteSheet::SpriteTable::Iterator it(sheet->getSprites()); it.hasMore(); it.next())
		m_spriteEntries.remove(it.key());
}

void Resources::unregisterCompoSprites(CompoSpriteSet* set)
{
	for (CompoSpriteSet::CompoSpriteTable::Iterator it(set->getCompoSprites()); it.hasMore(); it.next())
		m_spriteEntries.remove(it.key());
}

// This takes a cache key, meaning a base name as keyOf gives it, not a file name.
SpriteSheet* Resources::getSpriteSheet(const lang::String& key)
{
	return cached(m_spriteSheets, key);
}

const Resources::SpriteEntry& Resources::entryOf(const lang::String& name) const
{
	// An unknown name yields this shared entry of kind NONE, so callers branch on the kind and
	// never test for null.
	static const SpriteEntry none;
	const SpriteEntry* entry = m_spriteEntries.find(name);
	return entry ? *entry : none;
}

// This is also the SpriteProvider lookup used while composite sets are read; a composite's name
// gives null here.
Sprite* Resources::getSprite(const lang::String& name)
{
	const SpriteEntry& entry = entryOf(name);
	return entry.kind == SpriteEntry::SPRITE ? static_cast<Sprite*>(entry.object) : nullptr;
}

CompoSprite* Resources::getCompoSprite(const lang::String& name)
{
	const SpriteEntry& entry = entryOf(name);
	return entry.kind == SpriteEntry::COMPO_SPRITE ? static_cast<CompoSprite*>(entry.object) : nullptr;
}

// A name of either kind can be measured; the height and pivot getters below dispatch on the kind
// in the same way.
int Resources::getSpriteWidth(const lang::String& name)
{
	const SpriteEntry& entry = entryOf(name);
	if (entry.kind == SpriteEntry::SPRITE)
		return static_cast<Sprite*>(entry.object)->getWidth();
	if (entry.kind == SpriteEntry::COMPO_SPRITE)
		return static_cast<CompoSprite*>(entry.object)->getWidth();
	return 0;
}

int Resources::getSpriteHeight(const lang::String& name)
{
	const SpriteEntry& entry = entryOf(name);
	if (entry.kind == SpriteEntry::SPRITE)
		return static_cast<Sprite*>(entry.object)->getHeight();
	if (entry.kind == SpriteEntry::COMPO_SPRITE)
		return static_cast<CompoSprite*>(entry.object)->getHeight();
	return 0;
}

// For a composite, its origin stands in as the pivot, and that is what getCompoSpriteBounds
// subtracts.
int Resources::getSpritePivotX(const lang::String& name)
{
	const SpriteEntry& entry = entryOf(name);
	if (entry.kind == SpriteEntry::SPRITE)
		return static_cast<Sprite*>(entry.object)->getPivotX();
	if (entry.kind == SpriteEntry::COMPO_SPRITE)
		return static_cast<CompoSprite*>(entry.object)->getOriginX();
	return 0;
}

int Resources::getSpritePivotY(const lang::String& name)
{
	const SpriteEntry& entry = entryOf(name);
	if (entry.kind == SpriteEntry::SPRITE)
		return static_cast<Sprite*>(entry.object)->getPivotY();
	if (entry.kind == SpriteEntry::COMPO_SPRITE)
		return static_cast<CompoSprite*>(entry.object)->getOriginY();
	return 0;
}

void Resources::drawSprite(const lang::String& name, float x, float y, int vAnchor, int hAnchor)
{
	const SpriteEntry& entry = entryOf(name);
	if (entry.kind == SpriteEntry::SPRITE)
		static_cast<Sprite*>(entry.object)->draw(m_context, x, y, vAnchor, hAnchor);
	else if (entry.kind == SpriteEntry::COMPO_SPRITE)
		static_cast<CompoSprite*>(entry.object)->draw(m_context, x, y, vAnchor, hAnchor);
}

void Resources::drawSprite(const lang::String& name, float x, float y, float width, float height, int vAnchor,
	int hAnchor)
{
	const SpriteEntry& entry = entryOf(name);
	if (entry.kind == SpriteEntry::SPRITE)
		static_cast<Sprite*>(entry.object)->draw(m_context, x, y, width, height, vAnchor, hAnchor);
	else if (entry.kind == SpriteEntry::COMPO_SPRITE)
		static_cast<CompoSprite*>(entry.object)->draw(m_context, x, y, vAnchor, hAnchor);
}

} // game
