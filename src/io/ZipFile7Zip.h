// 7z archive reader: the LZMA SDK's 7z decoder with a look-ahead stream over an engine stream.
#pragma once

#include "io/ZipFile.h"

#include "7z.h"

namespace io
{

/**
 * Reads 7z archives (LZMA, LZMA2 and stored blocks; BCJ, BCJ2 and ARM
 * filters). Directories are not listed, and entry indices are listing
 * indices: entry i is always the i-th listed name. The decoded bytes of the
 * last block stay cached, so the entries of one solid block are decoded once.
 */
class ZipFile7Zip : public ZipFile
{
public:
	/** Bytes of the engine stream the look-ahead reader buffers at a time. */
	static constexpr int LOOK_BUFFER_SIZE = 16384;
	/** m_blockIndex when no block is cached. */
	static constexpr UInt32 NO_BLOCK = 0xFFFFFFFF;

	ZipFile7Zip();
	~ZipFile7Zip() override;

	ZipFile7Zip(const ZipFile7Zip&) = delete;
	ZipFile7Zip& operator=(const ZipFile7Zip&) = delete;

	/** The SDK's result of opening: 0, or for instance 17 when the 7z signature is absent. */
	int open(InputStream* in) override;
	int listEntries(lang::Array<lang::String>& names) override;

	/**
	 * The SDK's code when the entry cannot be decoded intact (3 for a CRC
	 * mismatch, 8 when the stream failed); -1 for an index outside the
	 * listing. Throws lang::Exception, before anything is allocated, when the
	 * entry's block unpacks to more than the unpacked-size limit.
	 */
	int readEntry(int index, lang::Array<char>& data) override;

private:
	/** The SDK's seekable stream over the engine stream; the SDK's functions come first, so its pointer is ours. */
	struct SeekStream
	{
		ISeekInStream m_vt;
		UInt64 m_position;
		UInt32 m_size;
		InputStream* m_stream;
	};

	SeekStream m_inStream;
	CLookToRead2 m_lookStream;
	CSzArEx m_db;
	ISzAlloc m_alloc;
	ISzAlloc m_allocTemp;
	UInt16* m_nameBuf;
	size_t m_nameBufLen;
	UInt32 m_blockIndex;
	Byte* m_outBuf;
	size_t m_outBufSize;
	/** For each listed name, the index of its file in the archive, where directories count too. */
	lang::Array<UInt32> m_fileIndices;
	Byte m_lookBuf[LOOK_BUFFER_SIZE];

	/** Forgets the cached block, so the next read of it decodes afresh. */
	void dropBlock();

	static SRes readStream(ISeekInStreamPtr p, void* buf, size_t* size);
	static SRes seekStream(ISeekInStreamPtr p, Int64* pos, ESzSeek origin);
};

} // io
