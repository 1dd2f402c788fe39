// Turns the writer's model into the exact bytes of a VX3D file.
#include "Layout.h"

namespace vx3d
{

namespace
{
const int HIGHEST_COMPO_VERSION = 2;
const size_t LENGTH_FIELD_OFFSET = 4;
const size_t FILE_HEADER_BYTES = 8;

// Counts go out through int16, so 32767 is the largest accepted and anything above throws instead
// of wrapping; 40000 sprites fail here.
void writeCount(ByteWriter& out, size_t count, const char* what)
{
	if (count > 32767)
		throw WriteError(std::string("too many ") + what + ": " + std::to_string(count));
	out.int16(static_cast<int>(count));
}

// Text rows may be fewer than languages; a language whose index is past the last row has no texts.
bool hasTexts(const TextDesc& text, size_t language) { return language < text.texts.size(); }

// Each row is one language's texts in id order, so a row must have exactly one text per id, while
// trailing languages may have no row at all.
void checkTextRows(const TextDesc& text)
{
	if (text.texts.size() > text.languages.size())
		throw WriteError("more text rows than languages");
	for (const std::vector<std::string>& row : text.texts)
	{
		if (row.size() != text.ids.size())
			throw WriteError("a language has " + std::to_string(row.size()) + " texts for " +
				std::to_string(text.ids.size()) + " text ids");
	}
}

/** The language block of the older layout: signed byte count and the ids. */
ByteWriter oldLanguageBlock(const TextDesc& text)
{
	// The language count is written with int8, which caps this block at 127 languages.
	if (text.languages.size() > 127)
		throw WriteError("the older text layout holds at most 127 languages");
	ByteWriter block;
	block.int8(static_cast<int>(text.languages.size()));
	for (const std::string& language : text.languages)
		block.string(language);
	return block;
}
} // namespace

void writeSheetPayload(ByteWriter& out, const SheetDesc& sheet, bool withVersion)
{
	// The older layouts leave out the version field; everything after it is the same.
	if (withVersion)
		out.int16(CHUNK_VERSION);
	out.string(sheet.image);
	writeCount(out, sheet.sprites.size(), "sprites");
	for (const SpriteRecord& s : sheet.sprites)
	{
		out.string(s.name);
		out.int16(s.x);
		out.int16(s.y);
		out.int16(s.width);
		out.int16(s.height);
		out.int16(s.pivotX);
		out.int16(s.pivotY);
	}
}

void writeFontPayload(ByteWriter& out, const FontDesc& font, bool withVersion)
{
	if (withVersion)
		out.int16(CHUNK_VERSION);
	out.string(font.image);
	out.int16(font.leading);
	out.int16(font.tracking);
	writeCount(out, font.glyphs.size(), "glyphs");
	for (const GlyphRecord& g : font.glyphs)
	{
		// The code is written unsigned, as it is a UTF-16 unit that can exceed 32767.
		out.uint16(g.code);
		out.int16(g.x);
		out.int16(g.y);
		out.int16(g.width);
		out.int16(g.height);
		out.int16(g.baseline);
	}
}

void writeCompoPayload(ByteWriter& out, const CompoDesc& compo)
{
	// The version is checked before any payload byte is written, and it also decides below whether
	// extras are written.
	if (compo.version < 1 || compo.version > HIGHEST_COMPO_VERSION)
		throw WriteError("composite sets have versions 1 and 2, not " + std::to_string(compo.version));
	out.int16(compo.version);
	writeCount(out, compo.composites.size(), "composites");
	for (const CompositeRecord& c : compo.composites)
	{
		out.string(c.name);
		writeCount(out, c.parts.size(), "parts");
		for (const PartRecord& p : c.parts)
		{
			out.string(p.sprite);
			out.int16(p.x);
			out.int16(p.y);
		}
		// Version 1 composites have no extras count in the bytes, so extras there throw instead of
		// being dropped without notice.
		if (compo.version < 2)
		{
			if (!c.extras.empty())
				throw WriteError("extra records need composite version 2");
			continue;
		}
		writeCount(out, c.extras.size(), "extra records");
		for (const ExtraRecord& e : c.extras)
		{
			out.string(e.text);
			out.int16(e.a);
			out.int16(e.b);
		}
	}
}

void writeTextPayload(ByteWriter& out, const TextDesc& text)
{
	checkTextRows(text);
	// The version comes before the nested chunks; each beginChunk returns a mark that its endChunk
	// takes to close that chunk.
	out.int16(CHUNK_VERSION);
	size_t mark = out.beginChunk("LDAT");
	writeCount(out, text.languages.size(), "languages");
	for (const std::string& language : text.languages)
		out.string(language);
	out.endChunk(mark);

	mark = out.beginChunk("LIDS");
	writeCount(out, text.ids.size(), "text ids");
	for (const std::string& id : text.ids)
		out.string(id);
	out.endChunk(mark);

	// One "TXGP" per language in order, stopping at the first language without a row: 3 languages
	// with 2 rows give two groups.
	for (size_t language = 0; language < text.languages.size(); ++language)
	{
		if (!hasTexts(text, language))
			break;
		mark = out.beginChunk("TXGP");
		for (const std::string& t : text.texts[language])
			out.string(t);
		out.endChunk(mark);
	}
}

void writeOldText(ByteWriter& out, const TextDesc& text)
{
	checkTextRows(text);
	// Unlike the chunked layout, every language here needs its row, since each gets an offset
	// field.
	if (text.texts.size() != text.languages.size())
		throw WriteError("the older text layout needs texts for every language");
	out.uint8(0);
	const ByteWriter block = oldLanguageBlock(text);
	// The language block is built first so its byte size can be written as an int32 before its
	// bytes.
	out.int32(static_cast<int32_t>(block.size()));
	out.bytes(block.data().data(), block.size());
	writeCount(out, text.ids.size(), "text ids");
	for (const std::string& id : text.ids)
		out.string(id);

	// Each language's texts are built apart first, because every offset depends on the byte sizes
	// of the groups before it.
	std::vector<ByteWriter> groups(text.languages.size());
	for (size_t i = 0; i < groups.size(); ++i)
	{
		for (const std::string& t : text.texts[i])
			groups[i].string(t);
	}
	// Each offset counts from the end of its own field to the first text of its language.
	const size_t fields = groups.size();
	size_t groupStart = 0;
	for (size_t i = 0; i < fields; ++i)
	{
		// With 3 groups of 10, 20 and 30 bytes, the offsets are 8 + 0 = 8, 4 + 10 = 14 and 0 + 30
		// = 30, since the remaining offset fields sit between each field and the texts.
		const size_t fieldsAfter = 4 * (fields - i - 1);
		out.int32(static_cast<int32_t>(fieldsAfter + groupStart));
		groupStart += groups[i].size();
	}
	for (const ByteWriter& g : groups)
		out.bytes(g.data().data(), g.size());
}

// Any section that is not a sheet, font or text is taken as a composite set.
void writeChunk(ByteWriter& out, const Section& section)
{
	if (const SheetDesc* sheet = std::get_if<SheetDesc>(&section))
	{
		const size_t mark = out.beginChunk("SPRT");
		writeSheetPayload(out, *sheet, true);
		out.endChunk(mark);
	}
	else if (const FontDesc* font = std::get_if<FontDesc>(&section))
	{
		const size_t mark = out.beginChunk("FONT");
		writeFontPayload(out, *font, true);
		out.endChunk(mark);
	}
	else if (const TextDesc* text = std::get_if<TextDesc>(&section))
	{
		const size_t mark = out.beginChunk("TEXT");
		writeTextPayload(out, *text);
		out.endChunk(mark);
	}
	else
	{
		const size_t mark = out.beginChunk("COMP");
		writeCompoPayload(out, std::get<CompoDesc>(section));
		out.endChunk(mark);
	}
}

void writeFileHeader(ByteWriter& out)
{
	out.tag("VX3D");
	// The length is written as zero here and overwritten by finishFile once every chunk is in
	// place.
	out.int32(0);
}

void finishFile(ByteWriter& out)
{
	// The length counts the bytes after the 4-byte magic and this 4-byte field, so a 108-byte file
	// stores 100.
	out.patchInt32(LENGTH_FIELD_OFFSET, static_cast<int32_t>(out.size() - FILE_HEADER_BYTES));
}

std::vector<uint8_t> writeFile(const Description& description)
{
	ByteWriter out;
	// The older layout has no magic, header or chunk: the file is just the payload of its single
	// section.
	if (description.oldLayout)
	{
		if (description.sections.size() != 1)
			throw WriteError("the older layout holds exactly one section");
		const Section& section = description.sections.front();
		if (const SheetDesc* sheet = std::get_if<SheetDesc>(&section))
			writeSheetPayload(out, *sheet, false);
		else if (const FontDesc* font = std::get_if<FontDesc>(&section))
			writeFontPayload(out, *font, false);
		else if (const TextDesc* text = std::get_if<TextDesc>(&section))
			writeOldText(out, *text);
		else
			throw WriteError("composite sets have no older layout");
		return out.data();
	}
	writeFileHeader(out);
	for (const Section& section : description.sections)
		writeChunk(out, section);
	finishFile(out);
	return out.data();
}

} // vx3d
