// Zip archive reader: minizip's unzip interface with file functions that read an engine stream.
#include "io/ZipFileInfoZip.h"

#include "io/InputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/TempBuffer.h"
#include "lang/throwError.h"

#include <climits>
#include <cstring>

namespace io
{

namespace
{
ZipFileInfoZip* readerOf(voidpf opaque)
{
	return static_cast<ZipFileInfoZip*>(opaque);
}

/** The name bytes up to the first zero, at most size of them. */
lang::String nameText(const char* bytes, uLong size)
{
	const void* zero = memchr(bytes, 0, size);
	const uLong length = zero ? static_cast<uLong>(static_cast<const char*>(zero) - bytes) : size;
	return lang::String(bytes, static_cast<int>(length));
}
} // namespace

ZipFileInfoZip::ZipFileInfoZip() :
	m_handle(nullptr), m_stream(nullptr), m_position(0), m_size(0)
{
}

ZipFileInfoZip::~ZipFileInfoZip()
{
	if (m_handle)
		unzClose(m_handle);
}

int ZipFileInfoZip::checked(int code)
{
	m_guard.rethrow();
	return code;
}

int ZipFileInfoZip::open(InputStream* in)
{
	m_stream = in;
	m_position = 0;
	m_size = in->available();

	zlib_filefunc_def functions;
	functions.zopen_file = openFile;
	functions.zread_file = readFile;
	functions.zwrite_file = writeFile;
	functions.ztell_file = tellFile;
	functions.zseek_file = seekFile;
	functions.zclose_file = closeFile;
	functions.zerror_file = testError;
	functions.opaque = this;

	// The name is only handed back to openFile, which ignores it.
	m_handle = unzOpen2("stream", &functions);
	m_guard.rethrow();
	return m_handle ? 0 : 1;
}

int ZipFileInfoZip::currentName(lang::String& name)
{
	unz_file_info info;
	char buffer[NAME_BUFFER_SIZE];
	int err = checked(unzGetCurrentFileInfo(m_handle, &info, buffer, sizeof(buffer), nullptr, 0, nullptr, 0));
	if (err != UNZ_OK)
		return err;
	if (info.size_filename < sizeof(buffer))
	{
		name = nameText(buffer, info.size_filename);
		return UNZ_OK;
	}

	// minizip cuts a name that does not fit, without a terminator; fetch it again whole.
	lang::TempBuffer whole(static_cast<int>(info.size_filename));
	err = checked(unzGetCurrentFileInfo(m_handle, &info, whole.data(), info.size_filename, nullptr, 0, nullptr, 0));
	if (err != UNZ_OK)
		return err;
	name = nameText(whole.data(), info.size_filename);
	return UNZ_OK;
}

int ZipFileInfoZip::listEntries(lang::Array<lang::String>& names)
{
	unz_global_info global;
	int err = checked(unzGetGlobalInfo(m_handle, &global));
	if (err != UNZ_OK || global.number_entry == 0)
		return err;

	// The first entry is current right after opening.
	for (uLong listed = 0;;)
	{
		lang::String name;
		err = currentName(name);
		if (err != UNZ_OK)
			return err;
		names.add(name);
		if (++listed >= global.number_entry)
			return UNZ_OK;
		err = checked(unzGoToNextFile(m_handle));
		if (err != UNZ_OK)
			return err;
	}
}

int ZipFileInfoZip::readEntry(int index, lang::Array<char>& data)
{
	int err = checked(unzGoToFirstFile(m_handle));
	if (err < 0)
		return err;
	unz_global_info global;
	err = checked(unzGetGlobalInfo(m_handle, &global));
	if (err < 0)
		return err;
	for (uLong step = 0; step < global.number_entry && step < static_cast<uLong>(index); ++step)
	{
		// An index at or beyond the entry count ends in minizip's end-of-list code.
		err = checked(unzGoToNextFile(m_handle));
		if (err < 0)
			return err;
	}

	unz_file_info info;
	err = checked(unzGetCurrentFileInfo(m_handle, &info, nullptr, 0, nullptr, 0, nullptr, 0));
	if (err < 0)
		return err;
	checkUnpackedSize(info.uncompressed_size);
	err = checked(unzOpenCurrentFile(m_handle));
	if (err < 0)
		return err;

	const int size = static_cast<int>(info.uncompressed_size);
	data.resize(size, 0);
	if (size > 0)
	{
		const int chunk = size < COPY_CHUNK_SIZE ? size : COPY_CHUNK_SIZE;
		lang::TempBuffer scratch(chunk);
		int copied = 0;
		for (;;)
		{
			const int got = checked(unzReadCurrentFile(m_handle, scratch.data(), chunk));
			if (got == 0)
				break;
			// An inflation or read error part-way: a damaged entry, never a zero-filled one.
			if (got < 0)
				return got;
			if (got > size - copied)
				return UNZ_BADZIPFILE;
			memcpy(data.m_a + copied, scratch.data(), got);
			copied += got;
		}
		if (copied != size)
			return UNZ_BADZIPFILE;
	}
	// Closing compares the CRC of what was read with the stored one.
	return checked(unzCloseCurrentFile(m_handle));
}

voidpf ZipFileInfoZip::openFile(voidpf opaque, const char*, int)
{
	return readerOf(opaque)->m_stream;
}

uLong ZipFileInfoZip::readFile(voidpf opaque, voidpf, void* buf, uLong size)
{
	ZipFileInfoZip* self = readerOf(opaque);
	return self->m_guard.call<uLong>(0, [&]() -> uLong {
		const int got = self->m_stream->read(buf, size > INT_MAX ? INT_MAX : static_cast<int>(size));
		// A memory stream read past its end answers with a negative step back to the end: mirror
		// the move, but tell minizip only that nothing came.
		self->m_position += got;
		return got > 0 ? static_cast<uLong>(got) : 0;
	});
}

uLong ZipFileInfoZip::writeFile(voidpf, voidpf, const void*, uLong)
{
	return static_cast<uLong>(-1);
}

long ZipFileInfoZip::tellFile(voidpf opaque, voidpf)
{
	return readerOf(opaque)->m_position;
}

long ZipFileInfoZip::seekFile(voidpf opaque, voidpf, uLong offset, int origin)
{
	ZipFileInfoZip* self = readerOf(opaque);
	return self->m_guard.call<long>(-1, [&]() -> long {
		// Worked out wide: offsets come from the archive and must not overflow the mirror.
		const int move = static_cast<int>(offset);
		long long position;
		switch (origin)
		{
		case ZLIB_FILEFUNC_SEEK_SET: position = move; break;
		case ZLIB_FILEFUNC_SEEK_CUR: position = static_cast<long long>(self->m_position) + move; break;
		case ZLIB_FILEFUNC_SEEK_END: position = static_cast<long long>(self->m_size) + move; break;
		default: return -1;
		}
		self->m_stream->seek(move, origin);
		self->m_position = static_cast<int>(position);
		return 0;
	});
}

int ZipFileInfoZip::closeFile(voidpf, voidpf)
{
	return 0;
}

int ZipFileInfoZip::testError(voidpf opaque, voidpf)
{
	// Asked after a header read came up short: the archive ends inside a header. Kept here and
	// thrown once minizip has returned; a failure of the stream itself, kept earlier, takes precedence.
	return readerOf(opaque)->m_guard.call<int>(1, []() -> int {
		lang::throwError(lang::Exception(lang::Format("Error")));
	});
}

} // io
