// Turns the writer's model into the exact bytes of a VX3D file (or of the older layouts without magic).
#pragma once

#include "ByteWriter.h"
#include "Description.h"

#include <cstdint>
#include <vector>

namespace vx3d
{

/** Version of every chunk kind this writer makes, except "COMP", which follows its description. */
const int CHUNK_VERSION = 1;

/** Payload of a sheet, font or composite set; withVersion false gives the older payload without it. */
void writeSheetPayload(ByteWriter& out, const SheetDesc& sheet, bool withVersion);
void writeFontPayload(ByteWriter& out, const FontDesc& font, bool withVersion);
void writeCompoPayload(ByteWriter& out, const CompoDesc& compo);

/** The "TEXT" payload: version, then "LDAT", "LIDS" and one "TXGP" per language that has texts. */
void writeTextPayload(ByteWriter& out, const TextDesc& text);

/** The older text layout: a byte, the language block, the ids, per-language offsets and the texts. */
void writeOldText(ByteWriter& out, const TextDesc& text);

/** One whole chunk (header, version and payload) of the section. */
void writeChunk(ByteWriter& out, const Section& section);

/** "VX3D", the length of the rest, then one chunk per section in order. */
void writeFileHeader(ByteWriter& out);
void finishFile(ByteWriter& out);

/** The bytes of the whole file the description stands for. */
std::vector<uint8_t> writeFile(const Description& description);

} // vx3d
