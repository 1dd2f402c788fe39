// The VX3D chunk container: reads a whole file into memory and walks its big-endian chunks.
#pragma once

#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "lang/String.h"

#include <cstdint>

namespace game
{

/** A four-letter chunk tag as the big-endian int32 the file holds. */
constexpr int32_t vx3dTag(char a, char b, char c, char d)
{
	return static_cast<int32_t>((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
		(uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d)));
}

/**
 * One pass over a VX3D file held whole in memory. The resource readers drive
 * it: readHeader tells a chunked file from an older one, nextChunk hands out
 * chunk headers until the data runs out, and every read of a payload goes
 * through data(). Errors of the data (end of file, bad strings) are the data
 * stream's; the file-level errors are "Malformed VX3D file: {0}".
 */
class Vx3dReader
{
public:
	/** How the length field is compared with the bytes that follow it. */
	enum LengthCheck
	{
		LENGTH_UNSIGNED, // a length with the top bit set rejects the file
		LENGTH_SIGNED    // a negative length passes
	};

	static constexpr int32_t MAGIC = vx3dTag('V', 'X', '3', 'D');
	static constexpr int32_t TAG_SPRT = vx3dTag('S', 'P', 'R', 'T');
	static constexpr int32_t TAG_FONT = vx3dTag('F', 'O', 'N', 'T');
	static constexpr int32_t TAG_TEXT = vx3dTag('T', 'E', 'X', 'T');
	static constexpr int32_t TAG_COMP = vx3dTag('C', 'O', 'M', 'P');
	static constexpr int32_t TAG_LDAT = vx3dTag('L', 'D', 'A', 'T');
	static constexpr int32_t TAG_LIDS = vx3dTag('L', 'I', 'D', 'S');
	static constexpr int32_t TAG_TXGP = vx3dTag('T', 'X', 'G', 'P');

	/** Bytes of the version field that starts every known chunk's payload. */
	static const int VERSION_BYTES = 2;
	/** The chunk version the sprite, font and text readers read; they pass over any other. */
	static const int FIRST_VERSION = 1;

	/** Opens the file and reads all of it with one read; the file is closed again before this returns. */
	explicit Vx3dReader(const lang::String& fileName);
	~Vx3dReader();

	Vx3dReader(const Vx3dReader&) = delete;
	Vx3dReader& operator=(const Vx3dReader&) = delete;

	/**
	 * Reads the magic and the length. True for a chunked file (the length
	 * checked against the bytes left, as check says); false for a file without
	 * the magic, which is then positioned at offset 0 again.
	 */
	bool readHeader(LengthCheck check);

	/** Reads the next chunk header; false once no bytes are left. */
	bool nextChunk(int32_t* id, int32_t* size);

	/**
	 * Passes over chunks of other tags and of other versions up to the next
	 * chunk of tag at FIRST_VERSION, and stops after its version field; false
	 * once no bytes are left.
	 */
	bool nextPayload(int32_t tag);

	/**
	 * Passes over bytes of the data. A count past the end stops at the end; a
	 * negative count would move the reading backwards and rejects the file.
	 */
	void skip(int32_t bytes);

	/** Skips the rest of a known chunk after its version field. */
	void skipAfterVersion(int32_t chunkSize);

	/** A count or offset read from the file that must not be negative. */
	void checkNotNegative(int32_t value);

	io::DataInputStream& data() { return m_data; }

	/** The name the reader was given, as its messages show it. */
	const lang::String& fileName() const { return m_fileName; }

	/** The image name stored in a payload, joined to the folder of the VX3D file. */
	lang::String resolve(const lang::String& storedName) const;

	[[noreturn]] void throwMalformed() const;

private:
	lang::String m_fileName;
	io::ByteArrayInputStream m_bytes;
	io::DataInputStream m_data;
};

} // game
