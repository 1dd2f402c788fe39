// 7z archive reader: the LZMA SDK's 7z decoder with a look-ahead stream over an engine stream.
#include "io/ZipFile7Zip.h"

#include "io/InputStream.h"

#include "7zAlloc.h"
#include "7zCrc.h"

#include <climits>
#include <cstring>
#include <mutex>

namespace io
{

namespace
{
/**
 * The SDK's CRC table is process-wide; it is filled once, before the first
 * archive of any thread is opened, and never rewritten while another thread
 * decodes.
 */
void makeCrcTable()
{
	static std::once_flag made;
	std::call_once(made, CrcGenerateTable);
}

/**
 * The decoder's work buffers (an encoded header, filter streams, probability
 * tables) come from here; a request beyond the unpacked-size limit is refused,
 * which the SDK reports as its memory error, so an archive cannot make us
 * reserve whatever its header claims.
 */
void* allocTempBounded(ISzAllocPtr p, size_t size)
{
	if (size > static_cast<size_t>(ZipFile::getMaxUnpackedSize()))
		return nullptr;
	return SzAllocTemp(p, size);
}
/** Makes data exactly the size bytes at bytes. */
void copyBytes(lang::Array<char>& data, const Byte* bytes, int size)
{
	data.resize(size > 0 ? size : 0);
	if (size > 0)
		memcpy(data.m_a, bytes, size);
}
} // namespace

ZipFile7Zip::ZipFile7Zip() :
	m_nameBuf(nullptr),
	m_nameBufLen(0),
	m_blockIndex(NO_BLOCK),
	m_outBuf(nullptr),
	m_outBufSize(0)
{
	m_alloc.Alloc = SzAlloc;
	m_alloc.Free = SzFree;
	m_allocTemp.Alloc = allocTempBounded;
	m_allocTemp.Free = SzFreeTemp;
	m_inStream.m_vt.Read = readStream;
	m_inStream.m_vt.Seek = seekStream;
	m_inStream.m_position = 0;
	m_inStream.m_size = 0;
	m_inStream.m_stream = nullptr;
	// Ready for SzArEx_Free even when open never runs or fails.
	SzArEx_Init(&m_db);
}

ZipFile7Zip::~ZipFile7Zip()
{
	if (m_outBuf)
		ISzAlloc_Free(&m_alloc, m_outBuf);
	SzArEx_Free(&m_db, &m_alloc);
	SzFree(nullptr, m_nameBuf);
}

int ZipFile7Zip::open(InputStream* in)
{
	m_inStream.m_position = 0;
	m_inStream.m_stream = in;
	m_inStream.m_size = static_cast<UInt32>(in->available());

	LookToRead2_CreateVTable(&m_lookStream, False);
	m_lookStream.buf = m_lookBuf;
	m_lookStream.bufSize = LOOK_BUFFER_SIZE;
	m_lookStream.realStream = &m_inStream.m_vt;
	LookToRead2_INIT(&m_lookStream);

	makeCrcTable();
	// Frees whatever an earlier open left and starts an empty database.
	SzArEx_Free(&m_db, &m_alloc);
	return SzArEx_Open(&m_db, &m_lookStream.vt, &m_alloc, &m_allocTemp);
}

int ZipFile7Zip::listEntries(lang::Array<lang::String>& names)
{
	for (UInt32 file = 0; file < m_db.NumFiles; ++file)
	{
		if (SzArEx_IsDir(&m_db, file))
			continue;
		const size_t length = SzArEx_GetFileNameUtf16(&m_db, file, nullptr);
		if (length > m_nameBufLen)
		{
			SzFree(nullptr, m_nameBuf);
			m_nameBufLen = 0;
			m_nameBuf = static_cast<UInt16*>(SzAlloc(nullptr, length * sizeof(UInt16)));
			if (!m_nameBuf)
				return SZ_ERROR_MEM;
			m_nameBufLen = length;
		}
		SzArEx_GetFileNameUtf16(&m_db, file, m_nameBuf);
		names.add(lang::String(m_nameBuf));
		m_fileIndices.add(file);
	}
	return SZ_OK;
}

void ZipFile7Zip::dropBlock()
{
	ISzAlloc_Free(&m_alloc, m_outBuf);
	m_outBuf = nullptr;
	m_outBufSize = 0;
	m_blockIndex = NO_BLOCK;
}

int ZipFile7Zip::readEntry(int index, lang::Array<char>& data)
{
	if (index < 0 || index >= m_fileIndices.size())
		return -1;
	const UInt32 file = m_fileIndices[index];

	const UInt32 block = m_db.FileToFolder[file];
	const bool cached = m_outBuf && m_blockIndex == block;
	if (block != NO_BLOCK && !cached)
		checkUnpackedSize(SzAr_GetFolderUnpackSize(&m_db.db, block));

	size_t offset = 0;
	size_t size = 0;
	const SRes res = SzArEx_Extract(&m_db, &m_lookStream.vt, file, &m_blockIndex, &m_outBuf, &m_outBufSize,
		&offset, &size, &m_alloc, &m_allocTemp);
	if (res != SZ_OK)
	{
		// The SDK keeps a block that failed to decode as if it were good; a second read must fail as well.
		dropBlock();
		return res;
	}

	copyBytes(data, m_outBuf + offset, static_cast<int>(size));
	return SZ_OK;
}

SRes ZipFile7Zip::readStream(ISeekInStreamPtr p, void* buf, size_t* size)
{
	SeekStream* self = reinterpret_cast<SeekStream*>(const_cast<ISeekInStream*>(p));
	const size_t wanted = *size;
	*size = 0;
	try
	{
		const int got = self->m_stream->read(buf, wanted > INT_MAX ? INT_MAX : static_cast<int>(wanted));
		// A memory stream read past its end answers with a negative step back to the end: mirror
		// the move, but tell the SDK only that nothing came.
		self->m_position += static_cast<Int64>(got);
		*size = got > 0 ? static_cast<size_t>(got) : 0;
		return SZ_OK;
	}
	catch (...)
	{
		// No exception may cross the SDK's C frames.
		return SZ_ERROR_READ;
	}
}

SRes ZipFile7Zip::seekStream(ISeekInStreamPtr p, Int64* pos, ESzSeek origin)
{
	SeekStream* self = reinterpret_cast<SeekStream*>(const_cast<ISeekInStream*>(p));
	const int whence = origin == SZ_SEEK_CUR ? InputStream::SEEK_FROM_CURRENT
		: origin == SZ_SEEK_END ? InputStream::SEEK_FROM_END : InputStream::SEEK_FROM_BEGIN;
	// The SDK checks every offset against the archive's length, which an engine stream keeps in an int.
	const int move = static_cast<int>(static_cast<UInt32>(*pos));
	try
	{
		if (!self->m_stream->seek(move, whence))
			return SZ_ERROR_READ;
	}
	catch (...)
	{
		return SZ_ERROR_READ;
	}
	switch (whence)
	{
	case InputStream::SEEK_FROM_BEGIN:
		self->m_position = static_cast<UInt64>(*pos);
		break;
	case InputStream::SEEK_FROM_CURRENT:
		self->m_position += static_cast<UInt64>(*pos);
		*pos = static_cast<Int64>(self->m_position);
		break;
	default:
		self->m_position = self->m_size + static_cast<UInt64>(*pos);
		*pos = static_cast<Int64>(self->m_position);
		break;
	}
	return SZ_OK;
}

} // io
