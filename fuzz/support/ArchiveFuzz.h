// Shared body of the archive fuzz targets: list the entries and unpack each one.
#pragma once

#include "io/ByteArrayInputStream.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFileInputStream.h"
#include "lang/Ptr.h"
#include "lang/Throwable.h"

#include <cstdint>

namespace fuzz
{

/** Entries looked at per archive; a listing longer than this is not walked to its end. */
const int MAX_HARNESS_ENTRIES = 64;

inline void readArchive(const uint8_t* data, size_t size, bool zip)
{
	io::ByteArrayInputStream in(data, static_cast<int>(size));
	try
	{
		io::ZipFileInputStream archive(&in, zip);
		for (int index = 0; index < MAX_HARNESS_ENTRIES; ++index)
		{
			archive.getEntryName(index); // throws past the last entry
			try
			{
				lang::Ptr<io::ZipEntryInputStream> entry = archive.openEntry(index);
				char block[4096];
				while (entry->read(block, sizeof(block)) > 0)
				{
				}
			}
			catch (const lang::Throwable&)
			{
			}
		}
	}
	catch (const lang::Throwable&)
	{
	}
}

} // fuzz
