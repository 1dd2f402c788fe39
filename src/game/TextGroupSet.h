// One localised text file: its languages, and the text groups of the languages loaded from it.
#pragma once

#include "game/TextGroup.h"
#include "lang/Array.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace game
{

class Vx3dReader;

/**
 * Knows the languages of its file and loads one language's texts on demand;
 * the file is read again for every load, and only loaded groups stay in
 * memory. The language id "ALL" (exactly those three capitals) stands for
 * every language of the file in load and release.
 */
class TextGroupSet : public lang::Object
{
public:
	/** Keeps the name; reads nothing. */
	explicit TextGroupSet(const lang::String& fileName);
	~TextGroupSet() override;

	/** Reads the file's language ids, replacing the language list. */
	void readLanguages();

	/**
	 * Reads one language's texts into a new group stored under the language
	 * (replacing an earlier one) and returns it; null when the file holds no
	 * texts for it. "ALL" loads every language and returns the first one's group.
	 */
	TextGroup* load(const lang::String& language);

	/** Drops one language's group; "ALL" drops every group. */
	void release(const lang::String& language);

	/** The loaded group of the language; throws when it is not loaded or not in the file. */
	TextGroup* get(const lang::String& language);

	const lang::Array<lang::String>& getLanguages() const { return m_languages; }
	const lang::String& getFileName() const { return m_fileName; }

private:
	lang::Array<lang::String> m_languages;
	lang::Hashtable<lang::String, lang::Ptr<TextGroup>> m_groups;
	lang::String m_fileName;

	/** The language's place in the language list, or -1. */
	int indexOf(const lang::String& language) const;

	TextGroup* loadAll();
	/** The group of the language at position in the chunked layout, or null when the file lacks it. */
	lang::Ptr<TextGroup> loadChunked(Vx3dReader& file, int position);
	lang::Ptr<TextGroup> loadOld(Vx3dReader& file, int position);
	void readLanguagesOld(Vx3dReader& file);
	static lang::Ptr<TextGroup> readGroup(Vx3dReader& file, const lang::Array<lang::String>& ids);
	static void readStrings(Vx3dReader& file, int count, lang::Array<lang::String>* out);
};

} // game
