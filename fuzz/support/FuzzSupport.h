// Shared by the fuzz targets: a cursor over the fuzzer's bytes and a scratch file for path-only readers.
#pragma once

#include "lang/String.h"

#include <cstddef>
#include <cstdint>

namespace fuzz
{

/** Takes small values off the front of the input; past the end every value is 0. */
class ByteCursor
{
public:
	ByteCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size), m_pos(0) {}

	uint8_t takeByte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
	/** A value in 0..limit-1 from one byte; limit must be 1 to 256. */
	int takeBelow(int limit) { return takeByte() % limit; }
	/** Two bytes, little-endian. */
	int takeU16() { const int low = takeByte(); return low | (takeByte() << 8); }

	const uint8_t* rest() const { return m_data + m_pos; }
	int restSize() const { return static_cast<int>(m_size - m_pos); }

private:
	const uint8_t* m_data;
	size_t m_size;
	size_t m_pos;
};

/** A file of this process under the temporary folder, rewritten for every input; removed at exit. */
const lang::String& writeScratchFile(const uint8_t* data, size_t size);

} // fuzz
