// Memory stream over one archive entry's unpacked bytes.
#pragma once

#include "io/ByteArrayInputStream.h"
#include "lang/Array.h"

namespace io
{

/**
 * Holds its own copy of the entry, so it stays valid after the archive and
 * its stream are gone. Reads, seeks and names itself as a memory stream.
 */
class ZipEntryInputStream : public ByteArrayInputStream
{
public:
	explicit ZipEntryInputStream(const lang::Array<char>& data);
	~ZipEntryInputStream() override;
};

} // io
