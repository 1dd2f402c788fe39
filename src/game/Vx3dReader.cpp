// The VX3D chunk container: reads a whole file into memory and walks its big-endian chunks.
#include "game/Vx3dReader.h"

#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Format.h"

namespace game
{

// m_bytes is declared before m_data, so the stream m_data reads exists first. available() is taken
// as the file size.
Vx3dReader::Vx3dReader(const lang::String& fileName) : m_fileName(fileName), m_bytes(), m_data(&m_bytes)
{
	io::FileInputStream file(fileName);
	const int size = file.available();
	m_bytes.setData(nullptr, size);
	if (size > 0)
		file.read(m_bytes.getData(), size);
}

Vx3dReader::~Vx3dReader() {}

bool Vx3dReader::readHeader(LengthCheck check)
{
	// The header is a 4-byte magic and a 4-byte length. On a mismatch the stream returns to offset
	// 0 so the older-layout readers start from the beginning.
	if (m_data.readInt() != MAGIC)
	{
		m_data.seek(0, io::InputStream::SEEK_FROM_BEGIN);
		return false;
	}
	const int32_t length = m_data.readInt();
	const int32_t left = m_data.available();
	// For example, a length of 0xFFFFFFF0 is huge when unsigned and rejects the file, but as a
	// signed value it is -16 and passes.
	const bool tooLong = check == LENGTH_UNSIGNED ? uint32_t(length) > uint32_t(left) : length > left;
	if (tooLong)
		throwMalformed();
	return true;
}

bool Vx3dReader::nextChunk(int32_t* id, int32_t* size)
{
	// Only checks that bytes remain, so a header cut short fails inside readInt as a data stream
	// error.
	if (m_data.available() <= 0)
		return false;
	*id = m_data.readInt();
	*size = m_data.readInt();
	return true;
}

bool Vx3dReader::nextPayload(int32_t tag)
{
	int32_t id, size;
	while (nextChunk(&id, &size))
	{
		if (id != tag)
			skip(size);
		else if (m_data.readShort() == FIRST_VERSION)
			return true;
		else
			skipAfterVersion(size);
	}
	return false;
}

void Vx3dReader::skip(int32_t bytes)
{
	checkNotNegative(bytes);
	m_data.skip(bytes);
}

void Vx3dReader::skipAfterVersion(int32_t chunkSize)
{
	// Compared first so that a size near the lowest int cannot wrap into a forward skip.
	if (chunkSize < VERSION_BYTES)
		throwMalformed();
	skip(chunkSize - VERSION_BYTES);
}

void Vx3dReader::checkNotNegative(int32_t value)
{
	if (value < 0)
		throwMalformed();
}

lang::String Vx3dReader::resolve(const lang::String& storedName) const
{
	// The stored name is joined to the folder of the VX3D file's own name, not to the working
	// folder.
	const io::PathName folder = io::PathName(m_fileName).parent();
	return lang::String(io::PathName(lang::String(folder.m_path), storedName).m_path);
}

void Vx3dReader::throwMalformed() const
{
	throw io::IOException(lang::Format("Malformed VX3D file: {0}", m_fileName));
}

} // game
