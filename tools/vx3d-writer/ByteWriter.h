// Big-endian byte buffer with chunk headers: the bottom layer of every VX3D file the writer makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx3d
{

/** A value that the file layout cannot hold, or a description that cannot be written. */
class WriteError : public std::runtime_error
{
public:
	explicit WriteError(const std::string& message) : std::runtime_error(message) {}
};

/**
 * Appends typed values in the engine's data-file encoding: integers big-endian,
 * strings as a signed 16-bit byte count and the UTF-8 bytes. Every value is
 * range-checked, so a file it writes never holds a number that reads back
 * different from what was asked for.
 */
class ByteWriter
{
public:
	/** Longest string byte count a reader accepts. */
	static const int MAX_STRING_BYTES = 32767;
	/** Bytes of a chunk header: tag and size. */
	static const int CHUNK_HEADER_BYTES = 8;

	void tag(const char* fourLetters);
	void int8(int value);
	void uint8(int value);
	void int16(int value);
	void uint16(int value);
	void int32(int32_t value);
	void string(const std::string& text);
	void bytes(const void* data, size_t count);

	/** Writes a chunk header with a size to be filled in; returns its mark for endChunk. */
	size_t beginChunk(const char* fourLetters);

	/** Sets the size of the chunk begun at mark to the bytes written after its header. */
	void endChunk(size_t mark);

	/** Overwrites the int32 at byte offset at. */
	void patchInt32(size_t at, int32_t value);

	size_t size() const { return m_data.size(); }
	const std::vector<uint8_t>& data() const { return m_data; }

private:
	std::vector<uint8_t> m_data;
};

} // vx3d
