// One localised text file: its languages, and the text groups of the languages loaded from it.
#include "game/TextGroupSet.h"

#include "game/Vx3dReader.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "lang/Format.h"

namespace game
{

namespace
{
// The same id that the Resources text code passes to release.
const char* const ALL_LANGUAGES = "ALL";
/** Bytes of one per-language offset field of the older layout. */
const int OLD_OFFSET_BYTES = 4;
} // namespace

TextGroupSet::TextGroupSet(const lang::String& fileName) : m_fileName(fileName) {}

TextGroupSet::~TextGroupSet() {}

int TextGroupSet::indexOf(const lang::String& language) const
{
	// This is a linear search, and with duplicate ids the first one wins.
	for (int i = 0; i < m_languages.size(); ++i)
	{
		if (m_languages[i] == language)
			return i;
	}
	return -1;
}

void TextGroupSet::readStrings(Vx3dReader& file, int count, lang::Array<lang::String>* out)
{
	// The output is cleared first so that it ends with exactly count strings; a count of 0 or
	// below leaves it empty.
	out->resize(0);
	for (int i = 0; i < count; ++i)
		out->add(file.data().readUTF());
}

void TextGroupSet::readLanguages()
{
	Vx3dReader file(m_fileName);
	// A file without the magic is read in the older layout. In a chunked file every "LDAT" chunk
	// replaces the list, so the last one wins.
	if (!file.readHeader(Vx3dReader::LENGTH_SIGNED))
	{
		readLanguagesOld(file);
		return;
	}
	int32_t id, size;
	while (file.nextPayload(Vx3dReader::TAG_TEXT))
	{
		// The sub-chunks run to the end of the file, not of the "TEXT" chunk.
		while (file.nextChunk(&id, &size))
		{
			if (id == Vx3dReader::TAG_LDAT)
			{
				lang::Array<lang::String> languages;
				readStrings(file, file.data().readShort(), &languages);
				m_languages = languages;
			}
			else
			{
				file.skip(size);
			}
		}
	}
}

void TextGroupSet::readLanguagesOld(Vx3dReader& file)
{
	io::DataInputStream& in = file.data();
	// In the older layout a byte and an int come before a signed byte count, so a count above 127
	// reads as negative and gives an empty list.
	in.readUnsignedByte();
	in.readInt();
	lang::Array<lang::String> languages;
	readStrings(file, in.readByte(), &languages);
	m_languages = languages;
}

TextGroup* TextGroupSet::load(const lang::String& language)
{
	// "ALL" is handled before the list check. Each other language opens and reads the file anew.
	if (language == ALL_LANGUAGES)
		return loadAll();
	const int position = indexOf(language);
	if (position < 0)
		throw lang::Exception(lang::Format(
			"Trying to load TextGroup for language not present in data file. Language: \"{0}\"", language));

	Vx3dReader file(m_fileName);
	const lang::Ptr<TextGroup> group = file.readHeader(Vx3dReader::LENGTH_SIGNED) ? loadChunked(file, position)
																				 : loadOld(file, position);
	// Returns null, without storing anything, when the chunked file has too few "TXGP" chunks; any
	// group loaded earlier for the language then stays.
	if (!group)
		return nullptr;
	m_groups.put(language, group);
	return group;
}

TextGroup* TextGroupSet::loadAll()
{
	// A copy: a load never changes the list, but the walk must not depend on that.
	const lang::Array<lang::String> languages(m_languages);
	for (int i = 0; i < languages.size(); ++i)
		load(languages[i]);
	// Returns the first listed language's group, or null for an empty list or when that language's
	// file holds no texts.
	if (languages.size() == 0)
		return nullptr;
	const lang::Ptr<TextGroup>* first = m_groups.find(languages[0]);
	return first ? first->ptr() : nullptr;
}

lang::Ptr<TextGroup> TextGroupSet::loadChunked(Vx3dReader& file, int position)
{
	int32_t id, size;
	while (file.nextPayload(Vx3dReader::TAG_TEXT))
	{
		lang::Array<lang::String> ids;
		int k = 0;
		// The k-th "TXGP" chunk holds the texts of the k-th language; for example, position 2 is
		// the third "TXGP". A later "LIDS" replaces the ids for the groups after it.
		while (file.nextChunk(&id, &size))
		{
			if (id == Vx3dReader::TAG_LIDS)
			{
				readStrings(file, file.data().readShort(), &ids);
			}
			else if (id == Vx3dReader::TAG_TXGP)
			{
				if (ids.size() == 0)
					throw io::IOException(
						lang::Format("Missing LIDS chunk before TXGP chunk in file {0}", m_fileName));
				if (k == position)
					return readGroup(file, ids);
				file.skip(size);
				++k;
			}
			else
			{
				file.skip(size);
			}
		}
	}
	return nullptr;
}

lang::Ptr<TextGroup> TextGroupSet::loadOld(Vx3dReader& file, int position)
{
	io::DataInputStream& in = file.data();
	// Older layout: a byte is ignored, an int gives a block to skip, and a short counts the ids.
	// Then comes a table of 4-byte offsets, one per language; for example, position 2 skips 8
	// bytes and reads the third offset, which is the distance to that language's texts.
	in.readUnsignedByte();
	file.skip(in.readInt());
	lang::Array<lang::String> ids;
	readStrings(file, in.readShort(), &ids);
	file.skip(OLD_OFFSET_BYTES * position);
	file.skip(in.readInt());
	return readGroup(file, ids);
}

lang::Ptr<TextGroup> TextGroupSet::readGroup(Vx3dReader& file, const lang::Array<lang::String>& ids)
{
	lang::Ptr<TextGroup> group = new TextGroup();
	// There is one UTF text per id, in id order.
	for (int i = 0; i < ids.size(); ++i)
		group->put(ids[i], file.data().readUTF());
	return group;
}

void TextGroupSet::release(const lang::String& language)
{
	// A language in the file but not loaded passes the check, while an unknown one throws.
	if (language == ALL_LANGUAGES)
	{
		m_groups.clear();
		return;
	}
	if (indexOf(language) < 0)
		throw lang::Exception(lang::Format(
			"Trying to release TextGroup for language not present in data file. Language: \"{0}\"", language));
	m_groups.remove(language);
}

TextGroup* TextGroupSet::get(const lang::String& language)
{
	if (const lang::Ptr<TextGroup>* group = m_groups.find(language))
		return group->ptr();
	// The two messages tell a language that is in the file but not loaded apart from one that is
	// not in the file at all.
	if (indexOf(language) >= 0)
		throw lang::Exception(lang::Format(
			"Trying to get TextGroup for language which is not loaded. Language: \"{0}\"", language));
	throw lang::Exception(lang::Format(
		"Trying to get TextGroup for language not present in data file. Language: \"{0}\"", language));
}

} // game
