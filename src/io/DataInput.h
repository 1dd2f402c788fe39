// Interface of the typed big-endian reads: booleans, bytes, 16/32/64-bit values and strings.
#pragma once

#include "lang/String.h"

#include <cstdint>

namespace io
{

/**
 * Typed reads of big-endian data, most significant byte first whatever the
 * processor. Every read demands all of its bytes and throws io::IOException
 * on a shortfall, so a damaged file stops its reader instead of yielding
 * garbage.
 */
class DataInput
{
public:
	virtual int skip(int n) = 0;
	virtual int read(void* dst, int n) = 0;
	/** Reads exactly n bytes in one read, or throws "Unexpected end of file in {0}.". */
	virtual void readFully(void* dst, int n) = 0;
	virtual bool readBoolean() = 0;
	virtual int readUnsignedByte() = 0;
	virtual int readByte() = 0;
	/** n bytes of 8-bit text; each chunk of the field ends at its first zero byte. */
	virtual lang::String readString(int n) = 0;
	/** 8 bytes as a signed 64-bit integer. */
	virtual int64_t readLong() = 0;
	/** 4 bytes, in readInt's order, taken as the bits of a single-precision float. */
	virtual float readFloat() = 0;
	virtual int readInt() = 0;
	virtual short readShort() = 0;
	/** A 16-bit length and that many bytes of UTF-8 text. */
	virtual lang::String readUTF() = 0;
	/** A 16-bit length and that many raw bytes into buf, followed by a zero byte. */
	virtual void readUTF(char* buf, int size) = 0;

protected:
	// Never deleted through this face: the stream that implements it owns its lifetime.
	~DataInput() {}
};

} // io
