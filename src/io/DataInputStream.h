// Typed big-endian reader over any input stream: the reader of every engine data file.
#pragma once

#include "io/DataInput.h"
#include "io/FilterInputStream.h"
#include "lang/Array.h"

namespace io
{

/**
 * Reads typed values from a wrapped stream (not owned; it must outlive the
 * reader). The stream operations and toString are the wrapped stream's, so
 * messages name the source file.
 */
class DataInputStream : public FilterInputStream, public DataInput
{
public:
	/** Longest text readString collects before it appends a chunk to the result. */
	static const int STRING_CHUNK_BYTES = 249;

	explicit DataInputStream(InputStream* in);
	~DataInputStream() override;

	int read(void* dst, int n) override;
	int skip(int n) override;
	bool seek(int offset, int whence) override;
	int available() override;
	lang::String toString() const override;

	void readFully(void* dst, int n) override;
	bool readBoolean() override;
	int readUnsignedByte() override;
	int readByte() override;
	lang::String readString(int n) override;
	int64_t readLong() override;
	float readFloat() override;
	int readInt() override;
	short readShort() override;
	lang::String readUTF() override;
	void readUTF(char* buf, int size) override;

private:
	/** Work buffer of readUTF, kept between strings so only a longer string allocates. */
	lang::Array<char> m_utfBuffer;

	/** The length prefix of a UTF-8 string; a negative one throws "Invalid UTF-8 data in {0}.". */
	int readUTFLength();
};

} // io
