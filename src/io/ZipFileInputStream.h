// An archive opened over an engine stream: lists its entry names once and hands out entries as memory streams.
#pragma once

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace io
{

class InputStream;
class ZipFile;
class ZipEntryInputStream;

/**
 * The archive facade (not itself a stream). The archive's stream is borrowed:
 * it must stay alive, unchanged and with its position left to the facade for
 * as long as the facade lives. Entry streams own their bytes and outlive it.
 */
class ZipFileInputStream : public lang::Object
{
public:
	/**
	 * Opens the archive in in: zip when zip is true, else 7z. Throws
	 * lang::Exception "Error opening 7zip file. Error {0}" with the reader's
	 * code when the data is no archive of that kind; a reader's own exception
	 * leaves unchanged.
	 */
	ZipFileInputStream(InputStream* in, bool zip);
	~ZipFileInputStream() override;

	ZipFileInputStream(const ZipFileInputStream&) = delete;
	ZipFileInputStream& operator=(const ZipFileInputStream&) = delete;

	/** The listed name at index; throws lang::Exception when index is outside the listing. */
	const lang::String& getEntryName(int index) const;

	/**
	 * A new stream over the unpacked bytes of the entry at index, owned by the
	 * caller; never null. Throws lang::Exception for an index outside the
	 * listing, for an entry the reader cannot unpack intact (a damaged
	 * archive must never pass as an empty or zero-filled entry) and for one
	 * larger than ZipFile's unpacked-size limit.
	 */
	ZipEntryInputStream* openEntry(int index);

private:
	ZipFile* m_zip;
	lang::Array<lang::String> m_names;
};

} // io
